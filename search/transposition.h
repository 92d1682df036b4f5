#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/zeroed_block.h"

// Hash table of earlier search results: clusters of four 16-byte entries, one cache line each.

enum ScoreBound : int {
    SCORE_EXACT = 0,
    SCORE_AT_MOST = 1,
    SCORE_AT_LEAST = 2,
};

// The bound rides in the two low key bits, so an entry fits in 16 bytes.
struct TranspositionEntry {
    uint32_t key_low;
    uint32_t key_high;
    uint8_t generation;
    int8_t depth;
    int16_t score;
    int16_t eval;
    Move move;
};
static_assert(sizeof(TranspositionEntry) == 16, "a cluster must stay one cache line");

// Placed on 64-byte boundaries by tt_resize (no alignas: 32-bit Windows cannot keep it on the stack).
struct TranspositionCluster {
    TranspositionEntry entries[4];
};
static_assert(sizeof(TranspositionCluster) == 64, "a cluster must stay one cache line");

class TranspositionTable {
public:
    uint32_t cluster_total = 0;
    uint8_t generation = 0;
    TranspositionCluster* clusters = nullptr;
    // The memory the clusters live in; they start at its first aligned address.
    ZeroedBlock block;

    constexpr TranspositionTable() = default;
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    ~TranspositionTable();
};

extern TranspositionTable transposition_table;

// Number of clusters a table of `bytes` bytes gets: the largest power of two that fits,
// at least one, and never more than this platform can address.
uint32_t tt_cluster_count(uint64_t bytes);

// Sizes the table; a count equal to the present one keeps everything. When the new block
// cannot be had, the old table stays as it was and the result is false.
bool tt_resize(uint64_t bytes);

void tt_clear();

inline ScoreBound tt_entry_bound(const TranspositionEntry& e) {
    return static_cast<ScoreBound>(e.key_low & 3);
}

inline TranspositionCluster* tt_cluster(uint64_t key) {
    return transposition_table.clusters + (static_cast<uint32_t>(key) & (transposition_table.cluster_total - 1));
}

inline void tt_prefetch(uint64_t key) {
    if (transposition_table.clusters)
        __builtin_prefetch(tt_cluster(key));
}

inline bool tt_entry_holds(const TranspositionEntry& e, uint32_t low, uint32_t high) {
    return e.key_high == high && ((e.key_low ^ low) & ~3u) == 0;
}

// Null when no entry holds the key (or the table has not been sized yet).
inline TranspositionEntry* tt_probe(uint64_t key) {
    if (!transposition_table.clusters)
        return nullptr;
    TranspositionEntry* e = tt_cluster(key)->entries;
    const uint32_t low = static_cast<uint32_t>(key);
    const uint32_t high = static_cast<uint32_t>(key >> 32);
    for (int i = 0; i < 4; ++i)
        if (tt_entry_holds(e[i], low, high))
            return &e[i];
    return nullptr;
}

inline void tt_store(uint64_t key, ScoreBound bound, int depth, int score, int eval, Move move) {
    if (!transposition_table.clusters)
        return;
    TranspositionEntry* e = tt_cluster(key)->entries;
    const uint32_t low = static_cast<uint32_t>(key);
    const uint32_t high = static_cast<uint32_t>(key >> 32);
    const uint8_t now = transposition_table.generation;

    TranspositionEntry* target = nullptr;
    for (int i = 0; i < 4; ++i) {
        if ((e[i].key_low == 0 && e[i].key_high == 0) || tt_entry_holds(e[i], low, high)) {
            target = &e[i];
            if (move == NO_MOVE)
                move = target->move;
            break;
        }
    }
    if (!target) {
        // Tournament: old generations and inexact bounds lose first, then shallow depths.
        target = &e[0];
        for (int i = 1; i < 4; ++i) {
            const TranspositionEntry& w = e[i];
            int sum = 0;
            if (target->generation == now)
                sum += 2;
            if (w.generation == now || (w.key_low & 3) == SCORE_EXACT)
                sum -= 2;
            if (w.depth < target->depth)
                sum += 1;
            if (sum > 0)
                target = &e[i];
        }
    }

    target->key_low = (low & ~3u) | static_cast<uint32_t>(bound);
    target->key_high = high;
    target->generation = now;
    target->depth = static_cast<int8_t>(depth);
    target->score = static_cast<int16_t>(score);
    target->eval = static_cast<int16_t>(eval);
    target->move = move;
}
