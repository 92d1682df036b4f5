#pragma once

#include <string>

#include "board/types.h"

// Letter rows by side, indexed by piece kind: "PNBRQK" and "pnbrqk".
extern const std::string piece_letters[2];

std::string square_to_string(Square s);
std::string move_to_string(Move m);
