/*
 * Searches a position to a given depth and returns its score for the side to move. Cheap exits
 * come first (draw, mate distance, table, static margins, null move), then perhaps a shallower
 * search to find a first move, then the loop that prunes, reduces and re-searches. The plies talk
 * through their SearchPly records: a child reads its parent's reduced_by and node_eval, and the
 * null move's child leaves its refutation in best_move. A record must therefore be set before the
 * recursion that reads it.
 */
#include "board/attacks.h"
#include "search/node.h"
#include "search/poll.h"

const Bitboard home_half[2] = {0x00000000ffffffffULL, 0xffffffff00000000ULL};

namespace {

// By depth; entry 0 is never read.
constexpr int eval_margin[4] = {0, 100, 330, 1000};
constexpr int razor_margin[4] = {0, 200, 250, 300};

constexpr int SHALLOW_DEPTH = 3;
constexpr int COUNT_PRUNE_DEPTH = 8;

} // namespace

// True when the move meets the threat by moving its target, landing on its path, or defending the
// target. Defence counts only if the target is worth no more than the attacker, since recapturing
// a rook does not make good a lost queen.
bool answers_threat(Position* pos, Move move, Move threat) {
    if (threat == NO_MOVE)
        return false;
    const Square from = move_from(move);
    const Square to = move_to(move);
    const Square threat_from = move_from(threat);
    const Square threat_to = move_to(threat);
    if (from == threat_to)
        return true;
    if (segment[threat_from][threat_to] & square_bit(to))
        return true;
    if (piece_value[pos->kind_on_square[threat_to]].opening > piece_value[pos->kind_on_square[threat_from]].opening)
        return false;

    const Bitboard occupied = pos->state->occupied;
    Bitboard defended;
    if (move_kind(move) == KIND_PROMOTION)
        defended = piece_attacks(move_promotion(move), to, occupied);
    else if (pos->kind_on_square[from] == PAWN)
        defended = pawn_attacks[pos->turn][to];
    else
        defended = piece_attacks(pos->kind_on_square[from], to, occupied);
    return (defended & square_bit(threat_to)) != 0;
}

int search(Position* pos, int alpha, int beta, int depth, NodeType node_type, SearchPly* ss) {
    if (depth <= 0 || ss->ply > PLY_LIMIT - 1 || last_state_record(pos))
        return qsearch(pos, alpha, beta, depth, node_type, ss);

    const uint64_t key = enter_node(pos, ss);

    if (pos->is_draw())
        return draw_score[pos->turn];

    // store_node needs alpha as given, before mate-distance pruning and the loop raise it.
    const int alpha_at_entry = alpha;
    if (mate_distance_prune(alpha, beta, ss->ply))
        return alpha;

    const PlyState& st = *pos->state;
    const bool in_check = st.checking_pieces != 0;
    const Bitboard threatened = threatened_pieces(*pos);

    TranspositionEntry* entry;
    int cut_score;
    if (probe_node(pos, key, depth, beta, node_type, true, in_check, ss, &entry, &cut_score))
        return cut_score;

    const int refined_eval = ss->node_eval + 4 + threat_term(*pos, threatened);
    const bool beta_is_mate = beta >= MATE_BOUND || beta <= -MATE_BOUND;

    if (node_type != PV_NODE && depth <= SHALLOW_DEPTH && !in_check && !beta_is_mate) {
        if (refined_eval >= beta + eval_margin[depth] && st.piece_material[pos->turn] != 0)
            return refined_eval;
        const int m = beta - razor_margin[depth];
        if (ss->node_eval < m) {
            // Passing ss + 1 keeps this node's best_move and node_eval from being overwritten. At
            // depth 1 with beta 100, m is -100 and the window is -101 to -100.
            const int v = qsearch(pos, m - 1, m, 0, ALL_NODE, ss + 1);
            if (v < m)
                return v;
        }
    }

    Move threat_move = NO_MOVE;
    if (node_type != PV_NODE && !ss->no_null_move && !in_check && !beta_is_mate && ss->node_eval >= beta &&
        st.piece_material[pos->turn] != 0) {
        // Depth 8 gives 8 / 4 + 3 = 5, so the reply is searched to depth 3, or 2 when node_eval
        // exceeds beta by more than 79.
        const int reduction = depth / 4 + 3 + (ss->node_eval - 79 > beta ? 1 : 0);
        make_search_move(pos, NO_MOVE);
        (ss + 1)->null_move_reply = true;
        const int v = -search(pos, -beta, -alpha, depth - reduction, ALL_NODE, ss + 1);
        (ss + 1)->null_move_reply = false;
        pos->unmake_move();
        // A mate found after passing is not proven for a real move, so only beta is returned.
        if (v >= beta)
            return v >= MATE_BOUND ? beta : v;
        threat_move = (ss + 1)->best_move;
        if (v <= -MATE_BOUND && (ss - 1)->reduced_by != 0)
            ++depth;
    }

    // The slot is read again: the null-move search may have written it.
    if (!entry || entry->move == NO_MOVE || entry->depth <= 0) {
        // At depth 8 a PV node first searches to depth 6, a CUT_NODE to depth 4.
        int iid_depth = 0;
        if (node_type == PV_NODE) {
            if (depth > 3)
                iid_depth = depth - 2;
        } else if (depth > 6 && (node_type == CUT_NODE || ss->node_eval + 80 >= beta)) {
            iid_depth = depth / 2;
        }
        if (iid_depth > 0) {
            // This search runs on the same ply record: its score is dropped, but the best_move it
            // leaves is what the queue scores highest, so the queue has to be built afterwards.
            ss->no_null_move = true;
            search(pos, alpha, beta, iid_depth, node_type, ss);
            ss->no_null_move = false;
        }
    }

    MoveQueue queue(pos, depth, ss, node_type, &history_table[0][0][0], reply_table);
    const Move reply = queue.reply;
    int best = -INFINITE_SCORE;
    int tried = 0;
    int reduced_count = 0;
    const bool pruning = !in_check;

    while (alpha < beta) {
        int see_score;
        const Move m = queue.next_move(&see_score);
        ss->tried_move = m;
        if (m == NO_MOVE)
            break;
        ++tried;

        const MoveTraits t = move_traits(pos, ss, queue, m, see_score, depth, reply);
        const int new_depth = t.new_depth;

        if (t.quiet && !t.exempt && pruning) {
            bool pruned;
            // At depth 3 this starts once more than 11 bad quiet moves were counted. It stays off
            // while alpha is a mated score, so that a defence is not skipped.
            if (node_type != PV_NODE && depth <= COUNT_PRUNE_DEPTH && reduced_count > depth * depth + 2 &&
                alpha >= -MATE_BOUND + 1)
                pruned = !(see_score >= 0 && answers_threat(pos, m, threat_move));
            else
                pruned = new_depth <= 1 && see_score < 0;
            if (pruned) {
                const int v = pruned_move_score(alpha, refined_eval, see_score);
                if (v > best)
                    best = v;
                continue;
            }
        }

        // At depth 4 the first four bad quiet moves counted lose one ply, later ones two.
        const int r = tried == 1 || t.exempt
                          ? 0
                          : late_move_reduction(t.bad_quiet, t.bad_tactical, depth, new_depth, reduced_count);
        ss->reduced_by = r;

        make_search_move(pos, m);
        int v;
        // Later moves need only be shown no better than alpha, so they get a one-point window. A
        // reduced move that beats it is tried again without the reduction, and in a PV node a move
        // still above alpha gets the open window.
        if (tried == 1) {
            v = -search(pos, -beta, -alpha, new_depth, static_cast<NodeType>(-node_type), ss + 1);
        } else {
            v = -search(pos, -alpha - 1, -alpha, new_depth - r, CUT_NODE, ss + 1);
            if (v > alpha && r != 0)
                v = -search(pos, -alpha - 1, -alpha, new_depth, ALL_NODE, ss + 1);
            if (node_type == PV_NODE && v > alpha)
                v = -search_pv(pos, -beta, -alpha, new_depth, ss + 1);
        }
        pos->unmake_move();

        if (v > best) {
            best = v;
            if (v > alpha)
                alpha = v;
            ss->best_move = m;
        }
    }

    // Depth is positive here, so the queue holds every legal move and an empty one means mate or
    // stalemate.
    if (queue.count == 0)
        return in_check ? ss->ply - MATE_SCORE : draw_score[pos->turn];

    store_node(key, best, alpha_at_entry, beta, depth, ss);
    if (ss->best_move != NO_MOVE && !is_tactical(*pos, ss->best_move))
        update_move_ordering(pos, ss, queue, depth, threatened);
    return best;
}
