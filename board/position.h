#pragma once

#include <string>

#include "board/types.h"
#include "board/zobrist.h"
#include "eval/piece_square.h"

// One record per ply: everything that changes from move to move and is costly to recompute.
struct PlyState {
    int captured;
    int en_passant_square;
    int castling;
    Move last_move;
    uint64_t key;
    uint64_t pawn_king_key;
    uint64_t material_signature;
    Bitboard pinned;
    Bitboard check_screens;
    Bitboard enemy_attacks;
    Bitboard checking_pieces;
    Bitboard occupied;
    int halfmove_clock;
    PhaseScore piece_square_sum[2];
    int piece_material[2];
    // [side][kind of attacker], entry 6 for all pieces together; queens count under BISHOP and ROOK.
    Bitboard attacks[2][7];
};

class Position {
public:
    Bitboard type_squares[6];
    Bitboard side_squares[2];
    int kind_on_square[64];
    PlyState states[STATE_STACK_CAPACITY];
    PlyState* state;
    PlyState* root_state;
    Side turn;
    Square king_location[2];
    int move_number;

    Position();
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    void clear();
    void add_piece(Side side, PieceKind kind, Square square);
    void remove_piece(Side side, PieceKind kind, Square square);
    Bitboard compute_attacks(Side side);
    Bitboard compute_checkers(Side side) const;
    void compute_derived_state();
    uint64_t probe_key() const;

    // make_move is place_move followed by compute_derived_state; the search splits the two to
    // start fetching the new position's hash entry while the attack maps are computed.
    void make_move(Move m) {
        place_move(m);
        compute_derived_state();
    }
    void place_move(Move m);
    void unmake_move();

    bool is_draw() const;

    void load_fen(const std::string& text);
    std::string to_fen() const;
};

// 0: no check, 1: direct check, 2: discovered check. Read before the move is made.
int gives_check(const Position& pos, Move m);

inline void Position::add_piece(Side side, PieceKind kind, Square square) {
    const Bitboard bit = square_bit(square);
    PlyState* st = state;
    type_squares[kind] |= bit;
    side_squares[side] |= bit;
    kind_on_square[square] = kind;
    st->occupied |= bit;
    const PhaseScore& v = piece_square_table[kind][side == WHITE ? square : square ^ 56];
    st->piece_square_sum[side].opening += v.opening;
    st->piece_square_sum[side].endgame += v.endgame;
    if (kind >= KNIGHT && kind <= QUEEN)
        st->piece_material[side] += v.opening;
    else
        st->pawn_king_key ^= zobrist_piece[side][kind][square];
    st->key ^= zobrist_piece[side][kind][square];
    st->material_signature += uint64_t{1} << (8 * kind + 4 * side);
}

inline void Position::remove_piece(Side side, PieceKind kind, Square square) {
    const Bitboard bit = square_bit(square);
    PlyState* st = state;
    type_squares[kind] &= ~bit;
    side_squares[side] &= ~bit;
    kind_on_square[square] = EMPTY;
    st->occupied &= ~bit;
    const PhaseScore& v = piece_square_table[kind][side == WHITE ? square : square ^ 56];
    st->piece_square_sum[side].opening -= v.opening;
    st->piece_square_sum[side].endgame -= v.endgame;
    if (kind >= KNIGHT && kind <= QUEEN)
        st->piece_material[side] -= v.opening;
    else
        st->pawn_king_key ^= zobrist_piece[side][kind][square];
    st->key ^= zobrist_piece[side][kind][square];
    st->material_signature -= uint64_t{1} << (8 * kind + 4 * side);
}

inline uint64_t Position::probe_key() const {
    uint64_t k = state->key ^ zobrist_castling[state->castling];
    if (state->en_passant_square != NO_SQUARE)
        k ^= zobrist_en_passant[state->en_passant_square];
    return k;
}
