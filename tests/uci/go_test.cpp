#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "uci/go_command.h"
#include "uci_support.h"

namespace {

GoCommand read_go(const std::string& words, Side turn, bool limit_strength = false, int elo = 1400) {
    std::istringstream in(words);
    return read_go_command(in, turn, limit_strength, elo);
}

struct Fields {
    int time, increment, movetime, depth, movestogo;
    uint64_t nodes;
    bool infinite;
};

Fields fields(const GoCommand& go) {
    const GoParameters& p = go.params;
    return {p.time, p.increment, p.movetime, p.depth, p.movestogo, p.nodes, go.infinite};
}

void expect_fields(const std::string& words, Side turn, const Fields& want, bool limit_strength = false) {
    const Fields got = fields(read_go(words, turn, limit_strength));
    EXPECT_EQ(got.time, want.time) << words;
    EXPECT_EQ(got.increment, want.increment) << words;
    EXPECT_EQ(got.movetime, want.movetime) << words;
    EXPECT_EQ(got.depth, want.depth) << words;
    EXPECT_EQ(got.movestogo, want.movestogo) << words;
    EXPECT_EQ(got.nodes, want.nodes) << words;
    EXPECT_EQ(got.infinite, want.infinite) << words;
}

TEST(GoCommand, ReadsTheSideToMovesClockAndTheLimits) {
    expect_fields("wtime 1000 btime 2000", BLACK, {2000, 0, 0, 0, 0, 0, false});
    expect_fields("wtime 1000 btime 2000 winc 10 binc 20", WHITE, {1000, 10, 0, 0, 0, 0, false});
    expect_fields("movestogo 12 movetime 500 depth 7 nodes 123456789012", WHITE, {0, 0, 500, 7, 12, 123456789012u, false});
    expect_fields("infinite", WHITE, {0, 0, 0, 0, 0, 0, true});
    expect_fields("ponder searchmoves e2e4 d2d4 mate 3 depth 2", WHITE, {0, 0, 0, 2, 0, 0, false});
    expect_fields("", WHITE, {0, 0, 0, 0, 0, 0, false});
    // A word that does not read as a number ends the line.
    expect_fields("depth x movetime 500", WHITE, {0, 0, 0, 0, 0, 0, false});
    expect_fields("depth 3 nodes many depth 5", WHITE, {0, 0, 0, 3, 0, 0, false});
    expect_fields("depth -1", WHITE, {0, 0, 0, -1, 0, 0, false});
}

TEST(GoCommand, ANumberIsOneWordThatSaturatesAtItsFieldsRange) {
    // The words after a number past its range are still read.
    expect_fields("depth 99999999999 infinite", WHITE, {0, 0, 0, 2147483647, 0, 0, true});
    expect_fields("nodes 99999999999999999999999 movetime 300", WHITE, {0, 0, 300, 0, 0, UINT64_MAX, false});
    expect_fields("nodes 18446744073709551615 depth 4", WHITE, {0, 0, 0, 4, 0, UINT64_MAX, false});
    expect_fields("wtime 99999999999 winc -99999999999 movestogo 5", WHITE,
                  {2147483647, -2147483647 - 1, 0, 0, 5, 0, false});
    expect_fields("nodes -5 depth 2", WHITE, {0, 0, 0, 2, 0, 0, false});
    // What follows the digits in the word is dropped with them, as a stream would leave it.
    expect_fields("depth 5x movetime 10", WHITE, {0, 0, 10, 5, 0, 0, false});
    expect_fields("movestogo +7", WHITE, {0, 0, 0, 0, 7, 0, false});
}

TEST(GoCommand, MovetimeOfZeroMeansMoveNowOnlyAlone) {
    expect_fields("movetime 0 wtime 60000 btime 60000", WHITE, {60000, 0, 0, 0, 0, 0, false});
    expect_fields("btime 500 movetime -3", BLACK, {500, 0, 0, 0, 0, 0, false});
    expect_fields("movetime 0 depth 5", WHITE, {0, 0, 0, 5, 0, 0, false});
    expect_fields("nodes 100 movetime 0", WHITE, {0, 0, 0, 0, 0, 100, false});
    expect_fields("movetime 0 infinite", WHITE, {0, 0, 1, 0, 0, 0, true});
    // The other side's clock is no limit of ours.
    expect_fields("movetime 0 btime 60000", WHITE, {0, 0, 1, 0, 0, 0, false});
}

TEST(GoCommand, ClockThatHasRunOutStillGetsTheSmallestLimit) {
    expect_fields("wtime 0 btime 5000", WHITE, {1, 0, 0, 0, 0, 0, false});
    expect_fields("wtime -300", WHITE, {1, 0, 0, 0, 0, 0, false});
    expect_fields("btime -2147483648 binc 0", BLACK, {1, 0, 0, 0, 0, 0, false});
    // An increment keeps the clock as given: the time allotment gives it its smallest limit.
    expect_fields("wtime -50 winc 100", WHITE, {-50, 100, 0, 0, 0, 0, false});
    expect_fields("movetime 0", WHITE, {0, 0, 1, 0, 0, 0, false});
    expect_fields("movetime -7", WHITE, {0, 0, 1, 0, 0, 0, false});
    // The other side's clock is no limit of ours.
    expect_fields("btime 0", WHITE, {0, 0, 0, 0, 0, 0, false});
}

TEST(GoCommand, StrengthLimitGivesANodeBudgetAndKeepsTheClock) {
    expect_fields("depth 3", WHITE, {0, 0, 0, 0, 0, 256, false}, true);
    expect_fields("nodes 5 wtime 6000 winc 50 movestogo 4 infinite", WHITE, {6000, 50, 0, 0, 4, 256, true}, true);
    expect_fields("movetime 200 btime 0", BLACK, {1, 0, 200, 0, 0, 256, false}, true);
    EXPECT_EQ(strength_node_budget(1400), 256u);
    // A little over 2^20 at the top of the range, and more for every step up.
    EXPECT_GT(strength_node_budget(2600), uint64_t{1} << 20);
    EXPECT_LT(strength_node_budget(2600), uint64_t{1} << 21);
    for (int elo = 1400; elo < 2600; elo += 100)
        EXPECT_LT(strength_node_budget(elo), strength_node_budget(elo + 100)) << elo;
    EXPECT_EQ(read_go("", WHITE, true, 2600).params.nodes, strength_node_budget(2600));
}

TEST(GoSearch, NegativeDepthAnswersWithoutSearching) {
    EngineProcess engine;
    std::vector<std::string> lines;
    EXPECT_EQ(search_reply(engine, "go depth -1", &lines), "a1a1");
    EXPECT_EQ(lines.size(), 1u);
}

TEST(GoSearch, DepthOnePrintsOneLine) {
    EngineProcess engine;
    std::vector<std::string> lines;
    const std::string move = search_reply(engine, "go depth 1", &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(starts_with(lines[0], "info score cp ")) << lines[0];
    EXPECT_NE(lines[0].find(" depth 1 "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 5), " " + move);
}

// Each of these would search without any limit if the clock were taken as "not given".
TEST(GoSearch, SpentClocksStillEnd) {
    EngineProcess engine;
    engine.send("position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    for (const std::string go : {"go wtime 0 btime 0", "go wtime -1000 btime 9000 winc 0", "go movetime 0",
                                 "go wtime 0 winc 0 movestogo 1"}) {
        const std::string move = search_reply(engine, go);
        EXPECT_TRUE(is_legal_text("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", move))
            << go << ": " << move;
    }
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value 2600");
    const std::string move = search_reply(engine, "go btime 100000 wtime 0 depth 2");
    EXPECT_TRUE(is_legal_text("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", move)) << move;
}

// With the strength limit the search runs on its node budget whatever depth is asked for.
TEST(GoSearch, StrengthLimitIgnoresDepth) {
    EngineProcess engine;
    engine.send("setoption name UCI_LimitStrength value true");
    std::vector<std::string> lines;
    search_reply(engine, "go depth 1", &lines);
    const std::vector<std::string> info = lines_starting(lines, "info ");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back().find(" depth 1 "), std::string::npos) << "searched beyond depth 1: " << info.back();
    for (const std::string& l : info) {
        std::istringstream in(l.substr(l.find(" nodes ") + 7));
        uint64_t nodes = 0;
        in >> nodes;
        // The budget is looked at every 256 nodes, once depth 1 is done.
        EXPECT_LE(nodes, 512u) << l;
    }
}

TEST(GoSearch, SearchesWithoutMovesAnswerNoMove) {
    EngineProcess engine;
    // Mated and stalemated: there is no move to give.
    for (const std::string fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        engine.send("position fen " + fen);
        EXPECT_EQ(search_reply(engine, "go depth 2"), "a1a1") << fen;
    }
}

} // namespace
