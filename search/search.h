#pragma once

#include "board/position.h"
#include "search/search_ply.h"

// The three searches; each takes its window, remaining depth and its own ply record and returns
// the score from the side to move's point of view.
int search_pv(Position* pos, int alpha, int beta, int depth, SearchPly* ss);
int search(Position* pos, int alpha, int beta, int depth, NodeType node_type, SearchPly* ss);
int qsearch(Position* pos, int alpha, int beta, int depth, NodeType node_type, SearchPly* ss);

// Does the quiet move meet the threat the opponent showed after a null move?
bool answers_threat(Position* pos, Move move, Move threat);

// Ranks 1-4 for white, 5-8 for black.
extern const Bitboard home_half[2];

// Thrown at the root when it has exactly one legal move: there is nothing to choose.
class ForcedMove {};
