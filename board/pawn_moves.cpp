/*
 * Generates pawn moves for a whole side at once by shifting bitboards. generate_pawn_moves finds
 * the target squares and works back to each origin; add_pawn_move then drops moves that would
 * expose the king and expands promotions.
 */
#include "board/attacks.h"
#include "board/movegen.h"

namespace {

constexpr Bitboard double_push_rank[2] = {0x000000000000FF00ULL, 0x00FF000000000000ULL};
constexpr Bitboard promotion_rank[2] = {0xFF00000000000000ULL, 0x00000000000000FFULL};
constexpr Bitboard NOT_FILE_A = 0xFEFEFEFEFEFEFEFEULL;
constexpr Bitboard NOT_FILE_H = 0x7F7F7F7F7F7F7F7FULL;

// Shift by a signed number of squares; bits pushed past either end are lost.
inline Bitboard shift_by(Bitboard b, int n) { return n >= 0 ? b << n : b >> -n; }

}  // namespace

// Returns `out` unchanged when the move would leave the king open to attack.
Move* add_pawn_move(const Position& pos, Square from, Square to, Move* out, bool all_promotions) {
    const PlyState* st = pos.state;
    const Square k = pos.king_location[pos.turn];

    if ((st->pinned & square_bit(from)) && !(ray[k][from] & square_bit(to)))
        return out;

    int kind = KIND_NORMAL;
    if (to == st->en_passant_square) {
        kind = KIND_EN_PASSANT;
        const Square taken = pos.turn == WHITE ? to - 8 : to + 8;
        // Both pawns leave the same rank, which the pin test cannot see. With the king on a5,
        // pawns on d5 and e5 and an enemy rook on h5, neither pawn is pinned alone, yet the
        // capture opens the rank.
        const Bitboard occ = (st->occupied & ~square_bit(from) & ~square_bit(taken)) | square_bit(to);
        const Bitboard them = pos.side_squares[pos.turn ^ 1];
        const Bitboard queens = pos.type_squares[QUEEN];
        const Bitboard line_movers = them & (pos.type_squares[ROOK] | queens) & rook_empty_attacks[k];
        const Bitboard diagonal_movers = them & (pos.type_squares[BISHOP] | queens) & bishop_empty_attacks[k];
        if (line_movers && (rook_attacks(k, occ) & line_movers))
            return out;
        if (diagonal_movers && (bishop_attacks(k, occ) & diagonal_movers))
            return out;
    }

    if (promotion_rank[pos.turn] & square_bit(to)) {
        *out++ = make_move_word(from, to, KIND_PROMOTION, QUEEN);
        // Without all_promotions just the queen is written.
        if (all_promotions) {
            *out++ = make_move_word(from, to, KIND_PROMOTION, KNIGHT);
            *out++ = make_move_word(from, to, KIND_PROMOTION, ROOK);
            *out++ = make_move_word(from, to, KIND_PROMOTION, BISHOP);
        }
        return out;
    }
    *out++ = make_move_word(from, to, kind);
    return out;
}

Move* generate_pawn_moves(const Position& pos, Bitboard targets, Move* out, bool all_promotions) {
    const PlyState* st = pos.state;
    const Side us = pos.turn;
    const int forward = us == WHITE ? 8 : -8;
    const Bitboard pawns = pos.side_squares[us] & pos.type_squares[PAWN];
    const Bitboard occ = st->occupied;

    Bitboard captures = pos.side_squares[us ^ 1];
    // The en passant square is empty, so it has to be added to the enemy pieces for the capture
    // shifts to keep it.
    if (st->en_passant_square < 64)
        captures |= square_bit(st->en_passant_square);

    const Bitboard single = shift_by(pawns, forward) & ~occ;
    // The occupancy is shifted back onto the pawns, so a pawn stays only if both squares ahead are
    // free: for e2 (12) these are 20 and 28.
    const Bitboard twice = shift_by(pawns & double_push_rank[us] & ~shift_by(occ, -forward) & ~shift_by(occ, -2 * forward),
                                    2 * forward);
    // Leaving out the a-file prevents wrapping: a4 (24) plus 7 would be h4 (31). For black the
    // step is -9, which also leads one file toward a.
    const Bitboard toward_a = shift_by(pawns & NOT_FILE_A, forward - 1) & captures;
    const Bitboard toward_h = shift_by(pawns & NOT_FILE_H, forward + 1) & captures;

    for (Bitboard d = (single | twice | toward_a | toward_h) & targets; d;) {
        const Square t = pop_lowest(d);
        const Bitboard bit = square_bit(t);
        // A square reached by a single push cannot be reached by a double one, since the pawn just
        // behind it would block the way.
        if (single & bit) {
            out = add_pawn_move(pos, t - forward, t, out, all_promotions);
        } else if (twice & bit) {
            out = add_pawn_move(pos, t - 2 * forward, t, out, all_promotions);
        } else {
            // Two pawns can capture on the same square, so both directions are tested rather than
            // one or the other.
            if (toward_a & bit)
                out = add_pawn_move(pos, t - (forward - 1), t, out, all_promotions);
            if (toward_h & bit)
                out = add_pawn_move(pos, t - (forward + 1), t, out, all_promotions);
        }
    }
    return out;
}
