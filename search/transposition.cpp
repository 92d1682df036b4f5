#include "search/transposition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

TranspositionTable transposition_table;

namespace {

// Tables of this size or more start on a large-page boundary.
constexpr uint64_t HUGE_PAGE_BYTES = uint64_t{1} << 21;

// The most clusters whose block this platform can address (sizes above PTRDIFF_MAX are refused
// by malloc) while the count still fits in 32 bits.
uint32_t addressable_cluster_limit() {
    const uint64_t max_block = static_cast<uint64_t>(PTRDIFF_MAX);
    const uint64_t fitting = (max_block - (HUGE_PAGE_BYTES - 1)) / sizeof(TranspositionCluster);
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
    const uint64_t alignment = array_bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : 64;
    void* block = std::malloc(static_cast<size_t>(array_bytes + alignment - 1));
    if (!block)
        return false;
    std::free(tt.block);

    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Probes land anywhere in the table; large pages spare most of the address-translation misses.
    if (alignment == HUGE_PAGE_BYTES)
        madvise(reinterpret_cast<void*>(start), static_cast<size_t>(array_bytes), MADV_HUGEPAGE);
#endif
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
