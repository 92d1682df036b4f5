#pragma once

#include "board/position.h"

// Exchange values by piece kind; the EMPTY entry is 0 so an empty target gains nothing.
extern const int see_value[7];

// Material balance of the captures on the move's target square, for the side that moves.
int see(const Position& pos, Move m);
