#pragma once

#include "board/position.h"

// Legal move generators. Each writes from `out` and returns the end of what it wrote;
// the order of writing is part of the contract (move ordering breaks ties by it).

Move* generate_legal_moves(const Position& pos, Move* out);
Move* generate_piece_moves(const Position& pos, Bitboard targets, Move* out, bool include_king);
Move* generate_castling_moves(const Position& pos, Move* out);
Move* generate_evasions(const Position& pos, Move* out);

Move* generate_pawn_moves(const Position& pos, Bitboard targets, Move* out, bool all_promotions);
Move* add_pawn_move(const Position& pos, Square from, Square to, Move* out, bool all_promotions);
