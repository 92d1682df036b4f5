/*
 * Orders a node's moves so that likely cutoffs come first. Building a MoveQueue generates the
 * moves its mode allows and scores each one; next_move then picks the best remaining entry, one
 * per call. After a node with a quiet best move, update_move_ordering feeds killers, history and
 * the reply table, which the scoring of later queues reads. That update takes piece kinds and keys
 * from the position, so the node's moves must be unmade first.
 */
#include "search/move_order.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/masks.h"
#include "board/movegen.h"
#include "search/see.h"

ReplyEntry reply_table[65536];
int history_table[2][6][64];

// The victim counts eightfold and the attacker at most 5, so the victim decides first: pawn takes
// queen is 4 * 8 + 4 = 36, queen takes pawn 1 * 8 + 1 = 9.
const int victim_weight[7] = {1, 2, 2, 3, 4, 0, 0};
const int attacker_weight[7] = {4, 3, 3, 2, 1, 5, 0};

namespace {

constexpr Bitboard promotion_rank[2] = {0xff00000000000000ULL, 0xffULL};

// In PICK_ALL mode the scores form tiers: the best move, tactical moves from 2000 up, killers, the
// reply, and losing exchanges below -2000. History lies within -1999..1999, so it can reach the
// killers' scores.
constexpr int BEST_MOVE_SCORE = 32767;
constexpr int KILLER_SCORE[2] = {1999, 1998};
constexpr int REPLY_SCORE = 1997;
constexpr int CAPTURE_TIER = 2000;
constexpr int HISTORY_LIMIT = 1999;

// The slot's share of a pick key: a power of two past every slot of a full list.
constexpr int SLOT_SPAN = 512;
static_assert(SLOT_SPAN >= MOVE_LIST_CAPACITY, "a pick key must tell every slot apart");

constexpr uint64_t REPLY_KEY_MASK = (uint64_t{1} << 48) - 1;

// Quiet moves that give check: pawn steps next to the enemy king and piece moves onto its
// lines, discovered checks included.
Move* generate_quiet_checks(const Position& pos, Move* out) {
    const PlyState& st = *pos.state;
    const Side us = pos.turn;
    const Side them = us ^ 1;
    const Bitboard own = pos.side_squares[us];
    const Bitboard occ = st.occupied;
    const Square k = pos.king_location[them];

    // With the enemy king on e8, a pawn on d6 is a knight's move away and its step to d7 gives
    // check; without such a pawn the generator call is skipped.
    if (own & pos.type_squares[PAWN] & knight_attacks[k] & pawn_front_flanks[them][k]) {
        const Bitboard targets = king_front_zone[them][k] & neighbour_files[file_of(k)] & ~occ;
        out = generate_pawn_moves(pos, targets, out, false);
    }

    for (PieceKind kind = KNIGHT; kind <= QUEEN; ++kind) {
        const Bitboard check_squares = piece_attacks(kind, k, occ);
        for (Bitboard pieces = own & pos.type_squares[kind]; pieces;) {
            const Square from = pop_lowest(pieces);
            const Bitboard a = piece_attacks(kind, from, occ);
            Bitboard t = a & check_squares;
            // A piece on check_screens uncovers a check by leaving the line to the king, so its
            // moves off that ray count too.
            if (st.check_screens & square_bit(from))
                t |= a & ~ray[k][from];
            t &= ~occ;
            if (st.pinned & square_bit(from))
                t &= ray[pos.king_location[us]][from];
            while (t)
                *out++ = make_move_word(from, pop_lowest(t));
        }
    }
    return out;
}

} // namespace

MoveQueue::MoveQueue(Position* pos_, int depth_, SearchPly* search_ply_, NodeType node_type_, int* history_,
                     ReplyEntry* replies_)
    : pos(pos_), search_ply(search_ply_), node_type(node_type_), history(history_), replies(replies_),
      reply(NO_MOVE), index(0), count(0), depth(depth_) {
    const PlyState& st = *pos->state;
    mode = depth > 0 ? PICK_ALL : depth == 0 ? PICK_TACTICAL_AND_CHECKS : PICK_TACTICAL;
    // In check every legal move is needed whatever the depth: an evasion may be quiet, and the
    // searches read count == 0 as mate.
    if (st.checking_pieces)
        mode = PICK_ALL;

    if (replies)
        reply = find_reply(pos);

    Move buffer[MOVE_LIST_CAPACITY];
    Move* end;
    if (mode == PICK_ALL) {
        end = generate_legal_moves(*pos, buffer);
    } else {
        const Bitboard enemy = pos->side_squares[pos->turn ^ 1];
        end = generate_piece_moves(*pos, enemy, buffer, true);
        // Promotions without a capture and en passant land on empty squares, which the enemy set
        // alone would leave out.
        Bitboard pawn_targets = enemy | promotion_rank[pos->turn];
        if (st.en_passant_square != NO_SQUARE)
            pawn_targets |= square_bit(st.en_passant_square);
        end = generate_pawn_moves(*pos, pawn_targets, end, false);
        if (mode == PICK_TACTICAL_AND_CHECKS)
            end = generate_quiet_checks(*pos, end);
    }
    count = static_cast<int>(end - buffer);

    // Entries from count on are never read, so they are left unwritten.

    for (int i = 0; i < count; ++i) {
        QueuedMove& q = moves[i];
        q.move = buffer[i];
        q.see_score = SEE_UNKNOWN;
        q.score = score_move(q.move, &q.see_score);
    }
}

int MoveQueue::score_move(Move m, int* see_score) const {
    if (m == search_ply->best_move)
        return BEST_MOVE_SCORE;

    const Position& p = *pos;
    const Square from = move_from(m);
    const Square to = move_to(m);
    if (is_tactical(p, m)) {
        // A promotion gains the new piece less the pawn: a quiet one to a queen is (0 + 4) * 8 - 8
        // = 24, plus 4 for the pawn as attacker.
        int base;
        if (move_kind(m) == KIND_EN_PASSANT)
            base = 8;
        else if (move_kind(m) == KIND_PROMOTION)
            base = (victim_weight[p.kind_on_square[to]] + victim_weight[move_promotion(m)]) * 8 - 8;
        else
            base = victim_weight[p.kind_on_square[to]] * 8;
        const int v = base + attacker_weight[p.kind_on_square[from]];
        if (mode != PICK_ALL)
            return v;
        // An ALL_NODE skips the exchange count here; next_move computes it only for the moves it
        // hands out.
        if (node_type == ALL_NODE)
            return v + CAPTURE_TIER;
        const int s = see(p, m);
        *see_score = s;
        return s >= 0 ? s + CAPTURE_TIER : s - CAPTURE_TIER;
    }

    if (depth > 0) {
        if (m == search_ply->killer_moves[0])
            return KILLER_SCORE[0];
        if (m == search_ply->killer_moves[1])
            return KILLER_SCORE[1];
    }
    if (m == reply)
        return REPLY_SCORE;
    return history[(p.turn * 6 + p.kind_on_square[from]) * 64 + to];
}

Move MoveQueue::next_move(int* see_out) {
    if (index >= count)
        return NO_MOVE;

    // The first of the best scores: rank by score, then by the lower slot, in one key whose
    // maximum needs no branch.
    int best = moves[index].score * SLOT_SPAN + (SLOT_SPAN - 1 - index);
    for (int i = index + 1; i < count; ++i) {
        const int key = moves[i].score * SLOT_SPAN + (SLOT_SPAN - 1 - i);
        best = key > best ? key : best;
    }
    // The low nine bits give the slot back, for negative scores too: score 5 in slot 3 makes 5 *
    // 512 + 508 = 3068, and 511 - (3068 & 511) = 3.
    const int chosen = SLOT_SPAN - 1 - (best & (SLOT_SPAN - 1));

    const QueuedMove picked = moves[chosen];
    // The swap keeps the moves handed out in slots 0 to index - 1, where update_move_ordering
    // looks for them.
    moves[chosen] = moves[index];
    moves[index] = picked;
    ++index;

    *see_out = picked.see_score == SEE_UNKNOWN ? see(*pos, picked.move) : picked.see_score;
    return picked.move;
}

uint64_t reply_key(const Position* pos) {
    const PlyState* s = pos->state;
    const PlyState* p = s - pos->root_state < 2 ? pos->root_state : s - 2;
    return s->key ^ p->key;
}

Move find_reply(const Position* pos) {
    const uint64_t r = reply_key(pos);
    const ReplyEntry& e = reply_table[r & 0xffff];
    return e.key == (r & REPLY_KEY_MASK) ? static_cast<Move>(e.move) : NO_MOVE;
}

void update_move_ordering(Position* pos, SearchPly* search_ply, MoveQueue& queue, int depth, Bitboard threatened) {
    const Move b = search_ply->best_move;
    if (b != search_ply->killer_moves[0]) {
        search_ply->killer_moves[1] = search_ply->killer_moves[0];
        search_ply->killer_moves[0] = b;
    }

    // Depth 5 gives 25, or 12 when pieces hang. The cap keeps one halving enough: 1999 + 2000 =
    // 3999, and 3999 / 2 = 1999.
    int bonus = depth * depth < 2000 ? depth * depth : 2000;
    if (threatened)
        bonus >>= 1;

    const Side side = pos->turn;
    // Moves never handed out get no penalty; those handed out but pruned unsearched do.
    for (int i = queue.index - 1; i >= 0; --i) {
        const Move m = queue.moves[i].move;
        if (is_tactical(*pos, m))
            continue;
        int& h = history_table[side][pos->kind_on_square[move_from(m)]][move_to(m)];
        h += m == b ? bonus : -bonus;
        if (std::abs(h) > HISTORY_LIMIT)
            for (auto& by_kind : history_table)
                for (auto& by_square : by_kind)
                    for (int& v : by_square)
                        v /= 2;
    }

    const uint64_t r = reply_key(pos);
    ReplyEntry& e = reply_table[r & 0xffff];
    e.key = r & REPLY_KEY_MASK;
    e.move = b;
}
