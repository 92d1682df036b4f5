#pragma once

#include <string>

#include "board/position.h"

// Largest halfmove clock and move number taken from a FEN: far beyond any game, and far enough
// below the int limit that no number of moves played after it can overflow either counter.
constexpr int FEN_NUMBER_LIMIT = 1000000;

// Why the position the tolerant reader made of a FEN cannot be played from; empty when it can.
// Castling rights and en-passant squares are not judged here: unfit ones are dropped instead.
std::string fen_fault(const Position& pos);

// The castling rights of the current record that have their king and rook in place.
int fitting_castling_rights(const Position& pos);

// The current record's en-passant square when a double push of the side not to move can have
// made it, else NO_SQUARE.
Square fitting_en_passant_square(const Position& pos);

// Replaces the position by the FEN's when the FEN passes the checks, dropping unfit castling
// rights and en-passant square; otherwise leaves it untouched and returns the fault.
std::string load_checked_fen(Position& pos, const std::string& text);
