#pragma once

#include "board/position.h"

// Static score of the position for the side to move, in centipawn-like units.
int evaluate(Position* pos);
