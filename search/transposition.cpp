#include "search/transposition.h"

#include <cstddef>
#include <cstdint>

#include "search/spare_memory.h"

TranspositionTable transposition_table;

namespace {

// Tables of this size or more start on a large-page boundary.
constexpr uint64_t HUGE_PAGE_BYTES = uint64_t{1} << 21;

// The most clusters whose block this platform can address (no object may pass PTRDIFF_MAX
// bytes) while the count still fits in 32 bits.
uint32_t addressable_cluster_limit() {
    const uint64_t max_block = static_cast<uint64_t>(PTRDIFF_MAX);
    const uint64_t fitting = (max_block - (HUGE_PAGE_BYTES - 1)) / sizeof(TranspositionCluster);
    // 64-bit, or the test is always false on a 64-bit build and clang says so.
    uint64_t n = uint64_t{1} << 31;
    while (n > fitting)
        n >>= 1;
    return static_cast<uint32_t>(n);
}

size_t array_bytes(uint32_t clusters) {
    return static_cast<size_t>(uint64_t{clusters} * sizeof(TranspositionCluster));
}

size_t alignment_for(size_t bytes) {
    return bytes >= HUGE_PAGE_BYTES ? static_cast<size_t>(HUGE_PAGE_BYTES) : 64;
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

    // The new block first: when it cannot be had, the old table goes on serving. Nor can a table
    // the system has no memory for: it would fill up on the clock of the searches, and the
    // process be killed when memory runs out.
    const size_t size = array_bytes(n);
    if (!fits_in_spare_memory(size, array_bytes(tt.cluster_total)))
        return false;
    ZeroedBlock fresh;
    void* start = zeroed_block_take(fresh, size, alignment_for(size));
    if (!start)
        return false;
    zeroed_block_release(tt.block);
    // Now, before "readyok", and not page by page on the clock of the first searches; after the
    // old block went, so that its memory is spare for the new one.
    zeroed_block_bring_in(start, size);

    tt.block = fresh;
    tt.clusters = static_cast<TranspositionCluster*>(start);
    tt.cluster_total = n;
    tt.generation = 0;
    return true;
}

void tt_clear() {
    TranspositionTable& tt = transposition_table;
    if (tt.clusters) {
        const size_t size = array_bytes(tt.cluster_total);
        tt.clusters = static_cast<TranspositionCluster*>(zeroed_block_clear(tt.block, size, alignment_for(size)));
    }
    tt.generation = 0;
}

TranspositionTable::~TranspositionTable() {
    zeroed_block_release(block);
    clusters = nullptr;
    cluster_total = 0;
}
