#include "board/attacks.h"
#include "board/masks.h"
#include "eval/eval_context.h"

// By relative rank, 0 being the side's own first rank.
const int shelter_penalty[8] = {55, 0, 15, 40, 50, 55, 55, 0};
// By the relative rank of the storming pawn; entry 0 stands for a file without one.
const int storm_penalty[8] = {10, 0, 40, 20, 10, 0, 0, 0};

namespace {

constexpr int NO_SHELTER_PENALTY = 55;

// The pawn of `pawns` (not empty) nearest to `side`'s first rank.
inline Square nearest_to_home(Side side, Bitboard pawns) {
    return side == WHITE ? lowest_square(pawns) : 63 - __builtin_clzll(pawns);
}

}  // namespace

Bitboard EvalContext::evaluate_pawns() {
    PhaseScore& sc = score[us];

    // Shelter and storm on the king's file and the files beside it.
    const int kf = file_of(our_king);
    const int first_file = kf > 0 ? kf - 1 : 0;
    const int last_file = kf < 7 ? kf + 1 : 7;
    for (int f = first_file; f <= last_file; ++f) {
        const Bitboard file = FILE_A_SQUARES << f;

        const Bitboard own = our_pawns & file;
        int pen = own ? shelter_penalty[relative_rank(us, nearest_to_home(us, own))] : NO_SHELTER_PENALTY;
        if (f != kf)
            pen >>= 1;
        sc.opening -= pen;

        const Bitboard enemy = their_pawns & file;
        if (enemy) {
            const Square e = nearest_to_home(us, enemy);
            pen = storm_penalty[relative_rank(us, e)];
            // Blocked by one of ours, the storm is only half the threat.
            if (step_behind(us, square_bit(e)) & our_pawns)
                pen >>= 1;
        } else {
            pen = storm_penalty[0];
        }
        sc.opening -= pen;
    }

    if (!our_pawns)
        return 0;

    const Bitboard enemy_pawn_attacks = pos->state->attacks[them][PAWN];
    const Bitboard all_pawns = our_pawns | their_pawns;
    Bitboard passed = 0;

    // A pawn on its last rank has no square ahead; only a broken board holds one, so skip it
    // rather than look one step past the edge.
    Bitboard pawns = our_pawns & ~last_rank(us);
    while (pawns) {
        const Square s = pop_lowest(pawns);
        const int rel = relative_rank(us, s);
        const Square front = us == WHITE ? s + 8 : s - 8;
        const Bitboard adjacent = our_pawns & neighbour_files[file_of(s)];
        const Bitboard own_rank = RANK_1_SQUARES << (8 * rank_of(s));

        const bool supported = (adjacent & (own_rank | step_behind(us, own_rank))) != 0;
        const bool backward = !supported && !(our_pawns & pawn_front_flanks[them][front]) &&
                              (enemy_pawn_attacks & square_bit(front));
        const bool open = !(file_ahead[us][s] & all_pawns);
        const bool is_passed = open && !(pawn_front_flanks[us][s] & their_pawns);

        if (supported) {
            sc.opening += 5;
            // A candidate: one enemy pawn left to get past, and our king not too far behind the race.
            if (open && !is_passed && popcount(pawn_front_flanks[us][s] & their_pawns) == 1) {
                int c = rel;
                const int d_us = king_steps[s][our_king];
                const int d_them = king_steps[s][their_king];
                if (d_us > d_them)
                    c -= d_us - d_them;
                if (c > 0)
                    sc.endgame += c * c;
            }
        } else if (backward) {
            sc.opening -= open ? 16 : 8;
            sc.endgame -= 10;
        } else if (!adjacent) {
            sc.opening -= open ? 20 : 10;
            sc.endgame -= 20;
        }

        if (!is_passed)
            continue;
        passed |= square_bit(s);

        const int k = rel - 1;
        const int q = (k - 1) * k;
        sc.opening += 8 * q;
        sc.endgame += 4 * (k + q + 1);
        if (q != 0) {
            sc.endgame += 2 * q * king_steps[front][their_king];
            sc.endgame -= q * king_steps[front][our_king];
            if (!(square_bit(front) & last_rank(us))) {
                const Square front2 = us == WHITE ? front + 8 : front - 8;
                sc.endgame -= (q * king_steps[front2][our_king]) / 2;
            }
        }

        if (!(adjacent & pawn_front_flanks[them][front]))
            continue;
        if (pawn_attacks[them][front] & our_pawns) {
            sc.endgame += 8 * k;
            continue;
        }
        if (pawn_attacks[them][s] & our_pawns) {
            sc.endgame += 5 * k;
            continue;
        }
        // Squares from which a pawn of ours could come to guard this one.
        Bitboard support = pawn_attacks[them][s];
        if (support & (their_pawns | enemy_pawn_attacks))
            continue;
        if (k == 3) {
            const Square behind = us == WHITE ? s - 8 : s + 8;
            support |= pawn_attacks[them][behind];
        }
        while (support) {
            const Square t = pop_lowest(support);
            if (step_behind(us, square_bit(t)) & our_pawns)
                sc.endgame += 2 * k;
        }
    }
    return passed;
}
