#pragma once

// Steps that the three searches share at a node's entry and end.

#include "board/masks.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/piece_square.h"
#include "search/iterate.h"
#include "search/move_order.h"
#include "search/poll.h"
#include "search/search.h"
#include "search/search_ply.h"
#include "search/transposition.h"

// Plays a move of the search and starts loading the child's hash entry while the attack maps
// of the new position are computed.
inline void make_search_move(Position* pos, Move m) {
    pos->place_move(m);
    tt_prefetch(pos->probe_key());
    pos->compute_derived_state();
}

// The first steps of every node: the key (its cluster fetched before the poll), the poll, and a
// cleared best move. Returns the key for the node's probe and store.
inline uint64_t enter_node(Position* pos, SearchPly* ss) {
    const uint64_t key = pos->probe_key();
    tt_prefetch(key);
    search_poll();
    ss->best_move = NO_MOVE;
    return key;
}

// Mate-distance pruning; alpha and beta are narrowed in place. True when the window is empty.
inline bool mate_distance_prune(int& alpha, int& beta, int ply) {
    if (alpha < ply - MATE_SCORE)
        alpha = ply - MATE_SCORE;
    if (beta > MATE_SCORE - 1 - ply)
        beta = MATE_SCORE - 1 - ply;
    return alpha >= beta;
}

// The side to move's pieces that hang: attacked and undefended, or a piece attacked by a pawn.
inline Bitboard threatened_pieces(const Position& pos) {
    const PlyState& st = *pos.state;
    const Side us = pos.turn;
    const Side them = us ^ 1;
    const Bitboard own = pos.side_squares[us];
    const Bitboard pieces = own & ~pos.type_squares[PAWN] & ~pos.type_squares[KING];
    return (own & st.attacks[them][6] & ~st.attacks[us][6]) | (pieces & st.attacks[them][PAWN]);
}

// Half the opening value of the cheapest threatened kind, when two or more pieces hang.
inline int threat_term(const Position& pos, Bitboard threatened) {
    if (!more_than_one(threatened))
        return 0;
    for (PieceKind kind = PAWN; kind <= KING; ++kind)
        if (threatened & pos.type_squares[kind])
            return piece_value[kind].opening / 2;
    return 0;
}

// The table keeps mate scores as distances from the storing node; the search counts from the root.
inline int score_from_table(int s, int ply) {
    if (s >= MATE_BOUND)
        return s - ply;
    if (s <= -MATE_BOUND)
        return s + ply;
    return s;
}

inline int score_to_table(int s, int ply) {
    if (s >= MATE_BOUND)
        return s + ply;
    if (s <= -MATE_BOUND)
        return s - ply;
    return s;
}

// Whether a table entry, with its score s already converted to this node, ends the node.
inline bool entry_cuts(const TranspositionEntry& e, int s, int depth, int beta, NodeType node_type) {
    const ScoreBound bound = tt_entry_bound(e);
    if (node_type == PV_NODE)
        return e.depth >= depth && bound == SCORE_EXACT;
    const bool usable = e.depth >= depth || s >= (beta > MATE_BOUND ? beta : MATE_BOUND) ||
                        s < (beta < -MATE_BOUND ? beta : -MATE_BOUND);
    if (!usable)
        return false;
    return (bound == SCORE_AT_LEAST && s >= beta) || (bound == SCORE_AT_MOST && s < beta);
}

// The node's static evaluation when the table had nothing for it.
inline int fresh_node_eval(Position* pos, const SearchPly* ss, bool in_check) {
    if (in_check)
        return -INFINITE_SCORE;
    if (ss->null_move_reply)
        return -(ss - 1)->node_eval;
    return evaluate(pos);
}

// Table probe at a node's start: true with *score set when the entry ends the node; otherwise
// seeds node_eval and best_move from a hit, or evaluates. *entry is the slot found, or null.
inline bool probe_node(Position* pos, uint64_t key, int depth, int beta, NodeType node_type, bool may_cut,
                       bool in_check, SearchPly* ss, TranspositionEntry** entry, int* score) {
    TranspositionEntry* e = tt_probe(key);
    *entry = e;
    if (!e) {
        ss->node_eval = fresh_node_eval(pos, ss, in_check);
        return false;
    }
    const int s = score_from_table(e->score, ss->ply);
    if (may_cut && entry_cuts(*e, s, depth, beta, node_type)) {
        e->generation = transposition_table.generation;
        *score = s;
        return true;
    }
    ss->node_eval = e->eval;
    ss->best_move = e->move;
    return false;
}

inline void store_node(uint64_t key, int best, int alpha_at_entry, int beta, int depth, const SearchPly* ss) {
    const ScoreBound bound = best <= alpha_at_entry ? SCORE_AT_MOST : best >= beta ? SCORE_AT_LEAST : SCORE_EXACT;
    tt_store(key, bound, depth, score_to_table(best, ss->ply), ss->node_eval, ss->best_move);
}

// A node that may make no further move: the last ply record or the last state record.
inline bool no_room_below(const Position* pos, const SearchPly* ss) {
    return ss->ply >= SEARCH_PLY_RECORDS - 1 || pos->state - pos->states >= STATE_STACK_CAPACITY - 1;
}

inline bool last_state_record(const Position* pos) {
    return pos->state - pos->states >= STATE_STACK_CAPACITY - 1;
}

inline int history_of(const Position* pos, Move m) {
    return history_table[pos->turn][pos->kind_on_square[move_from(m)]][move_to(m)];
}

// Reduction of a later, non-exempt move: bad quiet moves by one ply, by two once more than
// 8 / depth + 2 of them have been reduced at this node; losing tactical moves by one. A
// reduction that would leave no depth is dropped, though the move still counts.
inline int late_move_reduction(bool bad_quiet, bool bad_tactical, int depth, int new_depth, int& reduced_count) {
    int r = 0;
    if (bad_quiet) {
        ++reduced_count;
        r = reduced_count > 8 / depth + 2 ? 2 : 1;
    } else if (bad_tactical) {
        r = 1;
    }
    return new_depth - r <= 0 ? 0 : r;
}

// What a move that is not played is worth: never more than alpha.
inline int pruned_move_score(int alpha, int refined_eval, int see_score) {
    return refined_eval + see_score < alpha ? refined_eval + see_score : alpha;
}

// The quiescence search's optimistic value of a move: the base plus what it takes or makes.
inline int futility_value(const Position& pos, Move m, int base) {
    int v = base + piece_value[pos.kind_on_square[move_to(m)]].endgame;
    if (move_kind(m) == KIND_EN_PASSANT)
        v += 100;
    else if (move_kind(m) == KIND_PROMOTION)
        v += piece_value[move_promotion(m)].endgame - 80;
    return v;
}

// A pawn move into the enemy half that no enemy pawn can stop or meet on its file, and that
// does not lose the pawn by exchange: it is neither pruned nor reduced.
inline bool free_pawn_push(const Position* pos, Move m, int see_score) {
    const Square to = move_to(m);
    const Side us = pos->turn;
    return pos->kind_on_square[move_from(m)] == PAWN && (home_half[us ^ 1] & square_bit(to)) &&
           !(pawn_front_flanks[us][to] & pos->type_squares[PAWN] & pos->side_squares[us ^ 1]) &&
           !(file_ahead[us][to] & pos->type_squares[PAWN]) && see_score >= 0;
}

// What the two full-width move loops decide about a move before playing it: its check, its new
// depth with the check and single-reply extensions, its class, and its exemption.
struct MoveTraits {
    int check;
    int new_depth;
    bool quiet;
    bool bad_quiet;
    bool bad_tactical;
    bool exempt;
};

inline MoveTraits move_traits(const Position* pos, const SearchPly* ss, const MoveQueue& queue, Move m, int see_score,
                              int depth, Move reply) {
    MoveTraits t;
    t.check = gives_check(*pos, m);
    t.new_depth = depth - 1;
    if (t.check == 2 || (t.check == 1 && see_score >= 0) || queue.count == 1)
        t.new_depth = depth;
    t.quiet = !is_tactical(*pos, m);
    const int h = t.quiet ? history_of(pos, m) : 0;
    t.bad_quiet = t.quiet && (h < 0 || (h == 0 && see_score < 0));
    t.bad_tactical = !t.quiet && see_score < 0;
    t.exempt = t.check != 0 || m == ss->killer_moves[0] || m == ss->killer_moves[1] || m == reply ||
               move_kind(m) == KIND_CASTLING || free_pawn_push(pos, m, see_score);
    return t;
}
