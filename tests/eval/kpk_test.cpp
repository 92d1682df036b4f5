#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/masks.h"
#include "eval/eval_context.h"
#include "eval/evaluate.h"
#include "eval/kpk.h"
#include "eval_support.h"

namespace {

bool bit_set(int i) { return (kpk_wins[i >> 6] >> (i & 63)) & 1; }

struct KpkCase {
    const char* fen;
    bool won;
};

const KpkCase kpk_cases[] = {
    // Opposition: the side to move decides.
    {"8/3k4/8/3K4/3P4/8/8/8 w - -", false},
    {"8/3k4/8/3K4/3P4/8/8/8 b - -", true},
    {"3k4/8/3K4/3P4/8/8/8/8 w - -", true},
    {"3k4/8/3K4/3P4/8/8/8/8 b - -", true},
    // The rook pawn with the defender in the corner.
    {"k7/8/1K6/P7/8/8/8/8 w - -", false},
    // Stalemate.
    {"k7/2K5/1P6/8/8/8/8/8 b - -", false},
    // The promotion square is safe at once.
    {"k6K/3P4/8/8/8/8/8/8 w - -", true},
    // A black pawn, and pawns on the king side, go through the mirrors.
    {"8/8/8/8/4p3/4k3/8/4K3 b - -", true},
    {"8/8/8/8/8/4k3/4p3/4K3 w - -", false},  // stalemated
    {"8/8/8/8/4p3/4k3/8/4K3 w - -", true},
    {"8/8/8/8/8/8/1k4P1/3K4 w - -", true},
};

class KpkProbe : public ::testing::TestWithParam<KpkCase> {};

TEST_P(KpkProbe, AnswersAndEvaluation) {
    const KpkCase& c = GetParam();
    auto pos = position_from(c.fen);
    EXPECT_EQ(kpk_pawn_side_wins(*pos), c.won) << c.fen;
    // A position that is not won scores exactly 0, whatever the material says.
    const int score = evaluate(pos.get());
    if (c.won) {
        EXPECT_NE(score, 0) << c.fen;
    } else {
        EXPECT_EQ(score, 0) << c.fen;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, KpkProbe, ::testing::ValuesIn(kpk_cases));

TEST(KpkProbe, BlackPawnFoldsOntoTheWhiteEntry) {
    // Black king e3, pawn e4, white king e1, black to move: white king d6, pawn d5, black king d8,
    // white to move. Pawn field file d (3) + 4 x (6 - rank index 4) = 11, kings 59 and 43.
    const int i = 93931;
    EXPECT_EQ(kpk_index(43, 59, 35, WHITE), i);
    EXPECT_TRUE(bit_set(i));
    auto white = position_from("3k4/8/3K4/3P4/8/8/8/8 w - -");
    auto black = position_from("8/8/8/8/4p3/4k3/8/4K3 b - -");
    EXPECT_TRUE(kpk_pawn_side_wins(*white));
    EXPECT_TRUE(kpk_pawn_side_wins(*black));
    // Both probes read that very bit: with it cleared neither position is won.
    kpk_wins[i >> 6] ^= uint64_t{1} << (i & 63);
    EXPECT_FALSE(kpk_pawn_side_wins(*white));
    EXPECT_FALSE(kpk_pawn_side_wins(*black));
    kpk_wins[i >> 6] ^= uint64_t{1} << (i & 63);
}

TEST(KpkBitbase, ImpossiblePositionsAreNeverWins) {
    for (int i = 0; i < 196608; ++i) {
        const Square s = i & 63;
        const Square d = (i >> 6) & 63;
        const bool defender_to_move = (i >> 12) & 1;
        const Square p = ((i >> 13) & 3) + 8 * (6 - (i >> 15));
        const bool impossible = king_steps[s][d] <= 1 || s == p || d == p ||
                                (!defender_to_move && (pawn_attacks[WHITE][p] & square_bit(d)));
        if (impossible) {
            ASSERT_FALSE(bit_set(i)) << "index " << i;
        }
    }
}

TEST(KpkBitbase, CountsOfWins) {
    int pawn_side_to_move = 0;
    int defender_to_move = 0;
    for (int i = 0; i < 196608; ++i) {
        if (!bit_set(i))
            continue;
        if ((i >> 12) & 1)
            ++defender_to_move;
        else
            ++pawn_side_to_move;
    }
    EXPECT_EQ(pawn_side_to_move, 62480);
    EXPECT_EQ(defender_to_move, 48802);
}

}  // namespace
