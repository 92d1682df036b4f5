#pragma once

// Test-only hooks: from-scratch recomputation of the incremental record, and field-wise
// comparison of positions and records.

#include <cstring>
#include <string>

#include "board/move_text.h"
#include "board/movegen.h"
#include "board/position.h"

struct ScratchState {
    uint64_t key = 0;
    uint64_t pawn_king_key = 0;
    uint64_t material_signature = 0;
    PhaseScore piece_square_sum[2] = {{0, 0}, {0, 0}};
    int piece_material[2] = {0, 0};
};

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
        s.material_signature += uint64_t{1} << (8 * kind + 4 * side);
        const PhaseScore v = piece_square_table[kind][side == WHITE ? sq : sq ^ 56];
        s.piece_square_sum[side].opening += v.opening;
        s.piece_square_sum[side].endgame += v.endgame;
        if (kind != PAWN && kind != KING)
            s.piece_material[side] += v.opening;
    }
    if (pos.turn == BLACK) {
        s.key ^= zobrist_turn;
        s.pawn_king_key ^= zobrist_turn;
    }
    return s;
}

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
    const PlyState* state;
    const PlyState* root_state;
    Side turn;
    Square king_location[2];
    int move_number;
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
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(pos, moves);
    for (Move* m = moves; m != end; ++m)
        if (move_to_string(*m) == text)
            return *m;
    return NO_MOVE;
}
