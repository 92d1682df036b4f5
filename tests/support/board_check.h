/*
 * Two separate passes read a position without changing it. One sums keys, scores and material over
 * the 64 squares with the engine's own Zobrist and piece-square tables, so those tables must be
 * filled first. The other steps outwards from pieces and kings to find attacks, pins and checkers,
 * reading nothing but the piece kinds, the side bitboards and the side to move. Both return plain
 * values for a test to hold against the PlyState. Snapshots work differently: one is taken before
 * an operation and one after, and equality covers the board, the state pointers and the record's
 * contents.
 */
#pragma once

// Test-only hooks: from-scratch recomputation of the incremental record and of its derived
// part, and field-wise comparison of positions and records.

#include <cstring>
#include <string>

#include "board/move_text.h"
#include "board/movegen.h"
#include "board/position.h"

// Starts at zero because the recomputation accumulates into it by XOR and addition. The
// two-element arrays are indexed by side.
struct ScratchState {
    uint64_t key = 0;
    uint64_t pawn_king_key = 0;
    uint64_t material_signature = 0;
    PhaseScore piece_square_sum[2] = {{0, 0}, {0, 0}};
    int piece_material[2] = {0, 0};
};

// Castling rights and the en-passant square go into neither key here, so the keys cover piece
// placement and side to move alone.
inline ScratchState recompute_from_scratch(const Position& pos) {
    ScratchState s;
    for (Square sq = 0; sq < 64; ++sq) {
        const PieceKind kind = pos.kind_on_square[sq];
        if (kind == EMPTY)
            continue;
        const Side side = (pos.side_squares[WHITE] >> sq) & 1 ? WHITE : BLACK;
        s.key ^= zobrist_piece[side][kind][sq];
        if (kind == PAWN || kind == KING)
            s.pawn_king_key ^= zobrist_piece[side][kind][sq];
        // Each kind and side has a four-bit counter, so up to 15 equal pieces fit before a carry
        // would spill into the neighbouring counter. Kind 1 of side 1, for example, counts from
        // bit 12.
        s.material_signature += uint64_t{1} << (8 * kind + 4 * side);
        // The table is laid out from White's view. XOR with 56 flips the rank and keeps the file,
        // so a black piece on square 52 reads the entry for square 12.
        const PhaseScore v = piece_square_table[kind][side == WHITE ? sq : sq ^ 56];
        s.piece_square_sum[side].opening += v.opening;
        s.piece_square_sum[side].endgame += v.endgame;
        // Material is summed from the opening half of the same table entry, so it depends on the
        // square as well as on the kind. Pawns and kings stay out of it.
        if (kind != PAWN && kind != KING)
            s.piece_material[side] += v.opening;
    }
    if (pos.turn == BLACK) {
        s.key ^= zobrist_turn;
        s.pawn_king_key ^= zobrist_turn;
    }
    return s;
}

// The derived part of the record, found by walking every line square by square from the board
// alone, without the engine's attack tables, masks or segments.
struct WalkedState {
    Bitboard occupied = 0;
    // Indexed by side, then by piece kind; index 6 holds the union of the side's kinds.
    Bitboard attacks[2][7] = {};
    Bitboard enemy_attacks = 0;
    Bitboard pinned = 0;
    // Pieces of the side to move that alone block one of their own sliders from the enemy king.
    Bitboard check_screens = 0;
    Bitboard checking_pieces = 0;
};

namespace board_walk {

struct Step {
    int file;
    int rank;
};

constexpr Step diagonal_steps[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step line_steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step knight_steps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step neighbour_steps[8] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};

// File and rank are checked separately so that a step cannot wrap round the edge: one file right
// from square 7 gives file 8 and thus NO_SQUARE, not square 8.
inline Square step_from(Square s, Step d) {
    const int file = file_of(s) + d.file;
    const int rank = rank_of(s) + d.rank;
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? 8 * rank + file : NO_SQUARE;
}

inline bool is_white(const Position& pos, Square s) { return (pos.side_squares[WHITE] >> s) & 1; }

// The squares a slider on s reaches along d: every empty one and the first occupied one.
inline Bitboard reach_along(const Position& pos, Square s, Step d) {
    Bitboard reached = 0;
    for (Square t = step_from(s, d); t != NO_SQUARE; t = step_from(t, d)) {
        reached |= square_bit(t);
        if (pos.kind_on_square[t] != EMPTY)
            break;
    }
    return reached;
}

// The first and second occupied squares seen from s along d, NO_SQUARE where there is none.
inline void first_two_pieces(const Position& pos, Square s, Step d, Square& first, Square& second) {
    first = second = NO_SQUARE;
    for (Square t = step_from(s, d); t != NO_SQUARE; t = step_from(t, d)) {
        if (pos.kind_on_square[t] == EMPTY)
            continue;
        if (first == NO_SQUARE) {
            first = t;
        } else {
            second = t;
            return;
        }
    }
}

// The queen matches on both kinds of line, the bishop on diagonals and the rook on files and
// ranks.
inline bool moves_along(PieceKind kind, bool diagonal) {
    return kind == QUEEN || kind == (diagonal ? BISHOP : ROOK);
}

// From the king on k: the pieces of `own` that stand alone between k and a slider of `slider_side`
// moving along that line.
inline Bitboard lone_screens(const Position& pos, Square k, Side own, Side slider_side) {
    Bitboard found = 0;
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        for (const Step d : diagonal ? diagonal_steps : line_steps) {
            Square first, second;
            first_two_pieces(pos, k, d, first, second);
            // A missing second piece also covers a missing first one, so the colour tests below
            // never see NO_SQUARE. With a king on e1, its own piece on e2 and an enemy rook on e8,
            // e2 is found; a further piece on e5 would become the second one and end the match.
            if (second == NO_SQUARE || is_white(pos, first) != (own == WHITE)
                || is_white(pos, second) != (slider_side == WHITE))
                continue;
            if (moves_along(pos.kind_on_square[second], diagonal))
                found |= square_bit(first);
        }
    }
    return found;
}

}  // namespace board_walk

inline WalkedState walk_derived_state(const Position& pos) {
    using namespace board_walk;
    WalkedState w;
    // Filled in during the board loop. The pin and checker walks start from these squares, so both
    // sides need a king on the board.
    Square king[2] = {NO_SQUARE, NO_SQUARE};
    for (Square s = 0; s < 64; ++s) {
        const PieceKind kind = pos.kind_on_square[s];
        if (kind == EMPTY)
            continue;
        w.occupied |= square_bit(s);
        const Side side = is_white(pos, s) ? WHITE : BLACK;
        Bitboard* a = w.attacks[side];
        switch (kind) {
        case PAWN:
            for (const int file_step : {-1, 1}) {
                // Only the capture squares count, occupied or not; the pawn's forward moves attack
                // nothing.
                const Square t = step_from(s, {file_step, side == WHITE ? 1 : -1});
                if (t != NO_SQUARE)
                    a[PAWN] |= square_bit(t);
            }
            break;
        case KNIGHT:
        case KING:
            if (kind == KING)
                king[side] = s;
            // Both tables have eight entries, so the conditional yields a single array type that
            // the loop can range over.
            for (const Step d : kind == KNIGHT ? knight_steps : neighbour_steps) {
                const Square t = step_from(s, d);
                if (t != NO_SQUARE)
                    a[kind] |= square_bit(t);
            }
            break;
        default:
            // Queens are counted with the bishops and the rooks; their own entry stays empty.
            if (kind != ROOK)
                for (const Step d : diagonal_steps)
                    a[BISHOP] |= reach_along(pos, s, d);
            if (kind != BISHOP)
                for (const Step d : line_steps)
                    a[ROOK] |= reach_along(pos, s, d);
            break;
        }
    }
    // Has to follow the whole board loop, since it merges the finished per-kind sets.
    for (Side side : {WHITE, BLACK})
        for (int kind = PAWN; kind <= KING; ++kind)
            w.attacks[side][6] |= w.attacks[side][kind];

    const Side us = pos.turn;
    // Relies on the two sides being numbered 0 and 1.
    const Side them = us ^ 1;
    w.enemy_attacks = w.attacks[them][6];
    w.pinned = lone_screens(pos, king[us], us, them);
    // Here the king is the enemy's while both the screen and the slider are ours: moving such a
    // piece off the line uncovers a check.
    w.check_screens = lone_screens(pos, king[them], us, us);

    // Checkers: what reaches our king, looked at from the king outwards.
    const Square k = king[us];
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        for (const Step d : diagonal ? diagonal_steps : line_steps) {
            Square first, second;
            first_two_pieces(pos, k, d, first, second);
            // Just the nearest piece on a line can give check; a slider behind it is blocked,
            // whichever side the blocker belongs to.
            if (first != NO_SQUARE && is_white(pos, first) == (them == WHITE)
                && moves_along(pos.kind_on_square[first], diagonal))
                w.checking_pieces |= square_bit(first);
        }
    }
    // Knight steps are symmetric, so the squares a knight on the king's square would reach are
    // those from which a knight attacks it.
    for (const Step d : knight_steps) {
        const Square t = step_from(k, d);
        if (t != NO_SQUARE && pos.kind_on_square[t] == KNIGHT && is_white(pos, t) == (them == WHITE))
            w.checking_pieces |= square_bit(t);
    }
    // An enemy pawn checks from the rank above a white king, or the rank below a black one.
    for (const int file_step : {-1, 1}) {
        const Square t = step_from(k, {file_step, us == WHITE ? 1 : -1});
        if (t != NO_SQUARE && pos.kind_on_square[t] == PAWN && is_white(pos, t) == (them == WHITE))
            w.checking_pieces |= square_bit(t);
    }
    return w;
}

// Fields are compared by name, so one added to PlyState goes unnoticed until it is listed here
// too.
inline bool same_record(const PlyState& a, const PlyState& b) {
    return a.captured == b.captured && a.en_passant_square == b.en_passant_square && a.castling == b.castling
        && a.last_move == b.last_move && a.key == b.key && a.pawn_king_key == b.pawn_king_key
        && a.material_signature == b.material_signature && a.pinned == b.pinned
        && a.check_screens == b.check_screens && a.enemy_attacks == b.enemy_attacks
        && a.checking_pieces == b.checking_pieces && a.occupied == b.occupied
        && a.halfmove_clock == b.halfmove_clock
        && std::memcmp(a.piece_square_sum, b.piece_square_sum, sizeof a.piece_square_sum) == 0
        && std::memcmp(a.piece_material, b.piece_material, sizeof a.piece_material) == 0
        && std::memcmp(a.attacks, b.attacks, sizeof a.attacks) == 0;
}

// The board fields of a position (not the stack), for before/after comparisons.
struct BoardSnapshot {
    Bitboard type_squares[6];
    Bitboard side_squares[2];
    int kind_on_square[64];
    // Kept as an address, so equality also demands that the position points at the very same state
    // object again.
    const PlyState* state;
    const PlyState* root_state;
    Side turn;
    Square king_location[2];
    int move_number;
    // A copy of the contents, because the object behind the pointer may be altered in place while
    // its address stays equal.
    PlyState record;

    explicit BoardSnapshot(const Position& p) {
        std::memcpy(type_squares, p.type_squares, sizeof type_squares);
        std::memcpy(side_squares, p.side_squares, sizeof side_squares);
        std::memcpy(kind_on_square, p.kind_on_square, sizeof kind_on_square);
        state = p.state;
        root_state = p.root_state;
        turn = p.turn;
        king_location[0] = p.king_location[0];
        king_location[1] = p.king_location[1];
        move_number = p.move_number;
        record = *p.state;
    }

    bool operator==(const BoardSnapshot& o) const {
        return std::memcmp(type_squares, o.type_squares, sizeof type_squares) == 0
            && std::memcmp(side_squares, o.side_squares, sizeof side_squares) == 0
            && std::memcmp(kind_on_square, o.kind_on_square, sizeof kind_on_square) == 0 && state == o.state
            && root_state == o.root_state && turn == o.turn && king_location[0] == o.king_location[0]
            && king_location[1] == o.king_location[1] && move_number == o.move_number
            && same_record(record, o.record);
    }
};

// Finds a legal move by its text, or NO_MOVE.
inline Move find_legal_move(const Position& pos, const std::string& text) {
    // The generator writes into this buffer and returns the end of the list, so the capacity must
    // cover the longest one.
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(pos, moves);
    for (Move* m = moves; m != end; ++m)
        if (move_to_string(*m) == text)
            return *m;
    return NO_MOVE;
}
