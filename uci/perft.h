#pragma once

#include <cstdint>

#include "board/position.h"

struct PerftCase {
    const char* fen;
    int depth;
    uint64_t expected;
};

extern const PerftCase perft_cases[27];

// Leaf positions `depth` plies below; depths below 2 count the legal moves.
uint64_t perft(Position& pos, int depth);

// Runs the built-in rows, printing per-move counts; false at the first wrong total.
bool run_perft_suite();
