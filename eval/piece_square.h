#pragma once

#include "board/types.h"

// Material values and the piece-square table (material plus square bonus).
// Indexed by kind; the EMPTY entry is zero so that a board lookup can never read past the table.
extern const PhaseScore piece_value[7];

extern PhaseScore piece_square_table[6][64];
extern int home_square_distance[2][64];

extern const int pst_centre[8];
extern const int pst_knight_rank[8];
extern const int pst_king_file[8];
extern const int pst_king_rank[8];

void init_piece_square_table();
void init_home_square_distance();
