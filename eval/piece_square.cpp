/*
 * Builds two tables indexed by square: material plus a placement bonus for each kind of piece, and
 * the king's distance from its home squares. The bonuses are computed from short rank and file
 * profiles, with rank 0 as the side's own first rank. Both init functions must run before the
 * tables are read, since until then they hold only zeros.
 */
#include "eval/piece_square.h"

#include "board/masks.h"

const PhaseScore piece_value[7] = {
    {80, 100}, {330, 330}, {330, 330}, {545, 545}, {1000, 1000}, {20000, 20000}, {0, 0},
};

PhaseScore piece_square_table[6][64];
int home_square_distance[2][64];

const int pst_centre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
const int pst_knight_rank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
const int pst_king_file[8] = {3, 4, 2, 0, 0, 2, 4, 3};
const int pst_king_rank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

namespace {

// A knight on e4 has r = 3 and f = 4, so centre is 0 + 1; its endgame bonus is 5 and its opening
// bonus 5 + 5 * 1 = 10.
PhaseScore square_bonus(PieceKind kind, int r, int f) {
    const int centre = pst_centre[r] + pst_centre[f];
    const Square s = 8 * r + f;
    switch (kind) {
    case PAWN: {
        int op = 3 * pst_centre[f];
        if (s == 19 || s == 20 || s == 35 || s == 36)
            op += 10;
        if (s == 27 || s == 28)
            op += 20;
        return {op, 0};
    }
    case KNIGHT: {
        const int eg = 5 * centre;
        return {eg + 5 * pst_knight_rank[r], eg};
    }
    case BISHOP: {
        int op = 2 * centre;
        if (r == f || r + f == 7)
            op += 4;
        if (r == 0)
            op -= 10;
        return {op, 3 * centre};
    }
    case ROOK:
        return {3 * pst_centre[f] + (r == 6 ? 8 : 0), r == 6 ? 8 : 0};
    case QUEEN:
        return {r == 0 ? -5 : 0, 4 * centre};
    default:
        return {10 * (pst_king_rank[r] + pst_king_file[f]), 12 * centre};
    }
}

}  // namespace

void init_piece_square_table() {
    for (PieceKind kind = PAWN; kind <= KING; ++kind) {
        for (Square s = 0; s < 64; ++s) {
            PhaseScore score = square_bonus(kind, s >> 3, s & 7);
            // The king's worth never enters the sums: only its square bonus does.
            if (kind != KING) {
                score.opening += piece_value[kind].opening;
                score.endgame += piece_value[kind].endgame;
            }
            piece_square_table[kind][s] = score;
        }
    }
}

// Keeps the smaller number of steps, to b1 or e1 for white and to b8 or e8 for black, so
// king_steps must be filled first.
void init_home_square_distance() {
    for (Square s = 0; s < 64; ++s) {
        const int b1 = king_steps[s][1], e1 = king_steps[s][4];
        home_square_distance[WHITE][s] = b1 < e1 ? b1 : e1;
    }
    for (Square s = 0; s < 64; ++s) {
        const int b8 = king_steps[s][57], e8 = king_steps[s][60];
        home_square_distance[BLACK][s] = b8 < e8 ? b8 : e8;
    }
}
