/*
 * Runs one search from its setup to the chosen move. iterative_deepening resets the shared search
 * state, has allot_time turn the clock into two limits, then searches one depth after another,
 * printing each score and the line read back from the transposition table. Printing that line
 * plays its moves on the board, so they are taken back before the next depth starts. The search
 * can also end by an exception, which is caught here.
 */
#include "search/iterate.h"

#include <cstdint>
#include <cstring>
#include <iostream>

#include "board/move_text.h"
#include "board/movegen.h"
#include "search/move_order.h"
#include "search/poll.h"
#include "search/search.h"
#include "search/see.h"
#include "search/transposition.h"
#include "uci/options.h"

int normal_time_limit = 0;
int max_time_limit = 0;
int draw_score[2] = {0, 0};
Move best_root_move = NO_MOVE;

namespace {

constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr int DEFAULT_MAX_MOVES_TO_GO = 16;
constexpr int TIME_RESERVE = 100;
constexpr int DEEPEST = 127;
constexpr int ASPIRATION_DELTA = 16;
constexpr int PV_WALK_STEPS = 128;

// Never gives 0, because that is the value allot_time sets when no time was given.
int clamp_limit(int64_t t) {
    if (t < 1)
        return 1;
    return t > INT32_MAX ? INT32_MAX : static_cast<int>(t);
}

// Leaves the output line open for the caller to add a bound or the pv.
void print_head(int score, int depth) {
    const int64_t elapsed = elapsed_milliseconds();
    std::cout << "info score cp " << score << " depth " << depth << " nodes " << node_count << " time " << elapsed;
}

bool is_legal(const Position& pos, Move m) {
    Move moves[MOVE_LIST_CAPACITY];
    const Move* end = generate_legal_moves(pos, moves);
    for (const Move* p = moves; p != end; ++p)
        if (*p == m)
            return true;
    return false;
}

// Reads the principal variation back from the table, playing it on the board as it goes.
void print_pv_walk(Position& pos) {
    // The moves stay on the board, so back_to_root must follow. The step limit also bounds a line
    // that runs in circles.
    for (int step = 0; step < PV_WALK_STEPS; ++step) {
        const TranspositionEntry* e = tt_probe(pos.probe_key());
        if (!e || e->move == NO_MOVE || pos.is_draw())
            return;
        // A colliding key can hand back a move of another position.
        if (pos.state - pos.states >= STATE_STACK_CAPACITY - 1 || !is_legal(pos, e->move))
            return;
        std::cout << ' ' << move_to_string(e->move);
        pos.make_move(e->move);
    }
}

void back_to_root(Position& pos) {
    while (pos.state > pos.root_state)
        pos.unmake_move();
}

} // namespace

void allot_time(const GoParameters& params) {
    if (params.movetime > 0) {
        normal_time_limit = max_time_limit = params.movetime;
    } else if (params.time > 0 || params.increment > 0) {
        int m = DEFAULT_MOVES_TO_GO;
        int h = DEFAULT_MAX_MOVES_TO_GO;
        if (params.movestogo > 0) {
            m = params.movestogo;
            h = params.movestogo / 2 + 1;
        }
        // With 60000 on the clock and neither increment nor movestogo, normal is 60000 / 30 = 2000
        // and longest 60000 / 16 = 3750. With 50 left, reserve_left is -50 and both limits become
        // 1.
        const int64_t time = params.time;
        const int64_t reserve_left = time - TIME_RESERVE;
        const int64_t normal = time / m + params.increment;
        const int64_t longest = time / h + params.increment;
        normal_time_limit = clamp_limit(normal < reserve_left ? normal : reserve_left);
        max_time_limit = clamp_limit(longest < reserve_left ? longest : reserve_left);
    } else {
        normal_time_limit = max_time_limit = 0;
    }
}

Move iterative_deepening(Position& pos, const GoParameters& params) {
    search_start_time = now_microseconds();

    SearchPly plies[SEARCH_PLY_RECORDS];
    for (int i = 0; i < SEARCH_PLY_RECORDS; ++i)
        plies[i] = SearchPly{NO_MOVE, NO_MOVE, {NO_MOVE, NO_MOVE}, i, 0, 0, false, false};

    node_count = 0;
    node_limit = params.nodes;
    allot_time(params);
    best_root_move = NO_MOVE;
    std::memset(history_table, 0, sizeof history_table);
    ++transposition_table.generation;
    abort_allowed = false;
    reply_table[0].key &= ~uint64_t{0xffffffff};
    // back_to_root unwinds to this state, so it must be set before any move is played.
    pos.root_state = pos.state;
    draw_score[pos.turn] = -option_contempt;
    draw_score[pos.turn ^ 1] = option_contempt;

    if (params.depth < 0)
        return best_root_move;
    // A depth of 0, or one beyond the deepest, means searching up to DEEPEST.
    const int depth_limit = params.depth >= 1 && params.depth < DEEPEST ? params.depth : DEEPEST;

    int alpha = -INFINITE_SCORE;
    int beta = INFINITE_SCORE;
    try {
        for (int depth = 1; depth <= depth_limit; ++depth) {
            poll_time_limit = normal_time_limit;
            // A best move that wins material gets half the time. Halving 1 would give 0, the value
            // for no limit, hence the floor of 1.
            if (best_root_move != NO_MOVE && see(pos, best_root_move) > 0) {
                poll_time_limit >>= 1;
                if (normal_time_limit != 0 && poll_time_limit < 1)
                    poll_time_limit = 1;
            }

            int delta = ASPIRATION_DELTA;
            int x;
            for (;;) {
                x = search_pv(&pos, alpha, beta, depth, &plies[0]);
                print_head(x, depth);
                if (alpha < x && x < beta)
                    break;
                if (x <= alpha) {
                    alpha -= delta;
                    std::cout << " upperbound" << std::endl;
                } else {
                    beta += delta;
                    std::cout << " lowerbound" << std::endl;
                }
                // A score outside the window allows the longer limit for the rest of this depth.
                poll_time_limit = max_time_limit;
                delta *= 2;
            }

            // A score of 30 with delta still 16 makes the next window 14 to 46. If 46 comes back,
            // beta moves to 62 and delta to 32. Mate scores leave the window as it was.
            if (depth > 3 && x < MATE_BOUND && x > -MATE_BOUND) {
                alpha = x - delta;
                beta = x + delta;
            }
            abort_allowed = true;

            std::cout << " pv";
            print_pv_walk(pos);
            std::cout << std::endl;
            back_to_root(pos);
        }
    } catch (const AbortSearch&) {
        // The nodes that were cut short took back nothing.
        back_to_root(pos);
    } catch (const ForcedMove&) {
        // Readable here because plies is declared outside the try block.
        best_root_move = plies[0].best_move;
    }
    return best_root_move;
}
