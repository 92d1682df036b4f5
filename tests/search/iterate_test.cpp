#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "board/move_text.h"
#include "search/iterate.h"
#include "search/search_support.h"
#include "support/board_check.h"
#include "uci/options.h"

namespace {

class Deepening : public ::testing::Test {
protected:
    void SetUp() override { fresh_search_state(); }
};

// Every line of a search that ran to its end, in order of depth.
void expect_complete_lines(const std::vector<std::string>& lines, int deepest) {
    int depth = 0;
    for (const std::string& line : lines) {
        ASSERT_EQ(line.rfind("info score cp ", 0), 0u) << line;
        const int d = static_cast<int>(info_field(line, "depth"));
        if (line.find(" pv") != std::string::npos) {
            EXPECT_EQ(d, depth + 1) << line;
            depth = d;
        } else {
            EXPECT_TRUE(line.size() > 11 && (line.substr(line.size() - 11) == " upperbound" ||
                                             line.substr(line.size() - 11) == " lowerbound"))
                << line;
        }
    }
    EXPECT_EQ(depth, deepest);
}

TEST(TimeAllotment, Examples) {
    struct Case {
        int time, increment, movetime, movestogo;
        int normal, longest;
    };
    const Case cases[] = {
        {60000, 1000, 0, 0, 3000, 4750},
        {60000, 0, 0, 10, 6000, 10000},
        {0, 0, 5000, 0, 5000, 5000},
        {60000, 1000, 5000, 10, 5000, 5000},
        {50, 0, 0, 0, 1, 1},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 40, 0, 0},
        {0, 2000, 0, 0, 1, 1},
        {1000, 500, 0, 1, 900, 900},
        {300000, 0, 0, 0, 10000, 18750},
    };
    for (const Case& c : cases) {
        GoParameters p;
        p.time = c.time;
        p.increment = c.increment;
        p.movetime = c.movetime;
        p.movestogo = c.movestogo;
        allot_time(p);
        EXPECT_EQ(normal_time_limit, c.normal) << c.time << " " << c.increment << " " << c.movetime;
        EXPECT_EQ(max_time_limit, c.longest) << c.time << " " << c.increment << " " << c.movetime;
    }
}

TEST_F(Deepening, DepthLimits) {
    // Bare kings: every position below the root is drawn at once, so each depth is cheap.
    struct Case {
        int depth;
        int deepest;
    };
    for (const Case c : {Case{1, 1}, Case{5, 5}, Case{126, 126}, Case{0, 127}, Case{127, 127}, Case{500, 127}}) {
        auto pos = search_position("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
        const SearchRun run = run_search(*pos, depth_limit(c.depth));
        expect_complete_lines(run.lines, c.deepest);
        EXPECT_NE(run.move, NO_MOVE);
    }
}

TEST_F(Deepening, BareKingsScoreTheDrawForTheSideToMove) {
    // The root is searched; its five replies are drawn by material before anything else.
    auto pos = search_position("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
    const SearchRun run = run_search(*pos, depth_limit(4));
    ASSERT_EQ(run.lines.size(), 4u);
    for (int d = 1; d <= 4; ++d) {
        const std::string& line = run.lines[d - 1];
        EXPECT_EQ(without_time(line), "info score cp -25 depth " + std::to_string(d) + " nodes " +
                                          std::to_string(6 * d) + " pv")
            << line;
    }
    EXPECT_EQ(move_to_string(run.move), "e1d1");

    const int saved = option_contempt;
    option_contempt = 0;
    const SearchRun neutral = run_search(*pos, depth_limit(1));
    option_contempt = saved;
    ASSERT_EQ(neutral.lines.size(), 1u);
    EXPECT_EQ(info_field(neutral.lines[0], "cp"), 0);
}

TEST_F(Deepening, RootWithoutMoves) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", -25},     // stalemate
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -32000},  // checkmate
    };
    // One node a root search, and from depth 4 on one more for each inner search of depth - 2.
    const int nodes[] = {0, 1, 2, 3, 5, 7, 10, 13};
    for (const Case& c : cases) {
        auto pos = search_position(c.fen);
        const SearchRun run = run_search(*pos, depth_limit(7));
        EXPECT_EQ(run.move, NO_MOVE);
        ASSERT_EQ(run.lines.size(), 7u) << c.fen;
        for (int d = 1; d <= 7; ++d)
            EXPECT_EQ(without_time(run.lines[d - 1]), "info score cp " + std::to_string(c.score) + " depth " +
                                                          std::to_string(d) + " nodes " + std::to_string(nodes[d]) +
                                                          " pv");
    }
}

TEST_F(Deepening, MateInOneAtDepthOne) {
    auto pos = search_position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    const SearchRun run = run_search(*pos, depth_limit(1));
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(info_field(run.lines[0], "cp"), 31999);
    EXPECT_NE(run.lines[0].find(" pv a1a8"), std::string::npos) << run.lines[0];
    EXPECT_EQ(move_to_string(run.move), "a1a8");

    // Deeper searches keep the mate and its distance.
    const SearchRun deeper = run_search(*pos, depth_limit(6));
    expect_complete_lines(deeper.lines, 6);
    EXPECT_EQ(info_field(deeper.lines.back(), "cp"), 31999);
    EXPECT_EQ(move_to_string(deeper.move), "a1a8");
}

TEST_F(Deepening, OneLegalMovePrintsNothing) {
    auto pos = search_position("7k/8/8/8/8/8/6q1/7K w - - 0 1");
    const SearchRun run = run_search(*pos, depth_limit(10));
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(move_to_string(run.move), "h1g2");
    EXPECT_EQ(best_root_move, run.move);
}

TEST_F(Deepening, NegativeDepthSearchesNothing) {
    auto pos = search_position("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    const SearchRun run = run_search(*pos, depth_limit(-1));
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(run.move, NO_MOVE);
    EXPECT_EQ(node_count, 0u);
}

TEST_F(Deepening, NodeLimitEndsAtABoundaryAfterDepthOne) {
    auto pos = search_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const BoardSnapshot before(*pos);
    GoParameters p;
    p.nodes = 1000;
    const SearchRun run = run_search(*pos, p);
    EXPECT_EQ(node_count, 1024u);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(info_field(run.lines[0], "depth"), 1);
    EXPECT_NE(find_legal_move(*pos, move_to_string(run.move)), NO_MOVE);
    // The search is taken back to the root it was given.
    EXPECT_TRUE(BoardSnapshot(*pos) == before);

    // Even a limit of one node lets depth 1 finish.
    p.nodes = 1;
    const SearchRun tiny = run_search(*pos, p);
    ASSERT_GE(tiny.lines.size(), 1u);
    const uint64_t first_depth_nodes = static_cast<uint64_t>(info_field(tiny.lines[0], "nodes"));
    EXPECT_EQ(node_count, (first_depth_nodes / 256 + 1) * 256);
    EXPECT_NE(tiny.move, NO_MOVE);
}

TEST_F(Deepening, StopDuringDepthOneEndsDepthTwoAtItsFirstBoundary) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    standard_input = InputBuffer{};
    standard_input.descriptor = fds[0];
    ASSERT_EQ(write(fds[1], "stop\n", 5), 5);

    auto pos = search_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const BoardSnapshot before(*pos);
    const SearchRun run = run_search(*pos, depth_limit(0));
    close(fds[1]);
    close(fds[0]);
    quiet_standard_input();

    ASSERT_EQ(run.lines.size(), 1u);
    const uint64_t first_depth_nodes = static_cast<uint64_t>(info_field(run.lines[0], "nodes"));
    EXPECT_EQ(node_count, (first_depth_nodes / 256 + 1) * 256);
    EXPECT_EQ(info_field(run.lines[0], "depth"), 1);
    EXPECT_EQ(best_root_move, run.move);
    EXPECT_NE(find_legal_move(*pos, move_to_string(run.move)), NO_MOVE);
    EXPECT_TRUE(BoardSnapshot(*pos) == before);
}

TEST_F(Deepening, ATimedSearchEndsByTheClock) {
    auto pos = search_position("r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14");
    const BoardSnapshot before(*pos);
    GoParameters p;
    p.movetime = 30;
    // Far more than 30 ms can search, so that a search deaf to the clock still ends.
    p.nodes = 2000000;
    const auto start = std::chrono::steady_clock::now();
    const SearchRun run = run_search(*pos, p);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    int deepest = 0;
    for (const std::string& line : run.lines)
        if (line.find(" pv") != std::string::npos)
            deepest = static_cast<int>(info_field(line, "depth"));
    // Depth 2 ends at node 202, before the first poll that may stop the search, so two depths
    // complete however slow the machine; neither the depth nor the node limit ended it.
    EXPECT_GE(deepest, 2);
    EXPECT_LT(deepest, 127);
    EXPECT_LT(node_count, p.nodes);
    // Every depth that the node limit leaves in reach begins from a quiet best move that loses
    // nothing by exchange, so no depth halves the limit; a re-search takes the longer limit, also
    // 30 ms under movetime. The poll stops only past it, and the margin above it is wide enough
    // for a loaded machine.
    EXPECT_EQ(poll_time_limit, 30);
    EXPECT_GT(elapsed, poll_time_limit);
    EXPECT_LT(elapsed, poll_time_limit + 1000);
    EXPECT_NE(find_legal_move(*pos, move_to_string(run.move)), NO_MOVE);
    EXPECT_TRUE(BoardSnapshot(*pos) == before);
}

TEST_F(Deepening, OnlyABestMoveThatWinsByExchangeHalvesTheLimit) {
    // Depth 2 takes its limit from depth 1's best move, and below depth 5 the window is full, so
    // no re-search replaces that limit.
    struct Case {
        const char* fen;
        int time, movetime;
        const char* best;
        int limit;
    };
    const Case cases[] = {
        // A quiet move and a trade of queens are both worth 0 by exchange.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 100000, "b1c3", 100000},
        {"rnbqkbnr/ppp2ppp/8/4p3/4P3/8/PPP2PPP/RNBQKBNR w KQkq - 0 4", 0, 100000, "d1d8", 100000},
        // The bishop takes the queen.
        {"rnb1kbnr/pppp1ppp/8/4p1q1/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1", 0, 100000, "c1g5", 50000},
        // Half of 1 ms would be no limit at all. Depth 2 ends before its first poll.
        {"rnb1kbnr/pppp1ppp/8/4p1q1/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1", 50, 0, "c1g5", 1},
    };
    for (const Case& c : cases) {
        fresh_search_state();
        auto pos = search_position(c.fen);
        GoParameters p;
        p.time = c.time;
        p.movetime = c.movetime;
        p.depth = 2;
        const SearchRun run = run_search(*pos, p);
        ASSERT_EQ(run.lines.size(), 2u) << c.fen;
        EXPECT_NE(run.lines[0].find(std::string(" pv ") + c.best), std::string::npos) << run.lines[0];
        EXPECT_EQ(poll_time_limit, c.limit) << c.fen;
    }
}

TEST_F(Deepening, LeavesThePositionAsItWasGiven) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
        "8/8/1k6/2pP4/8/8/5BK1/8 w - c6 0 2",
    };
    for (const char* fen : fens) {
        auto pos = search_position(fen);
        const BoardSnapshot before(*pos);
        const ScratchState keys = recompute_from_scratch(*pos);
        const SearchRun run = run_search(*pos, depth_limit(7));
        expect_complete_lines(run.lines, 7);
        EXPECT_TRUE(BoardSnapshot(*pos) == before) << fen;
        EXPECT_EQ(pos->state->key, keys.key);
        EXPECT_EQ(pos->state->pawn_king_key, keys.pawn_king_key);
        EXPECT_EQ(pos->state->material_signature, keys.material_signature);
        for (int side = 0; side < 2; ++side)
            for (int kind = 0; kind < 6; ++kind)
                for (int sq = 0; sq < 64; ++sq)
                    EXPECT_LE(std::abs(history_table[side][kind][sq]), 1999);
    }

    // After game moves the search takes their last position as its root.
    auto pos = search_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const char* text : {"e2e4", "e7e5", "g1f3", "b8c6"})
        pos->make_move(find_legal_move(*pos, text));
    BoardSnapshot before(*pos);
    run_search(*pos, depth_limit(6));
    EXPECT_EQ(pos->root_state, pos->state);
    before.root_state = pos->state;
    EXPECT_TRUE(BoardSnapshot(*pos) == before);
}

TEST_F(Deepening, PrincipalVariationPlaysOnlyLegalMoves) {
    // The stalemated root stores nothing, so whatever the table holds for it reaches the walk.
    auto pos = search_position("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    const BoardSnapshot before(*pos);
    const Move strangers[] = {
        make_move_word(12, 28),                          // e2e4 from an empty square
        make_move_word(63, 62),                          // the king into check
        make_move_word(53, 61, KIND_PROMOTION, QUEEN),  // the white queen "promoting"
    };
    for (const Move m : strangers) {
        tt_clear();
        tt_store(pos->probe_key(), SCORE_EXACT, 20, 0, 0, m);
        const SearchRun run = run_search(*pos, depth_limit(1));
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(without_time(run.lines[0]), "info score cp -25 depth 1 nodes 1 pv");
        EXPECT_TRUE(BoardSnapshot(*pos) == before);
    }
}

TEST_F(Deepening, LongCheckSequencesStayInsideTheRecords) {
    // Queens on an open board give checks and counter-checks without end.
    const char* const fens[] = {
        "k7/8/8/3q4/3Q4/8/8/K7 w - - 0 1",
        "6k1/8/8/8/8/8/1q6/4K2Q w - - 0 1",
    };
    for (const char* fen : fens) {
        auto pos = search_position(fen);
        const BoardSnapshot before(*pos);
        GoParameters p;
        p.nodes = 200000;
        const SearchRun run = run_search(*pos, p);
        EXPECT_FALSE(run.lines.empty());
        EXPECT_NE(find_legal_move(*pos, move_to_string(run.move)), NO_MOVE);
        EXPECT_TRUE(BoardSnapshot(*pos) == before);
    }
}

TEST_F(Deepening, ALongGameLeavesTheSearchRoomOnTheStack) {
    // The game history fills the stack but for its last few records.
    auto pos = search_position("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    for (int i = 1; i <= STATE_STACK_CAPACITY - 4; ++i)
        pos->states[i] = pos->states[0];
    pos->state = &pos->states[STATE_STACK_CAPACITY - 4];
    pos->root_state = pos->state;
    const BoardSnapshot before(*pos);
    const SearchRun run = run_search(*pos, depth_limit(8));
    expect_complete_lines(run.lines, 8);
    EXPECT_NE(find_legal_move(*pos, move_to_string(run.move)), NO_MOVE);
    EXPECT_TRUE(BoardSnapshot(*pos) == before);
}

} // namespace
