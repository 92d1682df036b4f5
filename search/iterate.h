#pragma once

#include <cstdint>

#include "board/position.h"

// The limits of one "go"; 0 in a field means it was not given.
struct GoParameters {
    int time = 0;
    int increment = 0;
    int movetime = 0;
    int depth = 0;
    int movestogo = 0;
    uint64_t nodes = 0;
};

extern int normal_time_limit;
extern int max_time_limit;
// Score of a drawn position for the side to move, by side.
extern int draw_score[2];
extern Move best_root_move;

// Sets normal_time_limit and max_time_limit from the clock fields.
void allot_time(const GoParameters& params);

// Searches the position deeper and deeper until a limit ends it; prints the "info" lines and
// returns the move to play (NO_MOVE when there is none). The position is handed back as given.
Move iterative_deepening(Position& pos, const GoParameters& params);
