/*
 * Settles captures, promotions and checks at the edge of the full-width search, so that a score is
 * not taken in the middle of an exchange. Out of check, the static evaluation is a floor the side
 * to move may keep, and moves unlikely to beat it are filtered out before the recursion; in check
 * no move is filtered. Scores from the move loop go to the transposition table, with the alpha
 * given at entry deciding the bound.
 */
#include "search/node.h"
#include "search/poll.h"

namespace {

constexpr int FUTILITY_MARGIN = 50;
// Below this depth moves are scored by their exchange value instead of being searched.
constexpr int LOWEST_SEARCHED_DEPTH = -7;

} // namespace

int qsearch(Position* pos, int alpha, int beta, int depth, NodeType node_type, SearchPly* ss) {
    const uint64_t key = enter_node(pos, ss);

    if (pos->is_draw())
        return draw_score[pos->turn];

    const PlyState& st = *pos->state;
    const bool in_check = st.checking_pieces != 0;

    // A chain of checks can outrun the ply records; the last one makes no move.
    if (no_room_below(pos, ss))
        return evaluate(pos);

    TranspositionEntry* entry;
    int cut_score;
    if (probe_node(pos, key, depth, beta, node_type, true, in_check, ss, &entry, &cut_score))
        return cut_score;

    int best;
    int running_alpha = alpha;
    if (in_check) {
        best = -INFINITE_SCORE;
    } else {
        const int refined_eval = ss->node_eval + 4 - threat_term(*pos, threatened_pieces(*pos));
        best = refined_eval;
        if (refined_eval > running_alpha)
            running_alpha = refined_eval;
        if (running_alpha >= beta)
            return running_alpha;
    }

    MoveQueue queue(pos, depth, ss, node_type, &history_table[0][0][0], nullptr);
    const int base = ss->node_eval + FUTILITY_MARGIN;

    while (running_alpha < beta) {
        int see_score;
        const Move m = queue.next_move(&see_score);
        ss->tried_move = m;
        if (m == NO_MOVE)
            break;

        if (!in_check) {
            const int check = gives_check(*pos, m);
            bool tried_further = true;
            // A check value of 2 matches neither branch and goes on whatever its exchange value.
            if (check == 1 || (check == 0 && node_type == PV_NODE)) {
                tried_further = see_score >= 0;
            } else if (check == 0) {
                // With node_eval 0, base is 50; if the victim's endgame value is 100 and
                // running_alpha is 200, v = 150 cannot beat alpha, so the move is skipped and best
                // rises to 150 at most.
                const int v = futility_value(*pos, m, base);

                if (v <= running_alpha) {
                    if (v > best)
                        best = v;
                    tried_further = false;
                } else if (base <= running_alpha && depth < 0) {
                    if (see_score <= 0) {
                        if (base > best)
                            best = base;
                        tried_further = false;
                    }
                } else {
                    tried_further = see_score >= 0;
                }
            }
            if (!tried_further)
                continue;

            // This ends long runs of captures; it sits inside the out-of-check branch, so evasions
            // are still searched.
            if (depth < LOWEST_SEARCHED_DEPTH) {
                const int v = ss->node_eval + see_score;
                if (v > best) {
                    best = v;
                    if (v > running_alpha)
                        running_alpha = v;
                    ss->best_move = m;
                }
                continue;
            }
        }

        make_search_move(pos, m);
        const int v = -qsearch(pos, -beta, -running_alpha, depth - 1, static_cast<NodeType>(-node_type), ss + 1);
        pos->unmake_move();
        if (v > best) {
            best = v;
            if (v > running_alpha)
                running_alpha = v;
            ss->best_move = m;
        }
    }

    // In check the queue holds every legal move, so an empty one is mate; out of check it only
    // means there was nothing to try.
    if (in_check && queue.count == 0)
        return ss->ply - MATE_SCORE;

    store_node(key, best, alpha, beta, depth, ss);
    return best;
}
