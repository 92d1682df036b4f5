#pragma once

#include "board/position.h"

// Past this many records below the current one, a game's older records are dropped, so that a
// game of any length leaves the search the rest of the stack.
constexpr int GAME_HISTORY_LIMIT = STATE_STACK_CAPACITY / 2;

// The repetition test never looks further back than the halfmove clock, and from 100 on the
// position is drawn whatever came before: no older record can change its answer.
constexpr int REPETITION_WINDOW = 100;

// Makes a move of the game (not of a search): when the stack has filled up to the limit, the
// records the repetition test may still read are moved down to the bottom of the stack.
void play_game_move(Position& pos, Move m);
