#include "search/transposition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

TranspositionTable transposition_table;

namespace {

// Room to move the clusters up to the next 64-byte boundary inside the block.
constexpr uint64_t ALIGNMENT_SLACK = 63;

// The most clusters whose block this platform can address (sizes above PTRDIFF_MAX are refused
// by malloc) while the count still fits in 32 bits.
uint32_t addressable_cluster_limit() {
    const uint64_t max_block = static_cast<uint64_t>(PTRDIFF_MAX);
    const uint64_t fitting = (max_block - ALIGNMENT_SLACK) / sizeof(TranspositionCluster);
    uint32_t n = uint32_t{1} << 31;
    while (n > fitting)
        n >>= 1;
    return n;
}

} // namespace

uint32_t tt_cluster_count(uint64_t bytes) {
    const uint64_t x = bytes >> 6;
    if (x == 0)
        return 1;
    const uint32_t limit = addressable_cluster_limit();
    const int p = 63 - __builtin_clzll(x);
    if (p >= 32)
        return limit;
    const uint32_t n = uint32_t{1} << p;
    return n < limit ? n : limit;
}

bool tt_resize(uint64_t bytes) {
    TranspositionTable& tt = transposition_table;
    const uint32_t n = tt_cluster_count(bytes);
    if (n == tt.cluster_total)
        return true;

    // The new block first: when it cannot be had, the old table goes on serving.
    const uint64_t array_bytes = uint64_t{n} * sizeof(TranspositionCluster);
    void* block = std::malloc(static_cast<size_t>(array_bytes + ALIGNMENT_SLACK));
    if (!block)
        return false;
    std::free(tt.block);

    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + ALIGNMENT_SLACK) & ~uintptr_t{63};
    tt.block = block;
    tt.clusters = reinterpret_cast<TranspositionCluster*>(start);
    tt.cluster_total = n;
    std::memset(static_cast<void*>(tt.clusters), 0, static_cast<size_t>(array_bytes));
    tt.generation = 0;
    return true;
}

void tt_clear() {
    TranspositionTable& tt = transposition_table;
    if (tt.clusters)
        std::memset(static_cast<void*>(tt.clusters), 0, size_t{tt.cluster_total} * sizeof(TranspositionCluster));
    tt.generation = 0;
}

TranspositionTable::~TranspositionTable() {
    std::free(block);
    block = nullptr;
    clusters = nullptr;
    cluster_total = 0;
}
