#include <gtest/gtest.h>

#include "eval/eval_context.h"
#include "eval_support.h"

namespace {

struct PawnCase {
    const char* name;
    const char* fen;
    Side us;
    PhaseScore expected;
    Bitboard passed;
};

constexpr Bitboard sq(Square s) { return Bitboard{1} << s; }
constexpr Square D3 = 19, D4 = 27, E2 = 12, E3 = 20, E5 = 36, E7 = 52;

// Hand-worked totals of shelter, storm and pawn terms for one side.
const PawnCase pawn_cases[] = {
    // A king on file a or h sees two files: 55 + 55/2 shelter, 10 + 10 storm.
    {"king_on_a_file_without_pawns", "7k/8/8/8/8/8/8/K7 w - -", WHITE, {-102, 0}, 0},
    {"king_on_h_file_without_pawns", "k7/8/8/8/8/8/8/7K w - -", WHITE, {-102, 0}, 0},
    {"king_on_e_file_without_pawns", "k7/8/8/8/8/8/8/4K3 w - -", WHITE, {-139, 0}, 0},
    // Full shelter and no storm; the three supported pawns give 5 each.
    {"full_shelter", "6k1/5ppp/8/8/8/8/5PPP/6K1 w - -", WHITE, {15, 0}, 0},
    // g3 storms at 40, halved by the blocking g2; f2 and h2 are candidates worth 1 each.
    {"blocked_storm", "k7/8/8/8/8/6p1/5PPP/6K1 w - -", WHITE, {-25, 2}, 0},
    // Lone passed e7: shelter and storm 139, isolated 20/20, passed 160/224.
    {"lone_passed_pawn", "k7/4P3/4K3/8/8/8/8/8 w - -", WHITE, {1, 204}, sq(E7)},
    {"lone_passed_pawn_black", "8/8/8/8/8/4k3/4p3/K7 b - -", BLACK, {1, 204}, sq(E2)},
    // c3 supported candidate (+5, +4); d2 backward behind a closed file (-8, -10).
    {"backward_and_candidate", "k7/8/8/3p4/4p3/2P5/3P4/K7 w - -", WHITE, {-105, -6}, 0},
    {"isolated_closed", "k7/8/8/4p3/4P3/8/8/K7 w - -", WHITE, {-112, -20}, 0},
    // The rear of doubled pawns is neither open nor passed.
    {"doubled", "7k/8/8/8/8/4P3/4P3/K7 w - -", WHITE, {-132, -32}, sq(E3)},
    // e5 is guarded by d4: +5 supported, +15 guarded passed pawn; d4 passed but not connected ahead.
    {"connected_passed", "7k/8/8/4P3/3P4/8/8/K7 w - -", WHITE, {-33, 66}, sq(D4) | sq(E5)},
    // d3 can step up to guard e5 (two steps behind it counts when e5 is on its fifth rank).
    {"support_from_behind", "7k/8/8/4P3/8/3P4/8/K7 w - -", WHITE, {-54, 42}, sq(D3) | sq(E5)},
};

class PawnTerms : public ::testing::TestWithParam<PawnCase> {};

TEST_P(PawnTerms, ScoreAndPassedSet) {
    const PawnCase& c = GetParam();
    auto pos = position_from(c.fen);
    EvalContext ctx = context_for(*pos, c.us);
    const Bitboard passed = ctx.evaluate_pawns();
    EXPECT_EQ(ctx.score[c.us].opening, c.expected.opening);
    EXPECT_EQ(ctx.score[c.us].endgame, c.expected.endgame);
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(ctx.score[c.us ^ 1].opening, 0);
    EXPECT_EQ(ctx.score[c.us ^ 1].endgame, 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, PawnTerms, ::testing::ValuesIn(pawn_cases),
                         [](const ::testing::TestParamInfo<PawnCase>& info) { return info.param.name; });

struct LonePawnCase {
    const char* fen;
    PhaseScore expected;
};

// A lone isolated e-pawn, white king a1, black king h8: -102 shelter and storm, -20/-20
// isolated, and the passed-pawn base values with their king-distance terms.
const LonePawnCase lone_pawn_cases[] = {
    {"7k/8/8/8/8/8/4P3/K7 w - -", {-122, -16}},
    {"7k/8/8/8/8/4P3/8/K7 w - -", {-122, -12}},
    {"7k/8/8/8/4P3/8/8/K7 w - -", {-106, -1}},
    {"7k/8/8/4P3/8/8/8/K7 w - -", {-74, 8}},
    {"7k/8/4P3/8/8/8/8/K7 w - -", {-26, 6}},
    {"7k/4P3/8/8/8/8/8/K7 w - -", {38, 64}},
};

class LonePassedPawn : public ::testing::TestWithParam<LonePawnCase> {};

TEST_P(LonePassedPawn, ByRank) {
    const LonePawnCase& c = GetParam();
    auto pos = position_from(c.fen);
    EvalContext ctx = context_for(*pos, WHITE);
    EXPECT_NE(ctx.evaluate_pawns(), 0u);
    EXPECT_EQ(ctx.score[WHITE].opening, c.expected.opening) << c.fen;
    EXPECT_EQ(ctx.score[WHITE].endgame, c.expected.endgame) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Ranks, LonePassedPawn, ::testing::ValuesIn(lone_pawn_cases));

TEST(PawnStructureCache, HitGivesWhatRecomputationGives) {
    auto pos = position_from("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    const uint64_t key = pos->state->pawn_king_key;
    PawnStructureEntry& entry = pawn_structure_cache[key & 0xffff];
    entry.key = key ^ 1;

    EvalContext fresh = context_for(*pos, WHITE);
    const Bitboard passed = evaluate_pawn_structure(fresh);
    EXPECT_EQ(entry.key, key);

    EvalContext white = context_for(*pos, WHITE);
    const Bitboard white_passed = white.evaluate_pawns();
    EvalContext black = context_for(*pos, BLACK);
    const Bitboard black_passed = black.evaluate_pawns();
    EXPECT_EQ(entry.score.opening, white.score[WHITE].opening - black.score[BLACK].opening);
    EXPECT_EQ(entry.score.endgame, white.score[WHITE].endgame - black.score[BLACK].endgame);
    EXPECT_EQ(entry.passed, white_passed | black_passed);
    EXPECT_EQ(passed, entry.passed);

    EvalContext hit = context_for(*pos, WHITE);
    EXPECT_EQ(evaluate_pawn_structure(hit), passed);
    EXPECT_EQ(hit.score[WHITE].opening - hit.score[BLACK].opening,
              fresh.score[WHITE].opening - fresh.score[BLACK].opening);
    EXPECT_EQ(hit.score[WHITE].endgame - hit.score[BLACK].endgame,
              fresh.score[WHITE].endgame - fresh.score[BLACK].endgame);
}

struct FileCase {
    const char* fen;
    int opening;
};

// White king a1 without pawns of its own: shelter 55 + 27, storm 10 on file b, and on file a
// the storm penalty of a black pawn by its rank seen from white.
const FileCase storm_cases[] = {
    {"7k/8/8/8/8/8/p7/K7 w - -", -92},   // relative rank 1: 0
    {"7k/8/8/8/8/p7/8/K7 w - -", -132},  // 2: 40
    {"7k/8/8/8/p7/8/8/K7 w - -", -112},  // 3: 20
    {"7k/8/8/p7/8/8/8/K7 w - -", -102},  // 4: 10
    {"7k/8/p7/8/8/8/8/K7 w - -", -92},   // 5: 0
    {"7k/p7/8/8/8/8/8/K7 w - -", -92},   // 6: 0
};

// A white a-pawn blocked by a black pawn right in front: the shelter penalty by the pawn's rank,
// the black pawn's storm penalty halved, 27 + 10 for file b, and 10 / 20 for the closed isolated pawn.
const FileCase shelter_cases[] = {
    {"7k/8/8/8/8/p7/P7/K7 w - -", -67},   // shelter 0, storm 40 / 2
    {"7k/8/8/8/p7/P7/8/K7 w - -", -72},   // 15, 20 / 2
    {"7k/8/8/p7/P7/8/8/K7 w - -", -92},   // 40, 10 / 2
    {"7k/8/p7/P7/8/8/8/K7 w - -", -97},   // 50, 0
    {"7k/p7/P7/8/8/8/8/K7 w - -", -102},  // 55, 0
};

class StormPenalty : public ::testing::TestWithParam<FileCase> {};
class ShelterPenalty : public ::testing::TestWithParam<FileCase> {};

TEST_P(StormPenalty, ByRank) {
    auto pos = position_from(GetParam().fen);
    EvalContext ctx = context_for(*pos, WHITE);
    EXPECT_EQ(ctx.evaluate_pawns(), 0u);
    EXPECT_EQ(ctx.score[WHITE].opening, GetParam().opening) << GetParam().fen;
    EXPECT_EQ(ctx.score[WHITE].endgame, 0);
}

TEST_P(ShelterPenalty, ByRank) {
    auto pos = position_from(GetParam().fen);
    EvalContext ctx = context_for(*pos, WHITE);
    EXPECT_EQ(ctx.evaluate_pawns(), 0u);
    EXPECT_EQ(ctx.score[WHITE].opening, GetParam().opening) << GetParam().fen;
    EXPECT_EQ(ctx.score[WHITE].endgame, -20);
}

INSTANTIATE_TEST_SUITE_P(Ranks, StormPenalty, ::testing::ValuesIn(storm_cases));
INSTANTIATE_TEST_SUITE_P(Ranks, ShelterPenalty, ::testing::ValuesIn(shelter_cases));

}  // namespace
