/*
 * Principal variation search of one node. Quick exits come first (quiescence, draw, mate distance,
 * table), then a queue hands out moves one at a time. The first is searched with the full window;
 * later ones must beat alpha in a zero-width window before search_pv calls itself on them. Each
 * child works on ss + 1, while ss keeps this node's tried and best moves for the table and the
 * move ordering.
 */
#include "search/node.h"
#include "search/poll.h"

namespace {

constexpr int IID_MIN_DEPTH = 3;
constexpr int IID_REDUCTION = 2;
// Losing quiet moves are not searched when they would be left with this depth or less.
constexpr int PRUNE_NEW_DEPTH = 1;

} // namespace

int search_pv(Position* pos, int alpha, int beta, int depth, SearchPly* ss) {
    if (depth <= 0 || ss->ply > PLY_LIMIT - 1 || last_state_record(pos))
        return qsearch(pos, alpha, beta, depth, PV_NODE, ss);

    const uint64_t key = enter_node(pos, ss);

    const bool root = ss->ply == 0;
    if (!root && pos->is_draw())
        return draw_score[pos->turn];

    // The loop raises alpha, so the starting value is kept for store_node.
    const int alpha_at_entry = alpha;
    if (mate_distance_prune(alpha, beta, ss->ply))
        return alpha;

    const bool in_check = pos->state->checking_pieces != 0;
    const Bitboard threatened = threatened_pieces(*pos);

    TranspositionEntry* entry;
    int cut_score;
    if (probe_node(pos, key, depth, beta, PV_NODE, !root, in_check, ss, &entry, &cut_score))
        return cut_score;

    const int refined_eval = ss->node_eval + 4 + threat_term(*pos, threatened);

    // Without a useful table move, a shallower search of this same node runs first: depth 6 tries
    // 4, depth 4 tries 2. Its score is dropped, and it must finish before the queue is built from
    // the ss it shares.
    if ((!entry || entry->move == NO_MOVE || entry->depth < 1) && depth > IID_MIN_DEPTH) {
        ss->no_null_move = true;
        search_pv(pos, alpha, beta, depth - IID_REDUCTION, ss);
        ss->no_null_move = false;
    }

    MoveQueue queue(pos, depth, ss, PV_NODE, &history_table[0][0][0], reply_table);
    const Move reply = queue.reply;

    int best = -INFINITE_SCORE;
    int tried = 0;
    int reduced_count = 0;
    const bool prunable = !root && !in_check;

    while (alpha < beta) {
        int see_score;
        const Move m = queue.next_move(&see_score);
        ss->tried_move = m;
        if (m == NO_MOVE)
            break;
        ++tried;
        const bool first = tried == 1;

        const MoveTraits t = move_traits(pos, ss, queue, m, see_score, depth, reply);
        const int new_depth = t.new_depth;

        // Skipped before the move is made, so there is nothing to undo; the estimate can lift
        // best, but not alpha or the best move.
        if (t.quiet && !t.exempt && prunable && new_depth <= PRUNE_NEW_DEPTH && see_score < 0) {
            const int v = pruned_move_score(alpha, refined_eval, see_score);
            if (v > best)
                best = v;
            continue;
        }

        const int r = first || t.exempt
                          ? 0
                          : late_move_reduction(t.bad_quiet, t.bad_tactical, depth, new_depth, reduced_count);
        ss->reduced_by = r;

        make_search_move(pos, m);
        int v;
        if (first) {
            v = -search(pos, -beta, -alpha, new_depth, PV_NODE, ss + 1);
        } else {
            // With new_depth 6 and r 2 this looks at depth 4; a score above alpha is checked again
            // at 6, and only a second success earns the full window.
            v = -search(pos, -alpha - 1, -alpha, new_depth - r, CUT_NODE, ss + 1);
            if (v > alpha && r > 0)
                v = -search(pos, -alpha - 1, -alpha, new_depth, ALL_NODE, ss + 1);
            if (v > alpha)
                v = -search_pv(pos, -beta, -alpha, new_depth, ss + 1);
        }
        pos->unmake_move();

        if (v > best) {
            best = v;
            if (v > alpha)
                alpha = v;
            ss->best_move = m;
            if (root)
                best_root_move = m;
        }
    }

    // Mate counts the plies from the root: mated at ply 3 gives 3 - MATE_SCORE, which the loser
    // prefers to 1 - MATE_SCORE.
    if (queue.count == 0)
        return in_check ? ss->ply - MATE_SCORE : draw_score[pos->turn];
    if (root && queue.count == 1)
        throw ForcedMove();

    store_node(key, best, alpha_at_entry, beta, depth, ss);
    if (ss->best_move != NO_MOVE && !is_tactical(*pos, ss->best_move))
        update_move_ordering(pos, ss, queue, depth, threatened);
    return best;
}
