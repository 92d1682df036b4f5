#pragma once

#include <cstdint>

#include "board/position.h"

// The evaluation's working record and the pieces `evaluate` is assembled from. Every term is
// a free function over the record so that it can be looked at on its own.

// Pawn structure depends only on pawns and kings, so it is computed once per pawn-and-king key.
struct PawnStructureEntry {
    uint64_t key;
    PhaseScore score;  // white's pawn-structure score minus black's
    Bitboard passed;   // passed pawns of both sides
};

constexpr int PAWN_STRUCTURE_CACHE_SIZE = 65536;
extern PawnStructureEntry pawn_structure_cache[PAWN_STRUCTURE_CACHE_SIZE];

struct EvalContext {
    Position* pos;
    PhaseScore score[2];
    Side us;
    Side them;
    Square our_king;
    Square their_king;
    Bitboard our_pawns;
    Bitboard their_pawns;

    // Adds the pawn structure and king shelter of `us` to score[us]; returns the passed pawns of `us`.
    Bitboard evaluate_pawns();
};

// Points the record at one side; the scores are left alone.
inline void set_eval_side(EvalContext& ctx, Side us) {
    const Position& pos = *ctx.pos;
    ctx.us = us;
    ctx.them = us ^ 1;
    ctx.our_king = pos.king_location[us];
    ctx.their_king = pos.king_location[us ^ 1];
    ctx.our_pawns = pos.type_squares[PAWN] & pos.side_squares[us];
    ctx.their_pawns = pos.type_squares[PAWN] & pos.side_squares[us ^ 1];
}

// Inlines every call inside a function on compilers that can: the terms stay separate functions
// for their tests while evaluate runs them as one body.
#if defined(__GNUC__)
#define EVAL_FLATTEN __attribute__((flatten))
#else
#define EVAL_FLATTEN
#endif

// Index 6 of an attack row: the squares attacked by all of a side's pieces.
constexpr int ALL_ATTACKS = 6;

constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101ULL;
constexpr Bitboard RANK_1_SQUARES = 0xffULL;
constexpr Bitboard RANK_8_SQUARES = 0xffULL << 56;

// The square one step toward the side's promotion rank, as a set (empty off the board).
inline Bitboard step_ahead(Side side, Bitboard b) { return side == WHITE ? b << 8 : b >> 8; }
inline Bitboard step_behind(Side side, Bitboard b) { return side == WHITE ? b >> 8 : b << 8; }
inline int relative_rank(Side side, Square s) { return side == WHITE ? rank_of(s) : 7 - rank_of(s); }
inline Square promotion_square(Side side, Square s) { return side == WHITE ? 56 + file_of(s) : file_of(s); }
inline Bitboard last_rank(Side side) { return side == WHITE ? RANK_8_SQUARES : RANK_1_SQUARES; }

// Pawn structure and king shelter.
extern const int shelter_penalty[8];
extern const int storm_penalty[8];

// Mobility by the number of reachable squares; rows of 15, unused entries 0.
extern const int knight_mobility[15];
extern const int bishop_mobility[15];
extern const int rook_mobility[15];
// By kind; the EMPTY entry is 0 so that a board lookup stays in the table.
extern const int mobility_weight_opening[7];
extern const int mobility_weight_endgame[7];

constexpr PhaseScore BISHOP_PAIR_BONUS = {40, 50};
constexpr int UNSTOPPABLE_PAWN_BONUS = 545;
constexpr int PHASE_TOTAL_MATERIAL = 6820;

// The per-side piece terms, each adding to score[us], in the order evaluate applies them.
void add_material_and_squares(EvalContext& ctx);
void add_bishop_pair(EvalContext& ctx);
void add_knight_mobility(EvalContext& ctx);
void add_line_mobility(EvalContext& ctx);
void add_diagonal_mobility(EvalContext& ctx);
void add_king_safety(EvalContext& ctx);
void add_rooks_on_open_files(EvalContext& ctx);
void add_rook_shut_in(EvalContext& ctx);
void add_deep_knights(EvalContext& ctx);
void add_trapped_bishops(EvalContext& ctx);
void add_hanging_pieces(EvalContext& ctx);
void add_piece_terms(EvalContext& ctx);

// King and pawn against king: whether the pawn side wins (the board must hold exactly one pawn).
bool kpk_pawn_side_wins(const Position& pos);
// Index of a king-pawn-king position already turned so that the pawn side is white on files a-d.
inline int kpk_index(Square strong_king, Square weak_king, Square pawn, Side to_move) {
    return (((pawn & 7) + 4 * (6 - (pawn >> 3))) << 13) | (to_move << 12) | (weak_king << 6) | strong_king;
}

// Driver steps of evaluate.
// King, bishop and rook pawn against king where the bishop cannot help: true when drawn.
bool wrong_rook_pawn_draw(const Position& pos);
// Fills score for both sides from the cache or from evaluate_pawns; returns the passed pawns.
Bitboard evaluate_pawn_structure(EvalContext& ctx);
void add_passed_pawns(EvalContext& ctx, Bitboard passed);
// Pawn structure, passed pawns and both sides' piece terms: everything before scaling and blending.
void evaluate_terms(EvalContext& ctx);
int scale_factor(const Position& pos, const PhaseScore score[2]);
int game_phase(const PlyState& st);
