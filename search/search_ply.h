#pragma once

#include "board/types.h"

// Per-ply record of the running search; one array of them lives on the driver's frame.
struct SearchPly {
    Move tried_move;
    Move best_move;
    Move killer_moves[2];
    int ply;
    int reduced_by;
    int node_eval;
    bool no_null_move;
    bool null_move_reply;
};

enum NodeType : int {
    PV_NODE = 0,
    CUT_NODE = 1,
    ALL_NODE = -1,
};

constexpr int SEARCH_PLY_RECORDS = 137;
