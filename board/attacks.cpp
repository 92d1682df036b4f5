/*
 * Builds the tables that turn a square and an occupancy into a set of attacked squares. Slider
 * attacks use magic multiplication: the occupancy is cut down by a mask, multiplied and shifted to
 * an index into the square's slice of one shared array. init_magic_tables fills those slices by
 * walking the lines square by square. init_attack_tables adds knight, king and pawn sets and
 * copies the empty-board slider sets out of the slices, so it has to run second.
 * init_segments_and_rays depends on neither. Squares are numbered 8 * rank + file, from a1 = 0 to
 * h8 = 63.
 */
#include "board/attacks.h"

#include <array>

Bitboard knight_attacks[64];
Bitboard king_attacks[64];
// The first index is the side of the attacking pawn. Captures alone are held here, not pushes.
Bitboard pawn_attacks[2][64];

// Masks, multipliers and shifts come from tools/find_magics.cpp (a1, d4, a8 and b8 are fixed).
// The a8 and b8 rook multipliers fold occupancies with equal attacks, one index bit fewer than
// their masks; no such multiplier turned up for c8 or h8, which keep the full index.

const Bitboard rook_mask[64] = {
    0x000101010101017EULL, 0x000202020202027CULL, 0x000404040404047AULL, 0x0008080808080876ULL,
    0x001010101010106EULL, 0x002020202020205EULL, 0x004040404040403EULL, 0x008080808080807EULL,
    0x0001010101017E00ULL, 0x0002020202027C00ULL, 0x0004040404047A00ULL, 0x0008080808087600ULL,
    0x0010101010106E00ULL, 0x0020202020205E00ULL, 0x0040404040403E00ULL, 0x0080808080807E00ULL,
    0x00010101017E0100ULL, 0x00020202027C0200ULL, 0x00040404047A0400ULL, 0x0008080808760800ULL,
    0x00101010106E1000ULL, 0x00202020205E2000ULL, 0x00404040403E4000ULL, 0x00808080807E8000ULL,
    0x000101017E010100ULL, 0x000202027C020200ULL, 0x000404047A040400ULL, 0x0008080876080800ULL,
    0x001010106E101000ULL, 0x002020205E202000ULL, 0x004040403E404000ULL, 0x008080807E808000ULL,
    0x0001017E01010100ULL, 0x0002027C02020200ULL, 0x0004047A04040400ULL, 0x0008087608080800ULL,
    0x0010106E10101000ULL, 0x0020205E20202000ULL, 0x0040403E40404000ULL, 0x0080807E80808000ULL,
    0x00017E0101010100ULL, 0x00027C0202020200ULL, 0x00047A0404040400ULL, 0x0008760808080800ULL,
    0x00106E1010101000ULL, 0x00205E2020202000ULL, 0x00403E4040404000ULL, 0x00807E8080808000ULL,
    0x007E010101010100ULL, 0x007C020202020200ULL, 0x007A040404040400ULL, 0x0076080808080800ULL,
    0x006E101010101000ULL, 0x005E202020202000ULL, 0x003E404040404000ULL, 0x007E808080808000ULL,
    0x7E01010101010100ULL, 0x7C02020202020200ULL, 0x7A04040404040400ULL, 0x7608080808080800ULL,
    0x6E10101010101000ULL, 0x5E20202020202000ULL, 0x3E40404040404000ULL, 0x7E80808080808000ULL,
};

// The last square of each diagonal is left out, because a piece there cannot shorten the attack.
// From a1 this leaves b2 to g7, six squares, which is why the matching shift is 64 - 6 = 58.
const Bitboard bishop_mask[64] = {
    0x0040201008040200ULL, 0x0000402010080400ULL, 0x0000004020100A00ULL, 0x0000000040221400ULL,
    0x0000000002442800ULL, 0x0000000204085000ULL, 0x0000020408102000ULL, 0x0002040810204000ULL,
    0x0020100804020000ULL, 0x0040201008040000ULL, 0x00004020100A0000ULL, 0x0000004022140000ULL,
    0x0000000244280000ULL, 0x0000020408500000ULL, 0x0002040810200000ULL, 0x0004081020400000ULL,
    0x0010080402000200ULL, 0x0020100804000400ULL, 0x004020100A000A00ULL, 0x0000402214001400ULL,
    0x0000024428002800ULL, 0x0002040850005000ULL, 0x0004081020002000ULL, 0x0008102040004000ULL,
    0x0008040200020400ULL, 0x0010080400040800ULL, 0x0020100A000A1000ULL, 0x0040221400142200ULL,
    0x0002442800284400ULL, 0x0004085000500800ULL, 0x0008102000201000ULL, 0x0010204000402000ULL,
    0x0004020002040800ULL, 0x0008040004081000ULL, 0x00100A000A102000ULL, 0x0022140014224000ULL,
    0x0044280028440200ULL, 0x0008500050080400ULL, 0x0010200020100800ULL, 0x0020400040201000ULL,
    0x0002000204081000ULL, 0x0004000408102000ULL, 0x000A000A10204000ULL, 0x0014001422400000ULL,
    0x0028002844020000ULL, 0x0050005008040200ULL, 0x0020002010080400ULL, 0x0040004020100800ULL,
    0x0000020408102000ULL, 0x0000040810204000ULL, 0x00000A1020400000ULL, 0x0000142240000000ULL,
    0x0000284402000000ULL, 0x0000500804020000ULL, 0x0000201008040200ULL, 0x0000402010080400ULL,
    0x0002040810204000ULL, 0x0004081020400000ULL, 0x000A102040000000ULL, 0x0014224000000000ULL,
    0x0028440200000000ULL, 0x0050080402000000ULL, 0x0020100804020000ULL, 0x0040201008040200ULL,
};

// A multiplier is valid only together with the mask and shift of the same square. Changing one of
// the three alone can send occupancies with different attacks to the same slot, and fill_slice
// does not test for that.
const uint64_t rook_magic[64] = {
    0x0080001020400080ULL, 0x0840001004200040ULL, 0x1280200280081000ULL, 0x0100041002082100ULL,
    0x0600300A00182024ULL, 0x0100010002040008ULL, 0x92800A0002800100ULL, 0x0200060110224084ULL,
    0x00208000A9844002ULL, 0x0250400020005000ULL, 0x0821004010200100ULL, 0x4020808010000800ULL,
    0xC101000801000411ULL, 0x2020808002000400ULL, 0x1602000200040801ULL, 0x0401000221448300ULL,
    0x0160008080004000ULL, 0x0040828040002000ULL, 0x4101010040200010ULL, 0x000A9200202A0140ULL,
    0x1004808004000800ULL, 0x1002880104403020ULL, 0x4010040002081001ULL, 0x0505020020810044ULL,
    0x0420C00480022180ULL, 0x0010004840002012ULL, 0x0000100080200080ULL, 0x0000080080100080ULL,
    0x8000040080800800ULL, 0x2002006200042811ULL, 0x0050020080800100ULL, 0x0020485200040283ULL,
    0x0006400290800020ULL, 0x0800804000802008ULL, 0x0000100080802001ULL, 0x0020100084800802ULL,
    0x0008001109000500ULL, 0x0000800200800400ULL, 0x4000081004000201ULL, 0x0000800040800100ULL,
    0x0000400080008020ULL, 0x0010200050004000ULL, 0x0081004020010010ULL, 0x8408002010010100ULL,
    0x1040080100110004ULL, 0x5002000408020010ULL, 0x2010081001040002ULL, 0x08004100408A000CULL,
    0x0028801840002080ULL, 0x0108C00104708100ULL, 0x0010881000200080ULL, 0x0010211042000A00ULL,
    0x2000040008008080ULL, 0x0104800200040080ULL, 0x4001280122101400ULL, 0x0000408401044600ULL,
    0x00FFFCDDFCED714AULL, 0x007FFCDDFCED714AULL, 0x4404201008804202ULL, 0x0241001000042009ULL,
    0x0402000804201002ULL, 0x0022004824100122ULL, 0x000408120100B004ULL, 0x0A48002041088402ULL,
};

const uint64_t bishop_magic[64] = {
    0x0002020202020200ULL, 0x9120020081210800ULL, 0x0012082041000020ULL, 0x6304104602000008ULL,
    0x000414E000826402ULL, 0x0192021004008102ULL, 0x6C040208020A4301ULL, 0x1082108814100420ULL,
    0x8A8804A908081480ULL, 0x000098A9440C1040ULL, 0x29104800A4208004ULL, 0x0000040400900000ULL,
    0x0508620210040040ULL, 0x0180020210040400ULL, 0x0806C29090101200ULL, 0x8001010188019840ULL,
    0x1490080404104400ULL, 0x8008002022140040ULL, 0x0408004082001220ULL, 0x0108040402400808ULL,
    0x0912100401040800ULL, 0x0109000200510414ULL, 0x8200400082109000ULL, 0x000101108058020AULL,
    0x4410040009210405ULL, 0x082C200410810900ULL, 0x4400480101020405ULL, 0x0000404004010200ULL,
    0x1201020044008400ULL, 0x000401000890108DULL, 0x4008010400940150ULL, 0x1080464000840410ULL,
    0x0084022102082021ULL, 0x0005010880715000ULL, 0x0000840100100842ULL, 0x9004400820120200ULL,
    0x8040004100101100ULL, 0x4A0100D201470301ULL, 0x2A02045100084800ULL, 0x001A008100020070ULL,
    0x00009A4840842020ULL, 0x40108A10100102A1ULL, 0x801180280109A800ULL, 0x800000A21800C400ULL,
    0x1480481100420C02ULL, 0x0040310441005080ULL, 0x0010490802882501ULL, 0x001000C200820441ULL,
    0x20008A0820043008ULL, 0x8010404208600440ULL, 0x3001610048120120ULL, 0x0010800105980002ULL,
    0x0100051060220807ULL, 0x0080400801010300ULL, 0x9046040842040180ULL, 0x202801046C014015ULL,
    0x0000104104104000ULL, 0x0000002082082000ULL, 0x2584081100880422ULL, 0x402C000400840400ULL,
    0x4441130140050100ULL, 0x00490815208C0300ULL, 0x8200400808008088ULL, 0x0004010202020200ULL,
};

// Each entry is 64 minus the number of index bits, so it also sets the slice length. a1 has 12
// mask bits, shift 52 and 4096 entries; d4 has 10, shift 54 and 1024. a8 has 12 mask bits too but
// shift 53, hence 2048 entries. constexpr lets slice_offsets read the values at compile time, and
// the extern declaration in the header keeps them visible to other files.
constexpr int rook_shift[64] = {
    52, 53, 53, 53, 53, 53, 53, 52,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 53, 53, 53, 53, 53, 52,
};

// The index length grows toward the centre: 5 bits (32 entries) on most squares, 6 in the corners,
// 9 (512 entries) on d4, e4, d5 and e5.
constexpr int bishop_shift[64] = {
    58, 59, 59, 59, 59, 59, 59, 58,
    59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59,
    58, 59, 59, 59, 59, 59, 59, 58,
};

// The shorter a8 and b8 slices save 2048 and 1024 entries, so 99328 of the 102400 are used. The
// bishop slices fill their 5248 exactly.
Bitboard rook_attack_table[102400];
Bitboard bishop_attack_table[5248];

namespace {

// Slices lie one after another in square order.
constexpr std::array<int, 65> slice_offsets(const int (&shift)[64]) {
    // Entry 64 is one past the last slice, that is, the total length. For rooks the offsets begin
    // 0, 4096, 6144, since a1 takes 4096 entries and b1 takes 2048.
    std::array<int, 65> offset{};
    for (int s = 0; s < 64; ++s)
        offset[s + 1] = offset[s] + (1 << (64 - shift[s]));
    return offset;
}

constexpr std::array<int, 65> ROOK_OFFSET = slice_offsets(rook_shift);
constexpr std::array<int, 65> BISHOP_OFFSET = slice_offsets(bishop_shift);
// A shift edited so that the slices outgrow the array stops the build here, before
// init_magic_tables could write past the end.
static_assert(ROOK_OFFSET[64] <= 102400, "rook slices overflow their table");
static_assert(BISHOP_OFFSET[64] <= 5248, "bishop slices overflow their table");

}  // namespace

// These macros write out one initializer per square, in order from 0 to 63. The pointer tables
// below are then constant addresses, in place before any init function runs.
#define VT_ROW(M, r) M(8 * r), M(8 * r + 1), M(8 * r + 2), M(8 * r + 3), M(8 * r + 4), M(8 * r + 5), M(8 * r + 6), M(8 * r + 7)
#define VT_BOARD(M) VT_ROW(M, 0), VT_ROW(M, 1), VT_ROW(M, 2), VT_ROW(M, 3), VT_ROW(M, 4), VT_ROW(M, 5), VT_ROW(M, 6), VT_ROW(M, 7)
#define VT_ROOK_START(s) (rook_attack_table + ROOK_OFFSET[s])
#define VT_BISHOP_START(s) (bishop_attack_table + BISHOP_OFFSET[s])

// The pointers are fixed but what they point to is writable, which is how fill_slice stores its
// results through them.
Bitboard* const rook_attack_start[64] = {VT_BOARD(VT_ROOK_START)};
Bitboard* const bishop_attack_start[64] = {VT_BOARD(VT_BISHOP_START)};

#undef VT_BISHOP_START
#undef VT_ROOK_START
#undef VT_BOARD
#undef VT_ROW

// Index (x * 0x07EDD5E59A4E28C2) >> 58 for x = 1 << i holds i.
const int bit_scan_table[64] = {
    63, 0, 58, 1, 59, 47, 53, 2, 60, 39, 48, 27, 54, 33, 42, 3,
    61, 51, 37, 40, 49, 18, 28, 20, 55, 30, 34, 11, 43, 14, 22, 4,
    62, 57, 46, 52, 38, 26, 32, 41, 50, 36, 17, 19, 29, 10, 13, 21,
    56, 45, 25, 31, 35, 16, 9, 12, 44, 24, 15, 8, 23, 7, 6, 5,
};

// Slider attacks on an empty board. They answer cheaply whether two squares share a line at all,
// before any occupancy is looked at.
Bitboard rook_empty_attacks[64];
Bitboard bishop_empty_attacks[64];
// segment[a][b] holds the squares after a up to and including b; ray[a][b] runs on to the edge of
// the board. Both leave out a itself and are 0 when the squares share no line. From a1 to d4 the
// segment is b2, c3, d4 and the ray is b2 to h8.
Bitboard segment[64][64];
Bitboard ray[64][64];

namespace {

// Each 6-bit window of this constant is different, so the top six bits after a left shift tell how
// far it was shifted. It has to stay paired with bit_scan_table.
constexpr uint64_t DE_BRUIJN = 0x07EDD5E59A4E28C2ULL;

// b & (0 - b) keeps the lowest set bit, and multiplying by that power of two shifts the constant
// left by its index. For b = 12 the bit is 4, the top six bits become 7 and bit_scan_table[7] is
// 2. b must not be 0, which would read entry 0 and give 63.
int lowest_bit_index(Bitboard b) {
    return bit_scan_table[((b & (0 - b)) * DE_BRUIJN) >> 58];
}

// Rank and file are tested apart because a step off the h-file would otherwise give the valid
// number of a square on the next rank's a-file.
bool on_board(int rank, int file) {
    return rank >= 0 && rank < 8 && file >= 0 && file < 8;
}

// Square steps as (rank, file) pairs; the order is up-left, up-right, down-right, down-left
// for bishops and up, down, right, left for rooks.
const int BISHOP_DIRECTIONS[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
const int ROOK_DIRECTIONS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The first occupied square on each line is included whatever its colour, so callers remove their
// own pieces. A rook on a1 with a piece on a3 gets a2, a3 and b1 to h1. The sets are joined with
// OR, so the order of directions does not affect the result.
Bitboard walk_attacks(Square s, Bitboard occupancy, const int (&directions)[4][2]) {
    Bitboard result = 0;
    for (const auto& d : directions) {
        int r = rank_of(s), f = file_of(s);
        while (on_board(r + d[0], f + d[1])) {
            r += d[0];
            f += d[1];
            Bitboard bit = square_bit(8 * r + f);
            result |= bit;
            if (occupancy & bit)
                break;
        }
    }
    return result;
}

// Stores the attacks for every subset of the mask, so that any masked occupancy met later has its
// slot filled.
void fill_slice(Square s, Bitboard mask, uint64_t magic, int shift, Bitboard* slice,
                const int (&directions)[4][2]) {
    // Twelve is the largest mask, a rook in a corner with six squares on each of two lines.
    Square squares[12];
    int n = 0;
    for (Bitboard m = mask; m; m &= m - 1)
        squares[n++] = lowest_bit_index(m);
    // Bit j of i says whether squares[j] is occupied, so counting up to 2^n - 1 visits each subset
    // once.
    for (uint32_t i = 0; i < (uint32_t{1} << n); ++i) {
        Bitboard occupancy = 0;
        for (int j = 0; j < n; ++j)
            if (i & (uint32_t{1} << j))
                occupancy |= square_bit(squares[j]);
        // This index must be formed exactly as in rook_attacks and bishop_attacks. The product
        // wraps modulo 2^64, and only its top bits are kept. Where subsets share a slot, as on a8
        // with 4096 subsets in 2048 slots, the multiplier must bring together equal attacks, so
        // that the later write changes nothing.
        slice[(occupancy * magic) >> shift] = walk_attacks(s, occupancy, directions);
    }
}

}  // namespace

// Bishops and rooks have separate arrays, so the two loops do not depend on each other.
void init_magic_tables() {
    for (Square s = 0; s < 64; ++s)
        fill_slice(s, bishop_mask[s], bishop_magic[s], bishop_shift[s], bishop_attack_start[s], BISHOP_DIRECTIONS);
    for (Square s = 0; s < 64; ++s)
        fill_slice(s, rook_mask[s], rook_magic[s], rook_shift[s], rook_attack_start[s], ROOK_DIRECTIONS);
}

void init_attack_tables() {
    static const int KNIGHT_STEPS[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    static const int KING_STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (Square s = 0; s < 64; ++s) {
        const int r = rank_of(s), f = file_of(s);
        // The sets are built up with |=, so clearing them first makes a second call give the same
        // result.
        knight_attacks[s] = 0;
        king_attacks[s] = 0;
        for (const auto& d : KNIGHT_STEPS)
            if (on_board(r + d[0], f + d[1]))
                knight_attacks[s] |= square_bit((f + d[1]) + 8 * (r + d[0]));
        for (const auto& d : KING_STEPS)
            if (on_board(r + d[0], f + d[1]))
                king_attacks[s] |= square_bit((f + d[1]) + 8 * (r + d[0]));
        pawn_attacks[WHITE][s] = 0;
        pawn_attacks[BLACK][s] = 0;
        // df takes the values -1 and 1, the two capture files. A white pawn on e4 gets d5 and f5,
        // a black one d3 and f3; on_board drops targets beyond the edge files and last ranks.
        for (int df = -1; df <= 1; df += 2) {
            if (on_board(r + 1, f + df))
                pawn_attacks[WHITE][s] |= square_bit((f + df) + 8 * (r + 1));
            if (on_board(r - 1, f + df))
                pawn_attacks[BLACK][s] |= square_bit((f + df) + 8 * (r - 1));
        }
        // An empty occupancy gives index 0 whatever the multiplier, so the first entry of a slice
        // is the empty-board attack. It is still zero if init_magic_tables has not run.
        bishop_empty_attacks[s] = bishop_attack_start[s][0];
        rook_empty_attacks[s] = rook_attack_start[s][0];
    }
}

void init_segments_and_rays() {
    static const int KING_STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    // The loops below visit only pairs on a common line, so all other pairs keep the 0 set here.
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b)
            segment[a][b] = ray[a][b] = 0;
    for (Square a = 0; a < 64; ++a) {
        for (const auto& d : KING_STEPS) {
            // Seven squares is the longest line that can leave a square.
            Square line[7];
            int n = 0;
            for (int r = rank_of(a) + d[0], f = file_of(a) + d[1]; on_board(r, f); r += d[0], f += d[1])
                line[n++] = f + 8 * r;
            // The whole line is gathered first because the ray to even the nearest square reaches
            // the edge.
            Bitboard whole = 0;
            for (int k = 0; k < n; ++k)
                whole |= square_bit(line[k]);
            Bitboard so_far = 0;
            for (int k = 0; k < n; ++k) {
                // The square is added before the set is stored, which is what makes a segment
                // include its far end.
                so_far |= square_bit(line[k]);
                segment[a][line[k]] = so_far;
                ray[a][line[k]] = whole;
            }
        }
    }
}
