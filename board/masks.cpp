/*
 * Builds the masks of squares in front of a square and the king distances, and runs the start-up
 * of all board tables. The front masks are cut from ranks_ahead by file or by king_attacks, so the
 * attack tables must exist first.
 */
#include "board/masks.h"

#include "board/attacks.h"
#include "board/zobrist.h"

Bitboard neighbour_files[8];
Bitboard ranks_ahead[2][8];
Bitboard file_ahead[2][64];
Bitboard pawn_front_flanks[2][64];
Bitboard king_front_zone[2][64];
int king_steps[64][64];

bool board_tables_ready = false;

namespace {

constexpr Bitboard FILE_A = 0x0101010101010101ULL;

int absolute(int x) {
    return x < 0 ? -x : x;
}

}  // namespace

void init_front_masks() {
    // The edge files have one neighbour, so the a-file's entry holds just the b-file.
    for (int f = 0; f < 8; ++f)
        neighbour_files[f] = (f > 0 ? FILE_A << (f - 1) : 0) | (f < 7 ? FILE_A << (f + 1) : 0);
    for (int r = 0; r < 8; ++r) {
        // Whole ranks above (white) or below (black); shifting by 64 is undefined, hence the ends.
        ranks_ahead[WHITE][r] = r < 7 ? ~Bitboard{0} << (8 * (r + 1)) : 0;
        // For r = 1 the shift is 56, which leaves the lowest rank alone.
        ranks_ahead[BLACK][r] = r > 0 ? ~Bitboard{0} >> (8 * (8 - r)) : 0;
    }
    for (Side side = WHITE; side <= BLACK; ++side) {
        for (Square s = 0; s < 64; ++s) {
            const Bitboard ahead = ranks_ahead[side][rank_of(s)];
            file_ahead[side][s] = ahead & (FILE_A << file_of(s));
            pawn_front_flanks[side][s] = ahead & neighbour_files[file_of(s)];
            king_front_zone[side][s] = ahead & king_attacks[s];
        }
    }
}

void init_king_steps() {
    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            const int files = absolute(file_of(a) - file_of(b));
            const int ranks = absolute(rank_of(a) - rank_of(b));
            // A king covers a file and a rank in one diagonal step, so the larger difference
            // counts: a1 to c8 is 7.
            king_steps[a][b] = files > ranks ? files : ranks;
        }
    }
}

void init_board_tables() {
    // Later calls return at once. The flag is a plain bool, so the first call should finish before
    // other threads use the tables.
    if (board_tables_ready)
        return;
    init_zobrist_keys();
    init_magic_tables();
    init_attack_tables();
    init_segments_and_rays();
    init_front_masks();
    init_king_steps();
    board_tables_ready = true;
}
