/*
 * Generates legal moves directly, without making and undoing them. generate_legal_moves sends
 * positions in check to generate_evasions; otherwise it writes castling, then piece moves, then
 * pawn moves. Both paths share the piece and pawn generators and narrow them with a target set.
 * Legality rests on the pins, checkers and enemy attacks already stored in the ply record.
 */
#include "board/movegen.h"

#include "board/attacks.h"

namespace {

// The caller's buffer must have room for all destinations; nothing here checks its end.
inline Move* write_moves(Square from, Bitboard destinations, Move* out) {
    while (destinations)
        *out++ = make_move_word(from, pop_lowest(destinations));
    return out;
}

}  // namespace

Move* generate_legal_moves(const Position& pos, Move* out) {
    if (pos.state->checking_pieces)
        return generate_evasions(pos, out);
    out = generate_castling_moves(pos, out);
    const Bitboard targets = ~pos.side_squares[pos.turn];
    out = generate_piece_moves(pos, targets, out, true);
    return generate_pawn_moves(pos, targets, out, true);
}

// Does not test whether the king is in check; generate_legal_moves has ruled that out before
// calling.
Move* generate_castling_moves(const Position& pos, Move* out) {
    const PlyState* st = pos.state;
    const Side s = pos.turn;
    const Square k = pos.king_location[s];
    const Bitboard blocked = st->enemy_attacks | st->occupied;
    if ((st->castling & (CASTLE_KING_SIDE << (2 * s))) && !(blocked & (square_bit(k + 1) | square_bit(k + 2))))
        *out++ = make_move_word(k, k + 2, KIND_CASTLING);
    // The king crosses d1 and c1, which must be empty and unattacked. b1 is crossed by the rook
    // alone, so it need only be empty.
    if ((st->castling & (CASTLE_QUEEN_SIDE << (2 * s))) && !(blocked & (square_bit(k - 1) | square_bit(k - 2)))
        && !(st->occupied & square_bit(k - 3)))
        *out++ = make_move_word(k, k - 2, KIND_CASTLING);
    return out;
}

Move* generate_piece_moves(const Position& pos, Bitboard targets, Move* out, bool include_king) {
    const PlyState* st = pos.state;
    const Side s = pos.turn;
    const Bitboard own = pos.side_squares[s];
    const Square k = pos.king_location[s];
    const Bitboard occ = st->occupied;
    const Bitboard pinned = st->pinned;
    // The attack maps tell whether a group of pieces reaches any target at all; when only
    // captures are wanted most groups reach none and need not be looked at one by one.
    const Bitboard* reach = st->attacks[s];

    // A pinned knight is left out altogether, because no knight move stays on the line to its
    // king.
    if (reach[KNIGHT] & targets)
        for (Bitboard b = own & pos.type_squares[KNIGHT] & ~pinned; b;) {
            const Square from = pop_lowest(b);
            out = write_moves(from, knight_attacks[from] & targets, out);
        }
    // Queens are handled here for ranks and files and again below for diagonals, so the map for
    // each group has to cover their moves too.
    if (reach[ROOK] & targets)
        for (Bitboard b = own & (pos.type_squares[ROOK] | pos.type_squares[QUEEN]); b;) {
            const Square from = pop_lowest(b);
            Bitboard to = rook_attacks(from, occ) & targets;
            // A pinned slider may still move along the line of the pin, up to and including the
            // pinning piece.
            if (pinned & square_bit(from))
                to &= ray[k][from];
            out = write_moves(from, to, out);
        }
    if (reach[BISHOP] & targets)
        for (Bitboard b = own & (pos.type_squares[BISHOP] | pos.type_squares[QUEEN]); b;) {
            const Square from = pop_lowest(b);
            Bitboard to = bishop_attacks(from, occ) & targets;
            if (pinned & square_bit(from))
                to &= ray[k][from];
            out = write_moves(from, to, out);
        }
    // Evasions pass false, because they have already written the king's moves.
    if (include_king)
        out = write_moves(k, king_attacks[k] & targets & ~st->enemy_attacks, out);
    return out;
}

Move* generate_evasions(const Position& pos, Move* out) {
    const PlyState* st = pos.state;
    const Square k = pos.king_location[pos.turn];
    const Bitboard checkers = st->checking_pieces;

    // The rays removed below start after the checker, so capturing it stays possible. With a rook
    // on a4 and the king on e4, the ray b4 to h4 takes f4 away.
    Bitboard king_to = king_attacks[k] & ~pos.side_squares[pos.turn] & ~st->enemy_attacks;
    // enemy_attacks was computed with the king in place, so the squares behind it on a checking line look safe.
    for (Bitboard b = checkers & (pos.type_squares[BISHOP] | pos.type_squares[ROOK] | pos.type_squares[QUEEN]); b;)
        king_to &= ~ray[pop_lowest(b)][k];
    out = write_moves(k, king_to, out);

    // One move cannot capture or block two checkers, so the king has to move.
    if (more_than_one(checkers))
        return out;

    const Square c = lowest_square(checkers);
    Bitboard targets;
    Bitboard pawn_targets;
    switch (pos.kind_on_square[c]) {
    case PAWN:
        targets = square_bit(c);
        pawn_targets = targets;
        // The checking pawn may have just advanced two squares. Capturing it en passant lands
        // behind it, a target that helps pawns alone.
        if (st->en_passant_square < 64)
            pawn_targets |= square_bit(st->en_passant_square);
        break;
    case KNIGHT:
        targets = pawn_targets = square_bit(c);
        break;
    default:
        // The segment holds the squares between king and checker and the checker itself, so it
        // allows both blocking and capturing.
        targets = pawn_targets = segment[k][c];
        break;
    }
    out = generate_piece_moves(pos, targets, out, false);
    return generate_pawn_moves(pos, pawn_targets, out, true);
}
