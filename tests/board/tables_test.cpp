/*
 * Checks the board's lookup tables against values written out by hand and against walked(), a slow
 * line walk that reads none of them. Squares are numbered from a1 = 0 along each rank to h8 = 63,
 * and sq() and squares() translate names into that numbering. The masks, shifts and table slices
 * are checked first; the attack functions built on them then serve as the reference for the
 * segment and ray tables. The tables are global and have to be filled before the tests run, and
 * the last test, which alters three entries, has to put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/attacks.h"
#include "board/masks.h"
#include "board/zobrist.h"

namespace {

// File letter plus eight times the rank, so "e4" gives 4 + 8 * 3 = 28. The name is not checked: it
// must be a lower-case file letter followed by a digit from 1 to 8.
Square sq(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// The squares are joined by OR, so their order does not matter, a repeated name counts once and an
// empty list gives 0.
Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* n : names)
        b |= square_bit(sq(n));
    return b;
}

// Independent reference: walk each line square by square, stopping on the first blocker.
Bitboard walked(Square s, Bitboard occupancy, bool rook) {
    static const int ROOK_LINES[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static const int BISHOP_LINES[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    Bitboard result = 0;
    // Both arrays have the same type, so the conditional yields the array itself and not a
    // pointer, which the range loop could not walk.
    for (const auto& d : rook ? ROOK_LINES : BISHOP_LINES) {
        // Rank and file are bounded separately because a bare index would wrap: one step east of
        // h1 (7) would be 8, which is a2. Starting one step away keeps the slider's own square out
        // of the result, and a piece standing there has no effect.
        for (int r = rank_of(s) + d[0], f = file_of(s) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
             r += d[0], f += d[1]) {
            // The square is added before the blocker test, so the first blocker on a line belongs
            // to the attack set whichever side owns it.
            result |= square_bit(8 * r + f);
            if (occupancy & square_bit(8 * r + f))
                break;
        }
    }
    return result;
}

struct TellingRow {
    const char* square;
    Bitboard rook_mask;
    int rook_shift;
    uint64_t rook_magic;
    Bitboard bishop_mask;
    int bishop_shift;
    uint64_t bishop_magic;
};

TEST(SliderConstants, TellingRows) {
    // A shift is usually 64 minus the number of mask squares: rook d4 has 10, giving 54. Rooks on
    // a8 and b8 use one index bit fewer: a8 has 12 mask squares but shift 53, so its 4096 blocker
    // subsets share 2048 entries. That works only while subsets falling on one entry have equal
    // attacks, so the mask, shift and magic of a row must change together.
    const TellingRow rows[] = {
        {"a1", 0x000101010101017EULL, 52, 0x0080001020400080ULL, 0x0040201008040200ULL, 58, 0x0002020202020200ULL},
        {"d4", 0x0008080876080800ULL, 54, 0x0000080080100080ULL, 0x0040221400142200ULL, 55, 0x0000404004010200ULL},
        {"a8", 0x7E01010101010100ULL, 53, 0x00FFFCDDFCED714AULL, 0x0002040810204000ULL, 58, 0x0000104104104000ULL},
        {"b8", 0x7C02020202020200ULL, 54, 0x007FFCDDFCED714AULL, 0x0004081020400000ULL, 59, 0x0000002082082000ULL},
    };
    for (const TellingRow& row : rows) {
        SCOPED_TRACE(row.square);
        const Square s = sq(row.square);
        EXPECT_EQ(rook_mask[s], row.rook_mask);
        EXPECT_EQ(rook_shift[s], row.rook_shift);
        EXPECT_EQ(rook_magic[s], row.rook_magic);
        EXPECT_EQ(bishop_mask[s], row.bishop_mask);
        EXPECT_EQ(bishop_shift[s], row.bishop_shift);
        EXPECT_EQ(bishop_magic[s], row.bishop_magic);
    }
}

TEST(SliderConstants, MasksAreTheLinesWithoutEdgesOrSquare) {
    // Despite the names, this is the a and h files, where ranks end, and the next constant is
    // ranks 1 and 8, where files end.
    const Bitboard edges_of_rank = 0x8181818181818181ULL;
    const Bitboard edges_of_file = 0xFF000000000000FFULL;
    for (Square s = 0; s < 64; ++s) {
        SCOPED_TRACE(s);
        const Bitboard bishop_line = walked(s, 0, false);
        // A diagonal meets the edge of the board only at its last square, so both edge sets can be
        // removed at once.
        EXPECT_EQ(bishop_mask[s], bishop_line & ~(edges_of_rank | edges_of_file));
        // A rook keeps the edge squares of the other direction: only each line's last square goes.
        const Bitboard file_part = walked(s, 0, true) & (0x0101010101010101ULL << file_of(s));
        const Bitboard rank_part = walked(s, 0, true) & (0xFFULL << (8 * rank_of(s)));
        // Each part loses only its own ends. For a1 that leaves b1 to g1 and a2 to a7, twelve
        // squares; removing both edge sets from both parts would leave nothing.
        EXPECT_EQ(rook_mask[s], (file_part & ~edges_of_file) | (rank_part & ~edges_of_rank));
        // Only bishops are held to this rule, because some rook shifts, such as the one for a8,
        // differ from it.
        EXPECT_EQ(bishop_shift[s], 64 - popcount(bishop_mask[s]));
        const bool corner = s == 0 || s == 7 || s == 56 || s == 63;
        const bool edge = rank_of(s) == 0 || rank_of(s) == 7 || file_of(s) == 0 || file_of(s) == 7;
        // A line seen from its end has 6 inner squares left and one seen from inside has 5: 6 + 6
        // in a corner, 6 + 5 on an edge, 5 + 5 elsewhere.
        EXPECT_EQ(popcount(rook_mask[s]), corner ? 12 : edge ? 11 : 10);
    }
    EXPECT_EQ(popcount(bishop_mask[sq("e5")]), 9);
    EXPECT_EQ(popcount(bishop_mask[sq("h8")]), 6);
}

// Every subset of every mask must reach an entry holding its own attack set, and no two
// squares may share entries.
TEST(SliderConstants, LookupMatchesLineWalkForEveryBlockerSubset) {
    // One owner per table entry, -1 while unclaimed. 102400 is the sum of full rook slices, 4 *
    // 4096 + 24 * 2048 + 36 * 1024. Entries may stay unclaimed; the test only forbids claiming one
    // twice.
    std::vector<int> owner_rook(102400, -1), owner_bishop(5248, -1);
    for (int piece = 0; piece < 2; ++piece) {
        const bool rook = piece == 0;
        std::vector<int>& owner = rook ? owner_rook : owner_bishop;
        for (Square s = 0; s < 64; ++s) {
            const Bitboard mask = rook ? rook_mask[s] : bishop_mask[s];
            const int shift = rook ? rook_shift[s] : bishop_shift[s];
            Bitboard* const slice = rook ? rook_attack_start[s] : bishop_attack_start[s];
            const Bitboard* const table = rook ? rook_attack_table : bishop_attack_table;
            const ptrdiff_t start = slice - table;
            // The index is what remains of 64 bits after the shift: shift 52 gives 4096 entries,
            // shift 59 gives 32.
            const ptrdiff_t size = ptrdiff_t{1} << (64 - shift);
            // These bounds must hold before the loop below indexes owner, so they are assertions
            // that end the test.
            ASSERT_GE(start, 0);
            ASSERT_LE(start + size, static_cast<ptrdiff_t>(owner.size()));
            for (ptrdiff_t i = start; i < start + size; ++i) {
                ASSERT_EQ(owner[i], -1) << "slices of squares " << owner[i] << " and " << s << " overlap";
                owner[i] = s;
            }
            // Starts with the empty subset, which is also the value that ends the loop; hence the
            // test at the bottom.
            Bitboard subset = 0;
            do {
                const Bitboard expected = walked(s, subset, rook);
                const Bitboard got = rook ? rook_attacks(s, subset) : bishop_attacks(s, subset);
                // A plain comparison keeps the loop cheap, and FAIL leaves the whole test at the
                // first mismatch.
                if (got != expected) {
                    FAIL() << (rook ? "rook" : "bishop") << " on " << s << " with blockers " << std::hex
                           << subset;
                }
                // Subtracting the mask carries through the bits outside it, so this steps to the
                // next subset in counting order. With mask 101 in binary the values run 000, 001,
                // 100, 101 and then back to 000.
                subset = (subset - mask) & mask;
            } while (subset);
        }
    }
}

TEST(SliderConstants, BitScanTableIsTheDeBruijnInverse) {
    // Multiplying by a single bit shifts the constant left by i, and its top six bits then form an
    // index belonging to that i alone. For i = 0 they are 000001, so entry 1 must hold 0; for i =
    // 1 they are 000011, so entry 3 must hold 1.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bit_scan_table[((uint64_t{1} << i) * 0x07EDD5E59A4E28C2ULL) >> 58], i);
}

TEST(SliderAttacks, EmptyBoardAndBlockers) {
    const Bitboard a1_lines = squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"});
    EXPECT_EQ(rook_attacks(sq("a1"), 0), a1_lines);
    EXPECT_EQ(rook_empty_attacks[sq("a1")], a1_lines);
    // The blocker on a4 hides a5 to a8 but is itself attacked.
    EXPECT_EQ(rook_attacks(sq("a1"), squares({"a4"})),
              squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "a3", "a4"}));
    // The blocker on the edge is still attacked; a piece on the rook's own square changes nothing.
    EXPECT_EQ(rook_attacks(sq("a1"), squares({"h1"})), a1_lines);
    EXPECT_EQ(rook_attacks(sq("a1"), squares({"a1"})), a1_lines);
    EXPECT_EQ(popcount(bishop_attacks(sq("d4"), 0)), 13);
    EXPECT_EQ(popcount(rook_attacks(sq("d4"), 0)), 14);
    EXPECT_EQ(popcount(piece_attacks(QUEEN, sq("d4"), 0)), 27);
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(rook_empty_attacks[s], walked(s, 0, true));
        EXPECT_EQ(bishop_empty_attacks[s], walked(s, 0, false));
    }
}

TEST(PieceAttacks, DispatchesByKind) {
    const Bitboard occupancy = squares({"d6", "f4", "b2", "g7"});
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(piece_attacks(KNIGHT, s, occupancy), knight_attacks[s]);
        EXPECT_EQ(piece_attacks(BISHOP, s, occupancy), bishop_attacks(s, occupancy));
        EXPECT_EQ(piece_attacks(ROOK, s, occupancy), rook_attacks(s, occupancy));
        EXPECT_EQ(piece_attacks(QUEEN, s, occupancy), bishop_attacks(s, occupancy) | rook_attacks(s, occupancy));
        EXPECT_EQ(piece_attacks(KING, s, occupancy), king_attacks[s]);
        // A pawn's attacks depend on its side, which piece_attacks is not told, so a pawn gives an
        // empty set here, as do an empty square and kinds outside the range. The occupancy must
        // not change that.
        for (PieceKind none : {PieceKind{PAWN}, PieceKind{EMPTY}, 7, -1}) {
            EXPECT_EQ(piece_attacks(none, s, occupancy), 0u);
            EXPECT_EQ(piece_attacks(none, s, 0), 0u);
        }
    }
}

struct SetCase {
    const char* what;
    Bitboard got;
    Bitboard expected;
};

TEST(StepTables, EdgeSquares) {
    // A step over the a or h file must not wrap: a white pawn on a2 attacks b3 alone. Pawn entries
    // also exist for ranks where no pawn can stand, such as e1 for white.
    const SetCase cases[] = {
        {"knight a1", knight_attacks[sq("a1")], squares({"b3", "c2"})},
        {"knight h8", knight_attacks[sq("h8")], squares({"g6", "f7"})},
        {"king a1", king_attacks[sq("a1")], squares({"a2", "b1", "b2"})},
        {"white pawn a2", pawn_attacks[WHITE][sq("a2")], squares({"b3"})},
        {"white pawn e1", pawn_attacks[WHITE][sq("e1")], squares({"d2", "f2"})},
        {"white pawn e8", pawn_attacks[WHITE][sq("e8")], 0},
        {"black pawn h7", pawn_attacks[BLACK][sq("h7")], squares({"g6"})},
        {"black pawn e1", pawn_attacks[BLACK][sq("e1")], 0},
        {"black pawn e8", pawn_attacks[BLACK][sq("e8")], squares({"d7", "f7"})},
    };
    for (const SetCase& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(popcount(knight_attacks[sq("d4")]), 8);
    EXPECT_EQ(popcount(king_attacks[sq("e4")]), 8);
}

TEST(Lines, SegmentsAndRays) {
    // A segment leaves out its first square and includes its second, so swapping the two gives a
    // different set. A ray only takes its direction from the second square, so e1 to e2 and e1 to
    // e4 give the same one. Squares not on a common line, or equal, give 0.
    const SetCase cases[] = {
        {"segment e1 e4", segment[sq("e1")][sq("e4")], squares({"e2", "e3", "e4"})},
        {"segment e4 e1", segment[sq("e4")][sq("e1")], squares({"e3", "e2", "e1"})},
        {"ray e1 e4", ray[sq("e1")][sq("e4")], squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
        {"ray e1 e2", ray[sq("e1")][sq("e2")], squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
        {"segment a1 h8", segment[sq("a1")][sq("h8")], squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"})},
        {"ray h8 c3", ray[sq("h8")][sq("c3")], squares({"g7", "f6", "e5", "d4", "c3", "b2", "a1"})},
        {"segment d4 a7", segment[sq("d4")][sq("a7")], squares({"c5", "b6", "a7"})},
        {"ray g2 c2", ray[sq("g2")][sq("c2")], squares({"f2", "e2", "d2", "c2", "b2", "a2"})},
        {"segment e1 f3", segment[sq("e1")][sq("f3")], 0},
        {"ray e1 f3", ray[sq("e1")][sq("f3")], 0},
        {"segment c3 c3", segment[sq("c3")][sq("c3")], 0},
        {"ray c3 c3", ray[sq("c3")][sq("c3")], 0},
    };
    for (const SetCase& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Lines, SegmentAndRayFollowTheQueenLines) {
    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            const bool aligned = a != b && (piece_attacks(QUEEN, a, 0) & square_bit(b));
            if (!aligned) {
                EXPECT_EQ(segment[a][b], 0u);
                EXPECT_EQ(ray[a][b], 0u);
                continue;
            }
            // Strictly between a and b is what a slider on either end sees with the other in the way.
            const bool rook_line = rook_empty_attacks[a] & square_bit(b);
            // For e1 and e4 the two rook sets meet on e2 and e3, and adding e4 completes the
            // segment. The slider must be of the line's own kind: queens on e1 and e4 would also
            // meet on h4.
            const Bitboard from_a = rook_line ? rook_attacks(a, square_bit(b)) : bishop_attacks(a, square_bit(b));
            const Bitboard from_b = rook_line ? rook_attacks(b, square_bit(a)) : bishop_attacks(b, square_bit(a));
            EXPECT_EQ(segment[a][b], (from_a & from_b) | square_bit(b)) << a << " " << b;
            EXPECT_EQ(segment[a][b] & ~ray[a][b], 0u);
            EXPECT_EQ(ray[a][b] & square_bit(a), 0u);
            EXPECT_TRUE(ray[a][b] & square_bit(b));
        }
    }
}

TEST(FrontMasks, EdgeCases) {
    // Ahead means higher ranks for white and lower ones for black, never including the square's
    // own rank. Sets that would cross the a or h file are cut there, so the king zone of a1 has
    // two squares instead of three.
    const SetCase cases[] = {
        {"file ahead white e1", file_ahead[WHITE][sq("e1")], squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
        {"file ahead white e8", file_ahead[WHITE][sq("e8")], 0},
        {"file ahead black e1", file_ahead[BLACK][sq("e1")], 0},
        {"file ahead black e5", file_ahead[BLACK][sq("e5")], squares({"e4", "e3", "e2", "e1"})},
        {"flanks white a1", pawn_front_flanks[WHITE][sq("a1")], squares({"b2", "b3", "b4", "b5", "b6", "b7", "b8"})},
        {"flanks white e4", pawn_front_flanks[WHITE][sq("e4")], squares({"d5", "f5", "d6", "f6", "d7", "f7", "d8", "f8"})},
        {"flanks black h8", pawn_front_flanks[BLACK][sq("h8")], squares({"g1", "g2", "g3", "g4", "g5", "g6", "g7"})},
        {"zone white e1", king_front_zone[WHITE][sq("e1")], squares({"d2", "e2", "f2"})},
        {"zone white a1", king_front_zone[WHITE][sq("a1")], squares({"a2", "b2"})},
        {"zone black h8", king_front_zone[BLACK][sq("h8")], squares({"g7", "h7"})},
        {"zone black e4", king_front_zone[BLACK][sq("e4")], squares({"d3", "e3", "f3"})},
        {"neighbours of a", neighbour_files[0], 0x0202020202020202ULL},
        {"neighbours of b", neighbour_files[1], 0x0505050505050505ULL},
        {"neighbours of h", neighbour_files[7], 0x4040404040404040ULL},
        {"ranks ahead white 1", ranks_ahead[WHITE][0], 0xFFFFFFFFFFFFFF00ULL},
        {"ranks ahead white 8", ranks_ahead[WHITE][7], 0},
        {"ranks ahead black 1", ranks_ahead[BLACK][0], 0},
        {"ranks ahead black 8", ranks_ahead[BLACK][7], 0x00FFFFFFFFFFFFFFULL},
    };
    for (const SetCase& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    for (int f = 0; f < 8; ++f) {
        // Indexed by side: for f = 4 white's last square is e8 (60) and black's is e1 (4). Nothing
        // lies ahead of either.
        const Square last[2] = {56 + f, f};
        for (Side side : {WHITE, BLACK}) {
            EXPECT_EQ(file_ahead[side][last[side]], 0u);
            EXPECT_EQ(pawn_front_flanks[side][last[side]], 0u);
            EXPECT_EQ(king_front_zone[side][last[side]], 0u);
        }
    }
}

TEST(KingSteps, Distances) {
    // The distance is the larger of the file and rank differences: a1 to b3 is max(1, 2) = 2.
    EXPECT_EQ(king_steps[sq("a1")][sq("h8")], 7);
    EXPECT_EQ(king_steps[sq("a1")][sq("b3")], 2);
    EXPECT_EQ(king_steps[sq("e4")][sq("e4")], 0);
    EXPECT_EQ(king_steps[sq("h1")][sq("a1")], 7);
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b)
            EXPECT_EQ(king_steps[a][b], king_steps[b][a]);
}

TEST(BoardTables, SetUpRunsOnlyOnce) {
    ASSERT_TRUE(board_tables_ready);
    const uint64_t key = zobrist_piece[WHITE][PAWN][0];
    const Bitboard lines = rook_attack_table[0];
    const int steps = king_steps[0][63];
    // Spoil one entry of each kind of table; a second set-up must leave them as they are.
    zobrist_piece[WHITE][PAWN][0] = 1;
    rook_attack_table[0] = 2;
    king_steps[0][63] = 3;
    init_board_tables();
    // These checks must not end the test early, or the spoiled entries would stay in place for
    // whatever test runs next.
    EXPECT_EQ(zobrist_piece[WHITE][PAWN][0], 1u);
    EXPECT_EQ(rook_attack_table[0], 2u);
    EXPECT_EQ(king_steps[0][63], 3);
    zobrist_piece[WHITE][PAWN][0] = key;
    rook_attack_table[0] = lines;
    king_steps[0][63] = steps;
}

}  // namespace
