/*
 * Answers two questions about a position without changing it: whether a move would give check, and
 * whether the game counts as drawn. gives_check works from the position before the move,
 * correcting the occupancy where the move's own changes matter. is_draw looks back through the
 * array of ply records.
 */
#include "board/attacks.h"
#include "board/position.h"

// Returns 0 for no check, 1 for one given directly or by castling, and 2 for one found by
// uncovering a line.
int gives_check(const Position& pos, Move m) {
    const PlyState* st = pos.state;
    const Side us = pos.turn;
    const Square k = pos.king_location[us ^ 1];
    const Square from = move_from(m);
    const Square to = move_to(m);
    const int kind = move_kind(m);
    const Bitboard king_bit = square_bit(k);

    // A piece on a screening square uncovers nothing while it stays on the line through the king,
    // which ray[k][from] covers out to the edge.
    if ((st->check_screens & square_bit(from)) && !(ray[k][from] & square_bit(to)))
        return 2;

    // The pawn's old square must be emptied: with the king on e1, a pawn left on e7 would hide the
    // check from a new queen on e8.
    if (kind == KIND_PROMOTION)
        return (piece_attacks(move_promotion(m), to, st->occupied & ~square_bit(from)) & king_bit) ? 1 : 0;

    const PieceKind moving = pos.kind_on_square[from];
    Bitboard direct;
    if (moving == PAWN)
        direct = pawn_attacks[us][to];
    else if (moving == KNIGHT)
        direct = knight_attacks[to];
    else if ((rook_empty_attacks[k] | bishop_empty_attacks[k]) & square_bit(to))
        direct = piece_attacks(moving, to, st->occupied);
    else
        direct = 0;  // off the king's lines no slider can check, and a king never does
    if (direct & king_bit)
        return 1;

    const Bitboard own = pos.side_squares[us];
    // Two pawns leave their squares at once, so the king's lines are scanned again with the
    // occupancy after the capture. For e5 takes d6, `taken` is 43 - 8 = 35, d5.
    if (kind == KIND_EN_PASSANT) {
        const Square taken = us == WHITE ? to - 8 : to + 8;
        const Bitboard occ = (st->occupied & ~square_bit(from) & ~square_bit(taken)) | square_bit(to);
        const Bitboard line_movers = own & (pos.type_squares[ROOK] | pos.type_squares[QUEEN]) & rook_empty_attacks[k];
        const Bitboard diagonal_movers = own & (pos.type_squares[BISHOP] | pos.type_squares[QUEEN]) & bishop_empty_attacks[k];
        return ((line_movers & rook_attacks(k, occ)) || (diagonal_movers & bishop_attacks(k, occ))) ? 2 : 0;
    }

    if (kind == KIND_CASTLING) {
        // The rook lands midway between the king's two squares: from e1 (4) to g1 (6) that is f1
        // (5).
        const Square rook_square = (from + to) / 2;
        const Bitboard rooks = (own & (pos.type_squares[ROOK] | pos.type_squares[QUEEN])) | square_bit(rook_square);
        return (rook_empty_attacks[k] & rooks & rook_attacks(k, st->occupied & ~square_bit(from))) ? 1 : 0;
    }
    return 0;
}

bool Position::is_draw() const {
    const PlyState* st = state;
    const int records_below = static_cast<int>(st - states);
    const int n = st->halfmove_clock < records_below ? st->halfmove_clock : records_below;

    if (n >= 4) {
        int earlier_matches = 0;
        // The same side is to move only at even distances, and four plies is the shortest way back
        // to a position.
        for (int back = 4; back <= n; back += 2) {
            const PlyState* earlier = st - back;
            if (earlier->key == st->key) {
                // One repeat at or after root_state is enough; before it, two earlier matches are
                // needed.
                if (earlier >= root_state)
                    return true;
                if (++earlier_matches == 2)
                    return true;
            }
        }
    }

    if (st->halfmove_clock >= 100)
        return true;

    if (!(type_squares[PAWN] | type_squares[ROOK] | type_squares[QUEEN])) {
        const Bitboard minors = type_squares[KNIGHT] | type_squares[BISHOP];
        if (!more_than_one(minors & side_squares[WHITE]) && !more_than_one(minors & side_squares[BLACK]))
            return true;
    }
    return false;
}
