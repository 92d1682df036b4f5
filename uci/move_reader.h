#pragma once

#include <string>

#include "board/position.h"

// The legal move of the position whose text is exactly `text` (as move_to_string writes it);
// NO_MOVE when no legal move has that text.
Move read_move(const Position& pos, const std::string& text);
