#pragma once

#include <cstdint>

// One bit per king-pawn-king position (pawn side normalised to white, pawn on files a-d):
// set when the pawn side wins.
extern uint64_t kpk_wins[3072];

void build_kpk_wins();
