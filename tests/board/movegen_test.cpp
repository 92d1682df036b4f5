#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "support/board_check.h"

namespace {

std::vector<std::string> legal_moves(const char* fen) {
    Position pos;
    pos.load_fen(fen);
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(pos, moves);
    std::vector<std::string> texts;
    for (Move* m = moves; m != end; ++m)
        texts.push_back(move_to_string(*m));
    return texts;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

struct OrderCase {
    const char* fen;
    const char* moves;  // exact order of generation
};

TEST(MoveGeneration, OrderOfWriting) {
    const OrderCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1",
         "e1g1 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 e1d1 e1f1 e1d2 e1e2 e1f2"},
        // Pawns on c4 and e4 both take d5: the one from the h side first.
        {"4k3/8/8/3n4/2P1P3/8/8/4K3 w - - 0 1",
         "e1d1 e1f1 e1d2 e1e2 e1f2 c4c5 e4d5 c4d5 e4e5"},
        // Promotions by destination, queen knight rook bishop at each.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         "e1d1 e1f1 e1d2 e1e2 e1f2 b7a8q b7a8n b7a8r b7a8b b7b8q b7b8n b7b8r b7b8b"},
        // A queen's line moves and diagonal moves come in separate blocks, the bishop's between them.
        {"2k5/8/8/8/8/8/8/QB5K w - - 0 1",
         "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b2 a1c3 a1d4 a1e5 a1f6 a1g7 a1h8 b1a2 b1c2 b1d3 b1e4 b1f5 b1g6 b1h7 h1g1 h1g2 h1h2"},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(legal_moves(c.fen), split(c.moves)) << c.fen;
}

struct SetCase {
    const char* fen;
    const char* moves;  // as a set: sorted comparison
};

TEST(MoveGeneration, LegalityEdgeCases) {
    const SetCase cases[] = {
        // Double check: king moves only, although the knight could take the rook.
        {"4k3/8/8/8/7b/8/2N5/r3K3 w - - 0 1", "e1d2 e1e2"},
        // A rook checking from afar: the square behind the king is not offered.
        {"8/8/8/8/r3K3/8/8/7k w - - 0 1", "e4d3 e4e3 e4f3 e4d5 e4e5 e4f5"},
        // An undefended queen next to the king: the king takes it, and so does the knight.
        {"7k/8/8/8/8/1N6/3q4/4K3 w - - 0 1", "e1f1 e1d2 b3d2"},
        // The same queen defended: no king capture.
        {"3r3k/8/8/8/8/1N6/3q4/4K3 w - - 0 1", "e1f1 b3d2"},
        // A pinned knight has no moves; a pinned bishop slides along the pin and takes the pinner.
        {"4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2c3 d2b4 d2a5 e1d1 e1f1 e1e2 e1f2"},
        {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", "e1d1 e1f1 e1e2 e1f2"},
        // Checkmate and stalemate.
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ""},
        {"7k/8/6QK/8/8/8/8/8 b - - 0 1", ""},
    };
    for (const SetCase& c : cases) {
        std::vector<std::string> got = legal_moves(c.fen);
        std::vector<std::string> want = split(c.moves);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.fen;
    }
}

bool has_move(const char* fen, const char* move) {
    for (const std::string& m : legal_moves(fen))
        if (m == move)
            return true;
    return false;
}

TEST(MoveGeneration, CastlingAndPawnRules) {
    EXPECT_TRUE(has_move("1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1"));
    EXPECT_FALSE(has_move("3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1"));
    EXPECT_FALSE(has_move("4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"));
    // Pawn on its start rank blocked right ahead: no push; blocked two ahead: single push only.
    EXPECT_FALSE(has_move("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e3"));
    EXPECT_FALSE(has_move("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4"));
    EXPECT_TRUE(has_move("4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e3"));
    EXPECT_FALSE(has_move("4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e4"));
    // Pinned along its file: pushes (double too), no capture.
    EXPECT_TRUE(has_move("4r1k1/8/8/8/8/3b4/4P3/4K3 w - - 0 1", "e2e4"));
    EXPECT_FALSE(has_move("4r1k1/8/8/8/8/3b4/4P3/4K3 w - - 0 1", "e2d3"));
    // Pinned along a diagonal: only the capture of the pinner.
    EXPECT_TRUE(has_move("6k1/8/8/8/8/5b2/4P3/3K4 w - - 0 1", "e2f3"));
    EXPECT_FALSE(has_move("6k1/8/8/8/8/5b2/4P3/3K4 w - - 0 1", "e2e3"));
    // En passant that would leave both pawns off the king's rank.
    EXPECT_FALSE(has_move("8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1", "b5c6"));
    // En passant uncovering a bishop's diagonal through the taken pawn.
    EXPECT_FALSE(has_move("8/5b2/8/3pP3/8/8/K7/6k1 w - d6 0 1", "e5d6"));
    EXPECT_TRUE(has_move("8/8/8/3pP3/8/8/K7/6k1 w - d6 0 1", "e5d6"));
    // The checking pawn that just made its double push may be taken en passant.
    EXPECT_TRUE(has_move("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3"));
    // Two pawns may take en passant on one square: the h-side pawn first.
    EXPECT_EQ(legal_moves("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1"),
              split("e1d1 e1f1 e1d2 e1e2 e1f2 c5c6 e5d6 c5d6 e5e6"));
    // A seventh-rank pawn blocked ahead promotes only by capture.
    EXPECT_EQ(legal_moves("3nn1k1/4P3/8/8/8/8/8/K7 w - - 0 1"),
              split("a1b1 a1a2 a1b2 e7d8q e7d8n e7d8r e7d8b"));
    // An en-passant square no pawn can reach adds nothing.
    EXPECT_EQ(legal_moves("4k3/8/8/8/8/8/8/4K3 w - a6 0 1").size(), 5u);
}

// Fifteen pieces of one kind beside the king; the counts are worked out piece by piece.
TEST(MoveGeneration, CountsWithFifteenPiecesOfAKind) {
    struct CountCase {
        const char* fen;
        size_t count;
    };
    const CountCase cases[] = {
        // a2 10, a5 13, a6 14, b3 18, b8 11, c1 14, c8 13, d4 26, e1 12, e8 14, f1 9, f3 21, f8 13,
        // g5 20, h2 14 and the king 4: more than the 218 of the richest position a game can reach.
        {"1QQ1QQ2/7k/Q7/Q5Q1/3Q3K/1Q3Q2/Q6Q/2Q1QQ2 w - - 0 1", 226},
        // Only the second rank moves: up the file and both diagonals, a2 to g2 12 12 13 13 13 13 12
        // (the g7 pawn cuts b2's diagonal and g2's file short), and the king to g3 and h3.
        {"7k/6p1/8/8/8/8/QQQQQQQK/QQQQQQQQ w - - 0 1", 90},
        // Eight pushes to the last rank, four promotions each, and three king moves.
        {"8/PPPPPPPP/PPPPPPP1/8/8/8/8/K6k w - - 0 1", 35},
        {"k6K/8/8/8/8/1ppppppp/pppppppp/8 b - - 0 1", 35},
        // First rank 1 + 6 x 2, second rank 2 3 4 4 4 4 3 2; the king is boxed in.
        {"4k3/8/8/8/8/8/NNNNNNNN/NNNNNNNK w - - 0 1", 39},
        // Light squares only; the fourth-rank bishops move, a4 4, c4 6, e4 7, g4 5, the king to g1 and h2.
        {"7k/8/8/8/B1B1B1B1/1B1B1B1B/B1B1B1B1/1B1B1B1K w - - 0 1", 24},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(legal_moves(c.fen).size(), c.count) << c.fen;
}

TEST(MoveGeneration, QueueStylePromotionsOnlyToQueen) {
    Position pos;
    pos.load_fen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_pawn_moves(pos, ~pos.side_squares[WHITE], moves, false);
    std::vector<std::string> texts;
    for (Move* m = moves; m != end; ++m)
        texts.push_back(move_to_string(*m));
    EXPECT_EQ(texts, split("a7a8q a7b8q"));
}

TEST(MoveText, Forms) {
    struct Case { Move move; const char* text; };
    const Case cases[] = {
        {NO_MOVE, "a1a1"},
        {make_move_word(12, 28), "e2e4"},
        {make_move_word(52, 60, KIND_PROMOTION, QUEEN), "e7e8q"},
        {make_move_word(8, 0, KIND_PROMOTION, KNIGHT), "a2a1n"},
        {make_move_word(8, 0, KIND_PROMOTION, BISHOP), "a2a1b"},
        {make_move_word(8, 0, KIND_PROMOTION, ROOK), "a2a1r"},
        {make_move_word(4, 6, KIND_CASTLING), "e1g1"},
        {make_move_word(36, 43, KIND_EN_PASSANT), "e5d6"},
        {static_cast<Move>(make_move_word(36, 43, KIND_NORMAL) | 0x3000), "e5d6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_to_string(c.move), c.text);
    EXPECT_EQ(square_to_string(0), "a1");
    EXPECT_EQ(square_to_string(7), "h1");
    EXPECT_EQ(square_to_string(56), "a8");
    EXPECT_EQ(square_to_string(63), "h8");
}

}  // namespace
