/*
 * Checks the piece terms of the evaluation one at a time against exact scores. A position is built
 * from a FEN and wrapped in an EvalContext for one side, then a single term adds to that side's
 * opening and endgame totals. Special cases are rows of a table run through one parameterised
 * test. The two mobility tests sweep the count of reachable squares instead: they place blocking
 * pieces by hand, recompute the derived state, and only then build the context.
 */
#include <gtest/gtest.h>

#include "eval/eval_context.h"
#include "eval_support.h"

namespace {

using Term = void (*)(EvalContext&);

struct TermCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold just
    // letters, digits and underscores.
    const char* name;
    Term term;
    const char* fen;
    // The side whose score is checked, which need not be the side to move: material_and_squares
    // scores Black with White to move.
    Side us;
    // Points from the scored side's own view, opening first: a penalty is negative for either
    // colour, as in the two shut_in_initial rows.
    PhaseScore expected;
};

// Both rows that use this rely on its four castling rights for the halved penalty, 40 / 2 = 20;
// the same board without rights costs White the full 40.
const char* const INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Each per-side term alone, on positions worked by hand.
const TermCase term_cases[] = {
    // Knight mobility: 4 x table entry in both halves.
    {"knight_a1_two_squares", add_knight_mobility, "7k/8/8/8/8/8/8/N6K w - -", WHITE, {-4, -4}},
    {"knight_e4_eight_squares", add_knight_mobility, "7k/8/8/8/4N3/8/8/7K w - -", WHITE, {16, 16}},
    // A rook sees through its own rooks, a queen through its own rooks, a rook not through its queen.
    {"rook_behind_rook", add_line_mobility, "7k/8/8/8/8/8/R7/R6K w - -", WHITE, {28, 56}},
    {"queen_behind_rook", add_line_mobility, "7k/8/8/8/8/8/R7/Q6K w - -", WHITE, {21, 42}},
    {"rook_behind_queen", add_line_mobility, "7k/8/8/8/8/8/Q7/R6K w - -", WHITE, {11, 22}},
    {"bishop_long_diagonal", add_diagonal_mobility, "7k/8/8/8/8/8/8/B6K w - -", WHITE, {15, 15}},
    // Black's rook a8, knight b8, pawn a7 and king e8: 536 + 300 + 71 + 10 and 545 + 310 + 100 - 24.
    {"material_and_squares", add_material_and_squares, "rn2k3/p7/8/8/8/8/8/4K3 w - -", BLACK, {917, 931}},
    {"bishop_pair", add_bishop_pair, "7k/8/8/8/8/8/8/BB5K w - -", WHITE, {40, 50}},
    {"single_bishop", add_bishop_pair, "7k/8/8/8/8/8/8/B6K w - -", WHITE, {0, 0}},
    // King safety: (count) x (weight).
    {"knight_on_two_zone_squares", add_king_safety, "k7/8/8/8/6n1/8/8/6K1 w - -", WHITE, {-24, 0}},
    {"one_zone_square_defended", add_king_safety, "k7/8/8/8/6n1/8/8/5RK1 w - -", WHITE, {-18, 0}},
    {"rook_on_the_king_file", add_king_safety, "k5r1/8/8/8/8/4n3/6P1/6K1 w - -", WHITE, {-50, 0}},
    {"rook_behind_one_pawn_counts", add_king_safety, "k5r1/8/8/8/6n1/6P1/8/6K1 w - -", WHITE, {-30, 0}},
    {"unattacked_king_far_from_home", add_king_safety, "k7/8/8/8/3K4/8/8/8 w - -", WHITE, {0, 0}},
    {"open_file", add_rooks_on_open_files, "7k/8/8/8/8/8/8/R6K w - -", WHITE, {12, 6}},
    {"half_open_file", add_rooks_on_open_files, "7k/p7/8/8/8/8/8/R6K w - -", WHITE, {8, 4}},
    {"own_pawn_ahead", add_rooks_on_open_files, "7k/8/8/8/8/8/P7/R6K w - -", WHITE, {0, 0}},
    // Shut in by the king: 40 with an own pawn ahead in the own half, halved while castling remains.
    {"shut_in_initial_white", add_rook_shut_in, INITIAL, WHITE, {-20, 0}},
    {"shut_in_initial_black", add_rook_shut_in, INITIAL, BLACK, {-20, 0}},
    {"shut_in_without_rights", add_rook_shut_in, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", WHITE,
     {-40, 0}},
    // Only the side's own rights count.
    {"shut_in_only_the_other_side_may_castle", add_rook_shut_in, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq -",
     WHITE, {-40, 0}},
    {"shut_in_only_this_side_may_castle", add_rook_shut_in, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",
     WHITE, {-20, 0}},
    {"shut_in_king_side", add_rook_shut_in, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w - -", WHITE, {-40, 0}},
    {"shut_in_no_pawn_ahead", add_rook_shut_in, "4k3/8/8/8/8/8/8/R1K5 w - -", WHITE, {-20, 0}},
    {"rook_on_e1_never_shut_in", add_rook_shut_in, "4k3/8/8/8/8/8/8/4RK2 w - -", WHITE, {0, 0}},
    {"deep_knight_caught", add_deep_knights, "N7/8/2k5/8/8/8/8/7K w - -", WHITE, {-80, -100}},
    {"deep_knight_covered_by_pawn", add_deep_knights, "N7/8/2k5/P7/8/8/8/7K w - -", WHITE, {0, 0}},
    {"deep_knight_caught_by_bishop", add_deep_knights, "N2b4/8/8/8/8/8/8/k6K w - -", WHITE, {-80, 0}},
    {"bishop_trapped_king_near", add_trapped_bishops, "2k5/B1p5/1p6/8/8/8/8/7K w - -", WHITE, {-80, -100}},
    {"bishop_trapped", add_trapped_bishops, "4k3/B1p5/1p6/8/8/8/8/7K w - -", WHITE, {-80, 0}},
    {"bishop_blocked_by_loose_pawn", add_trapped_bishops, "4k3/B7/1p6/8/8/8/8/7K w - -", WHITE, {0, 0}},
    // Hanging pieces by kind.
    {"hanging_pawn", add_hanging_pieces, "3r3k/8/8/8/3P4/8/8/K7 w - -", WHITE, {-6, -11}},
    {"hanging_knight", add_hanging_pieces, "3r3k/8/8/8/3N4/8/8/K7 w - -", WHITE, {-14, -18}},
    {"hanging_bishop", add_hanging_pieces, "3r3k/8/8/8/3B4/8/8/K7 w - -", WHITE, {-14, -18}},
    {"hanging_rook", add_hanging_pieces, "3r3k/8/8/8/3R4/8/8/K7 w - -", WHITE, {-21, -25}},
    {"hanging_queen", add_hanging_pieces, "3r3k/8/8/8/3Q4/8/8/K7 w - -", WHITE, {-35, -39}},
    {"king_in_check", add_hanging_pieces, "3r3k/8/8/8/3K4/8/8/8 w - -", WHITE, {-629, -633}},
    {"knight_guarded_by_pawn", add_hanging_pieces, "3r3k/8/8/8/3N4/2P5/8/K7 w - -", WHITE, {0, 0}},
    {"knight_attacked_by_pawn", add_hanging_pieces, "7k/8/8/4p3/3N4/2P5/8/K7 w - -", WHITE, {-14, -18}},
    {"pawn_guarded_by_rook", add_hanging_pieces, "3r3k/8/8/8/3P4/8/8/K2R4 w - -", WHITE, {0, 0}},
};

class PieceTerms : public ::testing::TestWithParam<TermCase> {};

TEST_P(PieceTerms, AddsExactly) {
    const TermCase& c = GetParam();
    auto pos = position_from(c.fen);
    EvalContext ctx = context_for(*pos, c.us);
    c.term(ctx);
    EXPECT_EQ(ctx.score[c.us].opening, c.expected.opening);
    EXPECT_EQ(ctx.score[c.us].endgame, c.expected.endgame);
    // The other side must stay at zero. A term that also touched the opponent's totals would pass
    // the two checks above and fail here.
    EXPECT_EQ(ctx.score[c.us ^ 1].opening, 0);
    EXPECT_EQ(ctx.score[c.us ^ 1].endgame, 0);
}

// The lambda replaces the default index with the row's name, so a failure reads
// Positions/PieceTerms.AddsExactly/hanging_pawn and that row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Positions, PieceTerms, ::testing::ValuesIn(term_cases),
                         [](const ::testing::TestParamInfo<TermCase>& info) { return info.param.name; });

TEST(KnightMobility, ByReachableSquares) {
    // A knight on e4; own pawns on its squares take them out of reach one by one.
    const int expected[9] = {-3, -2, -1, 0, 1, 2, 3, 4, 4};
    // Squares count from a1 = 0 along each rank, so d2 is 8 + 3 = 11.
    const Square targets[8] = {11, 13, 18, 22, 34, 38, 43, 45};  // d2 f2 c3 g3 c5 g5 d6 f6
    // The bound is inclusive: no pawns leave eight squares and eight pawns leave none, so all nine
    // table entries are used.
    for (int blocked = 0; blocked <= 8; ++blocked) {
        auto pos = position_from("7k/8/8/8/4N3/8/8/K7 w - -");
        for (int i = 0; i < blocked; ++i)
            pos->add_piece(WHITE, PAWN, targets[i]);
        // The pawns went in after the FEN was read, so the derived state is recomputed before the
        // context is built from the position.
        pos->compute_derived_state();
        EvalContext ctx = context_for(*pos, WHITE);
        add_knight_mobility(ctx);
        // With three pawns, on d2, f2 and c3, n is 5, the table gives 2 and both halves must be 8.
        const int n = 8 - blocked;
        EXPECT_EQ(ctx.score[WHITE].opening, 4 * expected[n]) << n << " squares";
        EXPECT_EQ(ctx.score[WHITE].endgame, 4 * expected[n]) << n << " squares";
    }
}

// A white slider on d4 that reaches exactly n squares along its diagonals or its lines: each
// ray ends on an enemy knight where it should stop, or is closed at once by an own pawn.
std::unique_ptr<Position> slider_reaching(PieceKind kind, bool diagonal, int n) {
    struct Ray {
        // Added to the square number for each step along the ray: 9 is one rank up and one file to
        // the right.
        int step;
        int length;
    };
    // Lengths hold for d4 only and exclude d4 itself. The diagonals add up to 13 squares and the
    // lines to 14, the largest n each can satisfy.
    const Ray diagonals[4] = {{9, 4}, {7, 3}, {-7, 3}, {-9, 3}};
    const Ray lines[4] = {{8, 4}, {1, 4}, {-1, 3}, {-8, 3}};
    const Square d4 = 27;
    // The kings on a8 and h1 stand on none of the eight rays from d4, so they shorten no ray.
    auto pos = position_from("k7/8/8/8/8/8/8/7K w - -");
    pos->add_piece(WHITE, kind, d4);
    // The conditional yields an array to loop over only because both arrays have the same type and
    // size; with different lengths it would decay to a pointer and not compile.
    for (const Ray& ray : diagonal ? diagonals : lines) {
        // Rays are filled in order until n is used up. A bishop with n = 5 takes all four squares
        // to h8, then one on the next ray, where a knight on c5 is itself the reached square;
        // pawns on e3 and c3 close the other two. A ray filled to the edge needs no blocker.
        const int reach = n < ray.length ? n : ray.length;
        n -= reach;
        if (reach == 0)
            pos->add_piece(WHITE, PAWN, d4 + ray.step);
        else if (reach < ray.length)
            pos->add_piece(BLACK, KNIGHT, d4 + reach * ray.step);
    }
    pos->compute_derived_state();
    return pos;
}

TEST(SliderMobility, ByReachableSquares) {
    const int bishop_mobility_by_count[14] = {-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 5, 6, 6, 7};
    const int rook_mobility_by_count[15] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 6, 7, 7};
    struct Slider {
        PieceKind kind;
        bool diagonal;
        PhaseScore weight;
    };
    // The queen appears twice because her diagonals and lines are scored by separate terms. Her
    // rays of the other kind stay open, which does no harm as only one term runs.
    const Slider sliders[] = {
        {BISHOP, true, {5, 5}}, {QUEEN, true, {1, 2}}, {ROOK, false, {2, 4}}, {QUEEN, false, {1, 2}}};
    for (const Slider& s : sliders) {
        // The upper bounds are the ray totals and also the last indices of the two tables.
        for (int n = 0; n <= (s.diagonal ? 13 : 14); ++n) {
            auto pos = slider_reaching(s.kind, s.diagonal, n);
            EvalContext ctx = context_for(*pos, WHITE);
            if (s.diagonal)
                add_diagonal_mobility(ctx);
            else
                add_line_mobility(ctx);
            // The queen shares the bishop's and the rook's tables and differs only in weight: at
            // 14 squares a rook expects 7 x {2, 4} = {14, 28}, a queen {7, 14}.
            const int t = s.diagonal ? bishop_mobility_by_count[n] : rook_mobility_by_count[n];
            EXPECT_EQ(ctx.score[WHITE].opening, t * s.weight.opening) << pos->to_fen() << ": " << n;
            EXPECT_EQ(ctx.score[WHITE].endgame, t * s.weight.endgame) << pos->to_fen() << ": " << n;
        }
    }
}

}  // namespace
