/*
 * Pins chosen entries of the evaluation tables to literal values, so a change in how they are
 * built shows up as a named square. Squares count from a1 = 0, and the piece-square table is
 * written from white's side: a black piece's square is mirrored with ^ 56, which flips the rank
 * and keeps the file. The home-square distances have a separate half for each side instead.
 */
#include <gtest/gtest.h>

#include "eval/piece_square.h"

namespace {

Square sq(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

struct PieceSquareCase {
    PieceKind kind;
    const char* square;
    int opening;
    int endgame;
};

// Entries for pieces other than the king already hold the piece's worth: a knight reads 290 on a1
// and 350 on e5, around its value of 330. The king's hold a small adjustment without its 20000.
TEST(PieceSquareTable, TellingEntries) {
    const PieceSquareCase cases[] = {
        {PAWN, "a2", 71, 100},     {PAWN, "d2", 83, 100},     {PAWN, "d3", 93, 100},     {PAWN, "d5", 93, 100},
        {PAWN, "d4", 103, 100},    {PAWN, "e4", 103, 100},    {KNIGHT, "a1", 290, 300},  {KNIGHT, "b1", 300, 310},
        {KNIGHT, "g1", 300, 310},  {KNIGHT, "e4", 345, 340},  {KNIGHT, "e5", 350, 340},  {BISHOP, "a1", 312, 312},
        {BISHOP, "c1", 314, 321},  {BISHOP, "f1", 314, 321},  {BISHOP, "b2", 330, 324},  {BISHOP, "d4", 338, 336},
        {ROOK, "a1", 536, 545},    {ROOK, "h1", 536, 545},    {ROOK, "d1", 548, 545},    {ROOK, "d7", 556, 553},
        {QUEEN, "a1", 995, 976},   {QUEEN, "d1", 995, 992},   {QUEEN, "d4", 1000, 1008}, {KING, "a1", 40, -72},
        {KING, "c1", 30, -36},     {KING, "e1", 10, -24},     {KING, "g1", 50, -48},     {KING, "d4", -30, 24},
    };
    for (const PieceSquareCase& c : cases) {
        const PhaseScore v = piece_square_table[c.kind][sq(c.square)];
        EXPECT_EQ(v.opening, c.opening) << c.kind << " " << c.square;
        EXPECT_EQ(v.endgame, c.endgame) << c.kind << " " << c.square;
    }
}

TEST(PieceSquareTable, BishopPenaltyCoversTheWholeFirstRankAndDiagonalsTheirCorners) {
    // Black reads the table mirrored, so a black bishop on a8..h8 gets the first-rank penalty.
    EXPECT_EQ(piece_square_table[BISHOP][sq("h1")].opening, 312);
    // h1 and h8 both end a long diagonal, so the 10 points between 312 and 322 are the first-rank
    // penalty alone.
    EXPECT_EQ(piece_square_table[BISHOP][sq("h8")].opening, 322);
    EXPECT_EQ(piece_square_table[BISHOP][sq("a8") ^ 56].opening, 312);
    EXPECT_EQ(piece_square_table[KNIGHT][sq("b8") ^ 56].opening, 300);
    EXPECT_EQ(piece_square_table[KNIGHT][sq("b8") ^ 56].endgame, 310);
}

// 2 x 300 for the knights, 2 x 314 for the bishops, 2 x 536 for the rooks and 995 for the queen
// give 3295; king and pawns are left out.
TEST(PieceSquareTable, InitialMaterialOfOneSide) {
    const char* pieces[] = {"b1", "g1"};
    int material = 0;
    for (const char* s : pieces)
        material += piece_square_table[KNIGHT][sq(s)].opening;
    material += piece_square_table[BISHOP][sq("c1")].opening + piece_square_table[BISHOP][sq("f1")].opening;
    material += piece_square_table[ROOK][sq("a1")].opening + piece_square_table[ROOK][sq("h1")].opening;
    material += piece_square_table[QUEEN][sq("d1")].opening;
    EXPECT_EQ(material, 3295);
}

TEST(PieceValue, Constants) {
    const PhaseScore expected[7] = {{80, 100}, {330, 330}, {330, 330}, {545, 545}, {1000, 1000}, {20000, 20000}, {0, 0}};
    // The loop includes EMPTY, whose zero entry lets the value of an empty square be looked up
    // without a special case.
    for (PieceKind k = PAWN; k <= EMPTY; ++k) {
        EXPECT_EQ(piece_value[k].opening, expected[k].opening) << k;
        EXPECT_EQ(piece_value[k].endgame, expected[k].endgame) << k;
    }
}

// The distance is in king steps, the larger of the file and rank differences, to the nearer of b1
// and e1: from g1, e1 is 2 away and b1 is 5, so 2.
TEST(HomeSquareDistance, NearestHomeSquare) {
    struct Case {
        const char* square;
        int distance;
    };
    const Case cases[] = {{"e1", 0}, {"b1", 0}, {"a1", 1}, {"c1", 1}, {"d1", 1}, {"f1", 1}, {"a2", 1},
                          {"g1", 2}, {"h1", 3}, {"d4", 3}, {"h8", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(home_square_distance[WHITE][sq(c.square)], c.distance) << c.square;
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(home_square_distance[BLACK][s], home_square_distance[WHITE][s ^ 56]) << s;
        EXPECT_EQ(home_square_distance[WHITE][s] == 0, s == sq("b1") || s == sq("e1")) << s;
    }
}

}  // namespace
