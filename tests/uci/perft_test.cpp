#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/movegen.h"
#include "uci/perft.h"

namespace {

TEST(Perft, ShallowDepthsCountMoves) {
    Position pos;
    pos.load_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(perft(pos, 1), 20u);
    EXPECT_EQ(perft(pos, 0), 20u);
    EXPECT_EQ(perft(pos, -3), 20u);
    EXPECT_EQ(perft(pos, 3), 8902u);
    pos.load_fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(perft(pos, 1), 0u);
    EXPECT_EQ(perft(pos, 3), 0u);
}

std::vector<std::string> run_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    std::string line;
    int c;
    while ((c = fgetc(p)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    pclose(p);
    return lines;
}

// The whole output of the perft mode: every row's FEN, its root moves in generation order with
// their counts, then the speed line.
TEST(PerftMode, PrintsEveryRowAndTheSpeed) {
    const std::vector<std::string> lines = run_lines(std::string(VOMTARN_BINARY) + " perft 2>&1");
    ASSERT_FALSE(lines.empty());

    std::vector<std::string> expected;
    Position pos;
    for (const PerftCase* row = perft_cases; row->fen; ++row) {
        expected.push_back(row->fen);
        pos.load_fen(row->fen);
        Move moves[MOVE_LIST_CAPACITY];
        Move* end = generate_legal_moves(pos, moves);
        for (Move* m = moves; m != end; ++m) {
            pos.make_move(*m);
            expected.push_back(move_to_string(*m) + "\t" + std::to_string(perft(pos, row->depth - 1)));
            pos.unmake_move();
        }
    }
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    const std::string& speed = lines.back();
    EXPECT_EQ(speed.rfind("speed: ", 0), 0u) << speed;
    EXPECT_EQ(speed.substr(speed.size() - 9), " leaf/sec") << speed;
    EXPECT_GT(std::stoll(speed.substr(7)), 0);

    // Row 4's root moves, in the order of generation.
    const char* const row4[] = {"e1g1", "h1f1", "h1g1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6",
                                "h1h7", "h1h8", "e1d1", "e1f1", "e1d2", "e1e2", "e1f2"};
    size_t at = 0;
    while (at < lines.size() && lines[at] != "5k2/8/8/8/8/8/8/4K2R w K - 0 1")
        ++at;
    ASSERT_LT(at + 15, lines.size());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(lines[at + 1 + i].substr(0, lines[at + 1 + i].find('\t')), row4[i]);
}

}  // namespace
