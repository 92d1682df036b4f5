/*
 * Plays game moves and keeps the record stack from filling up: at the limit, the current record
 * and those in its repetition window slide to the bottom.
 */
#include "uci/game_history.h"

#include <cstring>

void play_game_move(Position& pos, Move m) {
    pos.make_move(m);
    const int depth = static_cast<int>(pos.state - pos.states);
    if (depth < GAME_HISTORY_LIMIT)
        return;
    int below = pos.state->halfmove_clock;
    if (below > REPETITION_WINDOW)
        below = REPETITION_WINDOW;
    if (below < 0)
        below = 0;
    // Records hold no pointers, so they can move as plain bytes.
    std::memmove(static_cast<void*>(&pos.states[0]), pos.state - below, sizeof(PlyState) * (below + 1));
    // With a clock of 30, records 0 to 30 remain and the current one is states[30].
    pos.state = &pos.states[below];
    pos.root_state = &pos.states[0];
}
