#pragma once

#include <cstdint>

// Shared vocabulary of the engine: squares, sides, piece kinds, moves, scores.

using Bitboard = uint64_t;
using Square = int;
using Side = int;
using PieceKind = int;
using Move = uint16_t;

enum : int { WHITE = 0, BLACK = 1 };
enum : int { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5, EMPTY = 6 };

constexpr Square NO_SQUARE = 64;

enum MoveKind : int {
    KIND_NORMAL = 0,
    KIND_EN_PASSANT = 1,
    KIND_PROMOTION = 2,
    KIND_CASTLING = 3,
};

constexpr Move NO_MOVE = 0;

struct PhaseScore {
    int opening;
    int endgame;
};

constexpr int MATE_SCORE = 32000;
constexpr int MATE_BOUND = 31872;
constexpr int INFINITE_SCORE = 32767;

// Room for any position of at most 16 pieces a side with one king: 15 pieces of at most 27
// moves (a queen; a pawn's promotions make at most 12) and 8 king moves (a king that may still
// castle stands on its first rank, where it has 5 steps).
constexpr int MOVE_LIST_CAPACITY = 15 * 27 + 8;
constexpr int STATE_STACK_CAPACITY = 1024;
constexpr int PLY_LIMIT = 128;

constexpr int CASTLE_KING_SIDE = 1;
constexpr int CASTLE_QUEEN_SIDE = 2;

inline constexpr Square move_from(Move m) { return m & 63; }
inline constexpr Square move_to(Move m) { return (m >> 6) & 63; }
inline constexpr int move_kind(Move m) { return m >> 14; }
// The piece a promotion makes: knight to queen.
inline constexpr PieceKind move_promotion(Move m) { return ((m >> 12) & 3) + 1; }

inline constexpr Move make_move_word(Square from, Square to, int kind = KIND_NORMAL, PieceKind promotion = KNIGHT) {
    return static_cast<Move>(from | (to << 6) | ((promotion - 1) << 12) | (kind << 14));
}

inline constexpr Bitboard square_bit(Square s) { return Bitboard{1} << s; }
inline constexpr int rank_of(Square s) { return s >> 3; }
inline constexpr int file_of(Square s) { return s & 7; }

inline int lowest_square(Bitboard b) { return __builtin_ctzll(b); }
inline int popcount(Bitboard b) {
#if defined(__POPCNT__)
    return __builtin_popcountll(b);
#else
    // Without the instruction the builtin is a library call; this inline form is faster.
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}
inline bool more_than_one(Bitboard b) { return (b & (b - 1)) != 0; }

// Takes the lowest set square out of the set and returns it.
inline int pop_lowest(Bitboard& b) {
    int s = lowest_square(b);
    b &= b - 1;
    return s;
}
