#pragma once

#include "board/types.h"

// Fixed square sets in front of a square, neighbouring files, king distances.

extern Bitboard neighbour_files[8];
extern Bitboard ranks_ahead[2][8];
extern Bitboard file_ahead[2][64];
extern Bitboard pawn_front_flanks[2][64];
extern Bitboard king_front_zone[2][64];
extern int king_steps[64][64];

extern bool board_tables_ready;

void init_front_masks();
void init_king_steps();

// Zobrist keys, attack tables, masks and distances, in the order they read one another.
void init_board_tables();
