/*
 * Keeps one mutable board and a stack of per-ply records in step. Making a move pushes a record,
 * edits the board and the running sums and keys, then derives pins, attack maps and checkers from
 * the finished board. Until that second step has run, those fields of the new record are stale.
 * Unmaking repairs only the board, side to move, king squares and move number, then drops the
 * record, so moves must be undone in reverse order.
 */
#include "board/position.h"

#include <cstddef>
#include <cstring>

#include "board/attacks.h"

// place_move carries over everything but the block from pinned to checking_pieces and the
// attack maps at the end; these checks keep that true if the record changes.
static_assert(offsetof(PlyState, occupied) - offsetof(PlyState, pinned) == 4 * sizeof(Bitboard),
              "only the pins, screens, enemy attacks and checkers lie between the copied parts");
static_assert(offsetof(PlyState, attacks) + sizeof(PlyState::attacks) == sizeof(PlyState),
              "the attack maps end the record");

Position::Position() {
    for (PlyState& s : states)
        s.last_move = NO_MOVE;
}

// Pieces may be added only after this, since add_piece adds to sums and xors into keys that must
// start at zero.
void Position::clear() {
    turn = WHITE;
    side_squares[WHITE] = side_squares[BLACK] = 0;
    // Only a placeholder: add_piece does not update king_location, so whoever places a king must
    // set it too.
    king_location[WHITE] = king_location[BLACK] = 0;
    for (int& k : kind_on_square)
        k = EMPTY;
    for (Bitboard& b : type_squares)
        b = 0;
    state = root_state = &states[0];
    std::memset(static_cast<void*>(&states[0]), 0, sizeof(PlyState));
    // The zero left by memset would mean a real square, the corner a1.
    states[0].en_passant_square = NO_SQUARE;
    move_number = 1;
}

// Fills the current record's row for one side and returns the union. Squares holding the side's
// own pieces count too, so the maps also tell what is defended.
Bitboard Position::compute_attacks(Side side) {
    const Bitboard own = side_squares[side];
    const Bitboard occ = state->occupied;
    Bitboard* a = state->attacks[side];

    const Bitboard p = type_squares[PAWN] & own;
    // The masks drop the edge file that would wrap around: a white pawn on a2 (8) shifted by 7
    // would land on h2 (15). From e4 (28) the results are d5 (35) and f5 (37).
    if (side == WHITE)
        a[PAWN] = ((p & 0xfefefefefefefefeULL) << 7) | ((p & 0x7f7f7f7f7f7f7f7fULL) << 9);
    else
        a[PAWN] = ((p & 0xfefefefefefefefeULL) >> 9) | ((p & 0x7f7f7f7f7f7f7f7fULL) >> 7);

    a[KNIGHT] = 0;
    for (Bitboard b = type_squares[KNIGHT] & own; b;)
        a[KNIGHT] |= knight_attacks[pop_lowest(b)];

    a[BISHOP] = 0;
    for (Bitboard b = (type_squares[BISHOP] | type_squares[QUEEN]) & own; b;)
        a[BISHOP] |= bishop_attacks(pop_lowest(b), occ);

    a[ROOK] = 0;
    for (Bitboard b = (type_squares[ROOK] | type_squares[QUEEN]) & own; b;)
        a[ROOK] |= rook_attacks(pop_lowest(b), occ);

    a[KING] = king_attacks[king_location[side]];
    // Queens count under BISHOP and ROOK; their own entry stays empty but defined.
    a[QUEEN] = 0;
    a[6] = a[PAWN] | a[KNIGHT] | a[BISHOP] | a[ROOK] | a[KING];
    return a[6];
}

// Looks outward from the king: a piece gives check if the same kind standing on the king's square
// would hit it. Pawns use the king's own side, as a white king on e1 is checked from d2 and f2,
// where a white pawn on e1 would capture.
Bitboard Position::compute_checkers(Side side) const {
    const Square k = king_location[side];
    const Bitboard them = side_squares[side ^ 1];
    const Bitboard occ = state->occupied;
    return (pawn_attacks[side][k] & them & type_squares[PAWN])
         | (knight_attacks[k] & them & type_squares[KNIGHT])
         | (rook_empty_attacks[k] & them & (type_squares[ROOK] | type_squares[QUEEN]) & rook_attacks(k, occ))
         | (bishop_empty_attacks[k] & them & (type_squares[BISHOP] | type_squares[QUEEN]) & bishop_attacks(k, occ));
}

// Expects the turn already switched, so `us` is the side about to move.
void Position::compute_derived_state() {
    PlyState* st = state;
    const Side us = turn;
    const Side them = us ^ 1;
    const Bitboard occ = st->occupied;
    const Bitboard diagonal_movers = type_squares[BISHOP] | type_squares[QUEEN];
    const Bitboard line_movers = type_squares[ROOK] | type_squares[QUEEN];

    // Only sliders on the king's empty-board lines can pin or screen, so most positions cost nothing here.
    st->pinned = 0;
    {
        const Square k = king_location[us];
        Bitboard sliders = side_squares[them]
            & ((diagonal_movers & bishop_empty_attacks[k]) | (line_movers & rook_empty_attacks[k]));
        while (sliders) {
            const Square s = pop_lowest(sliders);
            // The slider's own bit is cleared so it cannot count as a blocker. With our king on
            // e1, our knight on e2 and their rook on e8, one bit remains and the knight is pinned;
            // a second piece on e4 would leave nothing pinned.
            const Bitboard between = segment[k][s] & occ & ~square_bit(s);
            if (between && !more_than_one(between) && (between & side_squares[us]))
                st->pinned |= between;
        }
    }
    st->check_screens = 0;
    {
        // Same test around the enemy king with our sliders: a lone piece of ours in between can
        // uncover a check by moving away.
        const Square k = king_location[them];
        Bitboard sliders = side_squares[us]
            & ((diagonal_movers & bishop_empty_attacks[k]) | (line_movers & rook_empty_attacks[k]));
        while (sliders) {
            const Square s = pop_lowest(sliders);
            const Bitboard between = segment[k][s] & occ & ~square_bit(s);
            if (between && !more_than_one(between) && (between & side_squares[us]))
                st->check_screens |= between;
        }
    }

    st->enemy_attacks = compute_attacks(them);
    compute_attacks(us);
    // The attack map settles the common case; the checkers are looked up only when the king's
    // square is hit.
    st->checking_pieces = (st->enemy_attacks & square_bit(king_location[us])) ? compute_checkers(us) : 0;
}

void Position::place_move(Move m) {
    PlyState* prev = state;
    PlyState* st = ++state;
    // The pins, checks and attack maps are all recomputed by compute_derived_state, so only
    // the records around them are carried over.
    std::memcpy(static_cast<void*>(st), prev, offsetof(PlyState, pinned));
    // Must precede the piece edits below, which adjust these copied sums and occupancy in place.
    std::memcpy(static_cast<void*>(&st->occupied), &prev->occupied,
                offsetof(PlyState, attacks) - offsetof(PlyState, occupied));
    st->last_move = m;
    st->halfmove_clock += 1;

    const Side us = turn;
    const Side them = us ^ 1;
    const Square from = move_from(m);
    const Square to = move_to(m);
    const PieceKind moving = kind_on_square[from];
    const PieceKind victim = kind_on_square[to];

    if (m == NO_MOVE) {
        st->en_passant_square = NO_SQUARE;
    } else {
        // The victim goes first, because remove_piece empties the square and would otherwise wipe
        // out the arriving piece. In en passant the target square is empty, so victim is EMPTY
        // here.
        if (victim != EMPTY) {
            st->halfmove_clock = 0;
            remove_piece(them, victim, to);
        }
        remove_piece(us, moving, from);
        add_piece(us, move_kind(m) == KIND_PROMOTION ? move_promotion(m) : moving, to);

        if (moving == PAWN) {
            st->halfmove_clock = 0;
            // A double step from e2 (12) to e4 (28) gives e3 (20), whether or not an enemy pawn
            // can capture there.
            if (to - from == 16 || from - to == 16)
                st->en_passant_square = (from + to) / 2;
            else
                st->en_passant_square = NO_SQUARE;
            // The captured pawn stands behind the target square: white going e5 to d6 (43) removes
            // the pawn on d5 (35).
            if (move_kind(m) == KIND_EN_PASSANT)
                remove_piece(them, PAWN, us == WHITE ? to - 8 : to + 8);
        } else {
            st->en_passant_square = NO_SQUARE;
            const int back_rank = us == WHITE ? 0 : 56;
            if (moving == ROOK) {
                // Rights take two bits a side: a rook leaving h8 (63) clears 1 << 2 = 4.
                if (from == back_rank + 7)
                    st->castling &= ~(CASTLE_KING_SIDE << (2 * us));
                else if (from == back_rank)
                    st->castling &= ~(CASTLE_QUEEN_SIDE << (2 * us));
            } else if (moving == KING) {
                king_location[us] = to;
                st->castling &= ~(3 << (2 * us));
                if (move_kind(m) == KIND_CASTLING) {
                    // White's king going 4 to 6 brings the rook from 7 to 5; going 4 to 2 brings
                    // it from 0 to 3.
                    if (to == from + 2) {
                        remove_piece(us, ROOK, back_rank + 7);
                        add_piece(us, ROOK, back_rank + 5);
                    } else {
                        remove_piece(us, ROOK, back_rank);
                        add_piece(us, ROOK, back_rank + 3);
                    }
                }
            }
        }

        // A rook captured at home ends that right even though it never moved, whichever piece took
        // it.
        if (victim == ROOK) {
            const int their_back_rank = them == WHITE ? 0 : 56;
            if (to == their_back_rank + 7)
                st->castling &= ~(CASTLE_KING_SIDE << (2 * them));
            else if (to == their_back_rank)
                st->castling &= ~(CASTLE_QUEEN_SIDE << (2 * them));
        }
    }

    turn = them;
    if (them == WHITE)
        move_number += 1;
    st->key ^= zobrist_turn;
    st->pawn_king_key ^= zobrist_turn;
    // Written on every move, EMPTY included, because the copied record still holds the previous
    // ply's capture.
    st->captured = victim;
}

// Edits the board arrays directly instead of calling remove_piece and add_piece, whose work on
// sums and keys would be wasted on a record about to be dropped.
void Position::unmake_move() {
    const PlyState* st = state;
    const Move m = st->last_move;
    const Side us = turn ^ 1;
    const Side them = turn;

    if (m != NO_MOVE) {
        const Square from = move_from(m);
        const Square to = move_to(m);
        const int kind = move_kind(m);
        const PieceKind on_to = kind_on_square[to];
        // After a promotion the target holds the new piece, but a pawn must go back.
        const PieceKind back = kind == KIND_PROMOTION ? PAWN : on_to;
        const Bitboard to_bit = square_bit(to);
        const Bitboard from_bit = square_bit(from);

        type_squares[on_to] &= ~to_bit;
        side_squares[us] &= ~to_bit;
        kind_on_square[to] = EMPTY;
        type_squares[back] |= from_bit;
        side_squares[us] |= from_bit;
        kind_on_square[from] = back;

        // Comes after the target square was emptied, or the victim would be erased again. The test
        // also keeps EMPTY (6) from indexing past type_squares.
        if (st->captured != EMPTY) {
            type_squares[st->captured] |= to_bit;
            side_squares[them] |= to_bit;
            kind_on_square[to] = st->captured;
        }

        if (back == KING) {
            king_location[us] = from;
            if (kind == KIND_CASTLING) {
                const int back_rank = us == WHITE ? 0 : 56;
                const Square rook_from = to == from + 2 ? back_rank + 5 : back_rank + 3;
                const Square rook_to = to == from + 2 ? back_rank + 7 : back_rank;
                const Bitboard moved = square_bit(rook_from) | square_bit(rook_to);
                // Exactly one of the two squares holds the rook, so the xor clears one bit and
                // sets the other.
                type_squares[ROOK] ^= moved;
                side_squares[us] ^= moved;
                kind_on_square[rook_from] = EMPTY;
                kind_on_square[rook_to] = ROOK;
            }
        } else if (kind == KIND_EN_PASSANT) {
            // The record's captured field is EMPTY for en passant, so the pawn is restored from
            // the move kind.
            const Square taken = us == WHITE ? to - 8 : to + 8;
            type_squares[PAWN] |= square_bit(taken);
            side_squares[them] |= square_bit(taken);
            kind_on_square[taken] = PAWN;
        }
    }

    turn = us;
    if (us == BLACK)
        move_number -= 1;
    // Stepping back brings the earlier keys, occupancy, castling rights, clock and attack maps
    // into force without recomputing them.
    --state;
}
