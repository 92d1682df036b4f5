/*
 * Scores the material, mobility, king safety and piece placement of the side ctx.us, in separate
 * opening and endgame totals. add_piece_terms runs the terms in turn; they read the position, the
 * attack sets in its current state, and the pawns and king squares in the context, so all of these
 * must be filled in beforehand. No term reads the score, so none depends on another having run.
 * The loops pop the lowest square of a bitboard until it is empty, so a side without the piece in
 * question gets nothing from them.
 */
#include "board/attacks.h"
#include "board/masks.h"
#include "eval/eval_context.h"
#include "eval/piece_square.h"

// Indexed by the number of squares reached. A knight reaches at most 8 and a bishop at most 13, so
// the zeros after those entries only pad the tables to 15.
const int knight_mobility[15] = {-3, -2, -1, 0, 1, 2, 3, 4, 4, 0, 0, 0, 0, 0, 0};
const int bishop_mobility[15] = {-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 5, 6, 6, 7, 0};
const int rook_mobility[15] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 6, 7, 7};
// Indexed by piece kind. A queen is scored in both the line and the diagonal pass, so her weights
// apply twice.
const int mobility_weight_opening[7] = {0, 4, 5, 2, 1, 0, 0};
const int mobility_weight_endgame[7] = {0, 4, 5, 4, 2, 0, 0};

namespace {

// Square sets seen from each side, indexed by side.
constexpr Bitboard FIRST_RANK[2] = {RANK_1_SQUARES, RANK_8_SQUARES};
constexpr Bitboard OWN_HALF[2] = {0x00000000ffffffffULL, 0xffffffff00000000ULL};
constexpr Bitboard DEEP_RANKS[2] = {0xffff000000000000ULL, 0x000000000000ffffULL};
// a6, h6, a7, h7 for white; a3, h3, a2, h2 for black.
constexpr Bitboard BISHOP_TRAP_SQUARES[2] = {0x0081810000000000ULL, 0x0000000000818100ULL};
constexpr Square KING_CASTLING_SQUARE[2] = {4, 60};

// A square held by one of our own pieces still counts as mobility; one held by our king or a pawn
// of ours, or attacked by an enemy pawn, does not.
inline Bitboard mobility_area(const EvalContext& ctx) {
    return ~(square_bit(ctx.our_king) | ctx.our_pawns | ctx.pos->state->attacks[ctx.them][PAWN]);
}

inline Bitboard pieces_of(const Position& pos, Side side, PieceKind kind) {
    return pos.type_squares[kind] & pos.side_squares[side];
}

}  // namespace

// The sum is already held in the state, so the board need not be scanned here.
void add_material_and_squares(EvalContext& ctx) {
    const PhaseScore& sum = ctx.pos->state->piece_square_sum[ctx.us];
    ctx.score[ctx.us].opening += sum.opening;
    ctx.score[ctx.us].endgame += sum.endgame;
}

void add_bishop_pair(EvalContext& ctx) {
    if (more_than_one(pieces_of(*ctx.pos, ctx.us, BISHOP))) {
        ctx.score[ctx.us].opening += BISHOP_PAIR_BONUS.opening;
        ctx.score[ctx.us].endgame += BISHOP_PAIR_BONUS.endgame;
    }
}

void add_knight_mobility(EvalContext& ctx) {
    const Bitboard area = mobility_area(ctx);
    int total = 0;
    // With 8 squares in the area a knight earns 4 * 4 = 16; with none it loses 4 * 3 = 12.
    for (Bitboard b = pieces_of(*ctx.pos, ctx.us, KNIGHT); b;)
        total += 4 * knight_mobility[popcount(knight_attacks[pop_lowest(b)] & area)];
    ctx.score[ctx.us].opening += total;
    ctx.score[ctx.us].endgame += total;
}

// Rooks and queens share one occupancy, so a queen looks through our rooks too. A rook reaching 10
// squares of the area has t = 5, worth 5 * 2 = 10 in the opening and 5 * 4 = 20 in the endgame.
void add_line_mobility(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const Bitboard area = mobility_area(ctx);
    const Bitboard rooks = pieces_of(pos, ctx.us, ROOK);
    // A rook sees through its own rooks, not through its own queen.
    const Bitboard occupancy = pos.state->occupied & ~rooks;
    PhaseScore& sc = ctx.score[ctx.us];
    for (Bitboard b = rooks | pieces_of(pos, ctx.us, QUEEN); b;) {
        const Square s = pop_lowest(b);
        const int t = rook_mobility[popcount(rook_attacks(s, occupancy) & area)];
        const PieceKind kind = pos.kind_on_square[s];
        sc.opening += t * mobility_weight_opening[kind];
        sc.endgame += t * mobility_weight_endgame[kind];
    }
}

void add_diagonal_mobility(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const Bitboard area = mobility_area(ctx);
    const Bitboard bishops = pieces_of(pos, ctx.us, BISHOP);
    // Bishops are lifted out and queens stay, so a bishop is blocked by its own queen but not by
    // another bishop.
    const Bitboard occupancy = pos.state->occupied & ~bishops;
    PhaseScore& sc = ctx.score[ctx.us];
    for (Bitboard b = bishops | pieces_of(pos, ctx.us, QUEEN); b;) {
        const Square s = pop_lowest(b);
        const int t = bishop_mobility[popcount(bishop_attacks(s, occupancy) & area)];
        const PieceKind kind = pos.kind_on_square[s];
        sc.opening += t * mobility_weight_opening[kind];
        sc.endgame += t * mobility_weight_endgame[kind];
    }
}

// The penalty is a product: weight grows with the attackers on target squares near the king; count
// grows with them too, less one for each defended target, plus the king's distance from home. One
// rook hitting one undefended square, with the king one step from home, costs 4 * (1 + 1) = 8; if
// the square is defended, 4 * (0 + 1) = 4. Without an attacked target weight stays 0, and so does
// the penalty.
void add_king_safety(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const PlyState& st = *pos.state;
    const Bitboard* our_attacks = st.attacks[ctx.us];
    const Bitboard* their_attacks = st.attacks[ctx.them];
    const Square king = ctx.our_king;
    const Bitboard guard = ~(ctx.their_pawns | our_attacks[PAWN]);
    // Our queen and king do not count as defenders. Pawns need no mention, as guard already
    // removes the squares they attack.
    const Bitboard defended = our_attacks[KNIGHT] | our_attacks[BISHOP] | our_attacks[ROOK];
    const Bitboard all_pawns = pos.type_squares[PAWN];
    const Bitboard their_queens = pieces_of(pos, ctx.them, QUEEN);
    int count = 0;
    int weight = 0;

    const Bitboard their_knights = pieces_of(pos, ctx.them, KNIGHT);
    // For knights the targets also include the squares a knight's jump from the king, from which
    // they would give check.
    for (Bitboard b = (king_attacks[king] | knight_attacks[king]) & guard & their_attacks[KNIGHT]; b;) {
        const Square s = pop_lowest(b);
        const int n = popcount(their_knights & knight_attacks[s]);
        weight += 3 * n;
        count += n - static_cast<int>((defended >> s) & 1);
    }

    const Bitboard their_lines = pieces_of(pos, ctx.them, ROOK) | their_queens;
    const Bitboard line_targets = king_attacks[king] & guard & their_attacks[ROOK];
    if (line_targets) {
        // Their rooks and queens see through one another.
        const Bitboard occupancy = st.occupied & ~their_lines;
        for (Bitboard b = line_targets; b;) {
            const Square s = pop_lowest(b);
            const int n = popcount(rook_attacks(s, occupancy) & their_lines);
            weight += 4 * n;
            count += n - static_cast<int>((defended >> s) & 1);
        }
    } else {
        // With no target attacked along lines, a rook or queen aligned with the king still raises
        // count if at most one pawn of either side stands between them. It adds no weight, so it
        // matters only when some other attacker does.
        for (Bitboard b = their_lines & rook_empty_attacks[king]; b;)
            if (!more_than_one(segment[king][pop_lowest(b)] & all_pawns))
                ++count;
    }

    const Bitboard their_diagonals = pieces_of(pos, ctx.them, BISHOP) | their_queens;
    const Bitboard diagonal_targets = king_attacks[king] & guard & their_attacks[BISHOP];
    if (diagonal_targets) {
        const Bitboard occupancy = st.occupied & ~their_diagonals;
        for (Bitboard b = diagonal_targets; b;) {
            const Square s = pop_lowest(b);
            const int n = popcount(bishop_attacks(s, occupancy) & their_diagonals);
            weight += 3 * n;
            count += n - static_cast<int>((defended >> s) & 1);
        }
    } else {
        for (Bitboard b = their_diagonals & bishop_empty_attacks[king]; b;)
            if (!more_than_one(segment[king][pop_lowest(b)] & all_pawns))
                ++count;
    }

    count += home_square_distance[ctx.us][king];
    ctx.score[ctx.us].opening -= count * weight;
}

void add_rooks_on_open_files(EvalContext& ctx) {
    PhaseScore& sc = ctx.score[ctx.us];
    for (Bitboard b = pieces_of(*ctx.pos, ctx.us, ROOK); b;) {
        // Only pawns ahead of the rook matter, so a pawn of ours behind it does not cost the
        // bonus.
        const Bitboard ahead = file_ahead[ctx.us][pop_lowest(b)];
        if (ahead & ctx.our_pawns)
            continue;
        if (ahead & ctx.their_pawns) {
            sc.opening += 8;
            sc.endgame += 4;
        } else {
            sc.opening += 12;
            sc.endgame += 6;
        }
    }
}

void add_rook_shut_in(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const Side us = ctx.us;
    const Square castling_square = KING_CASTLING_SQUARE[us];
    for (Bitboard b = pieces_of(pos, us, ROOK) & FIRST_RANK[us]; b;) {
        const Square rook = pop_lowest(b);
        // The king must stand between the rook and the king's starting square, as with king g1 and
        // rook h1.
        if (!(segment[rook][castling_square] & square_bit(ctx.our_king)))
            continue;
        int p = (file_ahead[us][rook] & OWN_HALF[us] & ctx.our_pawns) ? 40 : 20;
        // While the king may still castle the rook will get out.
        if (pos.state->castling & (3 << (2 * us)))
            p >>= 1;
        ctx.score[us].opening -= p;
        // At most one rook is charged, even if both would qualify.
        return;
    }
}

void add_deep_knights(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const Bitboard* their_attacks = pos.state->attacks[ctx.them];
    const Bitboard our_pawn_attacks = pos.state->attacks[ctx.us][PAWN];
    PhaseScore& sc = ctx.score[ctx.us];
    for (Bitboard b = pieces_of(pos, ctx.us, KNIGHT) & DEEP_RANKS[ctx.us]; b;) {
        const Bitboard m = knight_attacks[pop_lowest(b)] & ~their_attacks[PAWN];
        // Holds when every square in m is attacked by the enemy and not guarded by our pawns. An
        // empty m meets this test and the next, so a knight with no square left takes both
        // penalties.
        if (!(m & ~(their_attacks[ALL_ATTACKS] & ~our_pawn_attacks)))
            sc.opening -= 80;
        if (!(m & ~(their_attacks[KING] & ~our_pawn_attacks)))
            sc.endgame -= 100;
    }
}

// For a white bishop on a7, the squares a black pawn would attack from there give b6, which is
// where the blocking pawn must stand. The endgame penalty is added when the black king also covers
// b8, the other way out.
void add_trapped_bishops(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const Bitboard* their_attacks = pos.state->attacks[ctx.them];
    PhaseScore& sc = ctx.score[ctx.us];
    for (Bitboard b = pieces_of(pos, ctx.us, BISHOP) & BISHOP_TRAP_SQUARES[ctx.us]; b;) {
        const Square s = pop_lowest(b);
        // A defended enemy pawn blocks the way out.
        if (!(pawn_attacks[ctx.them][s] & ctx.their_pawns & their_attacks[ALL_ATTACKS]))
            continue;
        sc.opening -= 80;
        if (pawn_attacks[ctx.us][s] & their_attacks[KING])
            sc.endgame -= 100;
    }
}

void add_hanging_pieces(EvalContext& ctx) {
    const Position& pos = *ctx.pos;
    const Bitboard* our_attacks = pos.state->attacks[ctx.us];
    const Bitboard* their_attacks = pos.state->attacks[ctx.them];
    const Bitboard ours = pos.side_squares[ctx.us];
    // A piece hangs when attacked, unless a pawn of ours guards it and no enemy pawn attacks it; a
    // guard by another piece is not enough. A pawn hangs only when nothing of ours guards it.
    const Bitboard hanging = (((ours & ~ctx.our_pawns) & (~our_attacks[PAWN] | their_attacks[PAWN])) |
                              (ctx.our_pawns & ~our_attacks[ALL_ATTACKS])) &
                             their_attacks[ALL_ATTACKS];
    PhaseScore& sc = ctx.score[ctx.us];
    for (Bitboard b = hanging; b;) {
        const PhaseScore& v = piece_value[pos.kind_on_square[pop_lowest(b)]];
        // Integer division: a hanging knight costs 4 + 330 / 32 = 14 here and 8 + 10 = 18 in the
        // endgame.
        sc.opening -= 4 + v.opening / 32;
        sc.endgame -= 8 + v.endgame / 32;
    }
}

EVAL_FLATTEN void add_piece_terms(EvalContext& ctx) {
    add_material_and_squares(ctx);
    add_bishop_pair(ctx);
    add_knight_mobility(ctx);
    add_line_mobility(ctx);
    add_diagonal_mobility(ctx);
    add_king_safety(ctx);
    add_rooks_on_open_files(ctx);
    add_rook_shut_in(ctx);
    add_deep_knights(ctx);
    add_trapped_bishops(ctx);
    add_hanging_pieces(ctx);
}
