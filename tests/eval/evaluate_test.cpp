#include <gtest/gtest.h>

#include "eval/eval_context.h"
#include "eval/evaluate.h"
#include "eval_support.h"

namespace {

constexpr Square A5 = 32;

TEST(Evaluate, InitialPositionIsLevelForEitherSide) {
    auto white = position_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    auto black = position_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(white->state->piece_material[WHITE], 3295);
    EXPECT_EQ(white->state->piece_material[BLACK], 3295);
    EXPECT_EQ(game_phase(*white->state), 989);
    EXPECT_EQ(evaluate(white.get()), 0);
    EXPECT_EQ(evaluate(black.get()), 0);
}

TEST(Evaluate, PhaseIsNotClamped) {
    // Four extra queens on the second rank: (7295 + 3295) x 1024 / 6820.
    auto pos = position_from("rnbqkbnr/pppppppp/8/8/8/8/QQQQPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(game_phase(*pos->state), 1590);
}

struct WrongRookPawnCase {
    const char* fen;
    bool drawn;
};

const WrongRookPawnCase wrong_rook_pawn_cases[] = {
    // Bishop b1 (odd square number) against a8 (even): drawn when the defender is closer.
    {"8/1k6/8/P7/8/8/8/1B5K w - -", true},
    // Bishop a2 (even) counts as like a8.
    {"8/1k6/8/P7/8/8/B7/7K w - -", false},
    // The strong king, one step less for moving first, is as near as the defender.
    {"1k6/8/2K5/P7/8/8/8/1B6 w - -", false},
    // The defender is farther from a8 than the pawn, unless it moves first.
    {"8/P1k5/8/8/8/8/8/1B5K w - -", false},
    {"8/P1k5/8/8/8/8/8/1B5K b - -", true},
    // The same for black, promoting on a1.
    {"1b5k/8/8/8/p7/8/1K6/8 b - -", true},
    {"1b5k/8/8/8/p7/8/1K6/8 w - -", true},
    // Only rook pawns.
    {"8/1k6/8/1P6/8/8/8/1B5K w - -", false},
};

class WrongRookPawn : public ::testing::TestWithParam<WrongRookPawnCase> {};

TEST_P(WrongRookPawn, DrawOrGeneralEvaluation) {
    const WrongRookPawnCase& c = GetParam();
    auto pos = position_from(c.fen);
    EXPECT_EQ(wrong_rook_pawn_draw(*pos), c.drawn) << c.fen;
    if (c.drawn) {
        EXPECT_EQ(evaluate(pos.get()), 0) << c.fen;
    } else {
        EXPECT_NE(evaluate(pos.get()), 0) << c.fen;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, WrongRookPawn, ::testing::ValuesIn(wrong_rook_pawn_cases));

struct ScaleCase {
    const char* fen;
    int scale;
};

const ScaleCase scale_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 16},
    // The leading side has no pawn.
    {"4k3/4p3/8/8/8/8/8/R3K3 w - -", 8},
    // Opposite-coloured bishops (c1 dark, c8 light) with pawns only, then with a knight.
    {"2b1k3/p7/8/8/8/8/PPP5/2B1K3 w - -", 8},
    {"2b1k3/p7/8/8/8/8/PPP5/1NB1K3 w - -", 12},
    // Both bishops on dark squares.
    {"4kb2/p7/8/8/8/8/PPP5/2B1K3 w - -", 16},
    // Black leads with opposite bishops and a rook.
    {"r1b1k3/ppp5/8/8/8/8/P7/2B1K3 b - -", 12},
};

class ScaleFactor : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleFactor, FromMaterialAndLeader) {
    const ScaleCase& c = GetParam();
    auto pos = position_from(c.fen);
    EvalContext ctx = context_for(*pos, WHITE);
    evaluate_terms(ctx);
    EXPECT_EQ(scale_factor(*pos, ctx.score), c.scale) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Positions, ScaleFactor, ::testing::ValuesIn(scale_cases));

struct PassedCase {
    const char* name;
    const char* fen;
    int endgame;
};

// The driver's passed-pawn terms for a white pawn on a5 (relative rank 4, weight 6).
const PassedCase passed_cases[] = {
    // The black king is outside the square: 545 and nothing else.
    {"unstoppable", "7k/8/8/P7/8/8/8/7K w - -", 545},
    // Inside the square once black moves first: free path, not covered: 6 x 6.
    {"free_path", "8/8/8/P2k4/8/8/8/7K b - -", 36},
    // A rook behind it covers the path: 7 x 6.
    {"rook_behind", "8/8/8/P2k4/8/8/8/R6K b - -", 42},
    // An enemy rook in front makes the whole path unsafe: 2 x 6.
    {"enemy_rook_ahead", "r7/8/8/P2k4/8/8/8/7K w - -", 12},
    // The only unsafe square is covered by our rook: 4 x 6.
    {"unsafe_but_covered", "7k/8/1R6/P7/1n6/8/8/7K w - -", 24},
    {"front_square_occupied", "7k/8/n7/P7/8/8/8/7K w - -", 0},
};

class PassedPawns : public ::testing::TestWithParam<PassedCase> {};

TEST_P(PassedPawns, Endgame) {
    const PassedCase& c = GetParam();
    auto pos = position_from(c.fen);
    EvalContext ctx = context_for(*pos, WHITE);
    add_passed_pawns(ctx, Bitboard{1} << A5);
    EXPECT_EQ(ctx.score[WHITE].endgame, c.endgame);
    EXPECT_EQ(ctx.score[WHITE].opening, 0);
    EXPECT_EQ(ctx.score[BLACK].opening, 0);
    EXPECT_EQ(ctx.score[BLACK].endgame, 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, PassedPawns, ::testing::ValuesIn(passed_cases),
                         [](const ::testing::TestParamInfo<PassedCase>& info) { return info.param.name; });

}  // namespace
