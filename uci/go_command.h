#pragma once

#include <cstdint>
#include <istream>

#include "board/types.h"
#include "search/iterate.h"

struct GoCommand {
    GoParameters params;
    // "infinite": the result waits for "stop" or "quit" even when the search ends by itself.
    bool infinite = false;
};

// Node budget of the strength limit for an Elo in the range the option prints.
uint64_t strength_node_budget(int elo);

// Reads the words after "go" for the side to move. With the strength limit on, the node budget
// replaces "depth" and "nodes", but the clock words still count, so the engine keeps to its time.
GoCommand read_go_command(std::istream& in, Side turn, bool limit_strength, int elo);
