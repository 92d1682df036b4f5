#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_group.h"
#include "uci_support.h"

namespace {

// A position with one legal move: the search ends at once, by itself.
const std::string FORCED_FEN = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";

TEST(Dialogue, IsreadyIsAnsweredWhileSearching) {
    EngineProcess engine;
    engine.send("go infinite");
    engine.read_until("info ");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.sync(&lines));
    EXPECT_TRUE(lines_starting(lines, "bestmove").empty());
    engine.send("stop");
    lines.clear();
    ASSERT_TRUE(engine.read_until("bestmove ", &lines));
    const std::string move = lines.back().substr(9);
    EXPECT_TRUE(is_legal_text(START_FEN, move)) << move;
    // The search hands the position back as it found it.
    EXPECT_EQ(engine_fen(engine), START_FEN);
}

// "isready" is known by its first word, as the loop knows it, both while the search runs and
// while a finished "go infinite" holds its move.
TEST(Dialogue, IsreadyIsKnownByItsFirstWordDuringASearch) {
    for (const std::string& fen : {std::string(START_FEN), FORCED_FEN}) {
        EngineProcess engine;
        engine.send("position fen " + fen);
        engine.send("go infinite");
        if (fen == START_FEN)
            engine.read_until("info ");
        std::vector<std::string> lines;
        for (const std::string line : {"isready ", " isready", "isready\t", "isready now"}) {
            engine.send(line);
            ASSERT_TRUE(engine.read_until("readyok", &lines)) << line;
        }
        EXPECT_TRUE(lines_starting(lines, "bestmove").empty()) << fen;
        engine.send("stop");
        ASSERT_TRUE(engine.read_until("bestmove ", &lines));
        EXPECT_TRUE(is_legal_text(fen, lines.back().substr(9))) << lines.back();
    }
}

TEST(Dialogue, ALinePastTheLengthLimitIsDiscardedWithANotice) {
    EngineProcess engine;
    // A line of exactly the limit is a command like any other.
    std::string longest = "position startpos moves e2e4";
    longest += std::string((size_t{1} << 20) - longest.size(), ' ');
    engine.send(longest);
    engine.send_raw(std::string((size_t{1} << 20) + 1, 'x') + "\nposition startpos moves d2d4\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.sync(&lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"info string input line longer than 1048576 bytes discarded", "readyok"}));
    EXPECT_EQ(engine_fen(engine), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
}

// Each number is one word: one past its range saturates, and the words after it still count,
// here the movetime that ends the search. Without it the search would go on for hours.
TEST(Dialogue, ANumberPastItsRangeLeavesTheRestOfTheLineRead) {
    EngineProcess engine;
    const auto start = std::chrono::steady_clock::now();
    engine.send("go nodes 99999999999999999999999 movetime 300");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.read_until("bestmove ", &lines, 20000));
    const auto taken = std::chrono::steady_clock::now() - start;
    EXPECT_LT(taken, std::chrono::seconds(10));
    EXPECT_TRUE(is_legal_text(START_FEN, lines.back().substr(9))) << lines.back();
}

TEST(Dialogue, LinesDuringASearchRunAfterItInOrder) {
    const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    EngineProcess engine;
    engine.send("go infinite");
    engine.read_until("info ");
    engine.send("position fen " + fen);
    engine.send("eval");
    engine.send("go depth 1");
    engine.send("stop");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.read_until("bestmove ", &lines));
    EXPECT_TRUE(is_legal_text(START_FEN, lines.back().substr(9))) << lines.back();
    lines.clear();
    ASSERT_TRUE(engine.read_until("eval = ", &lines));
    EXPECT_EQ(lines[lines.size() - 2], fen);
    ASSERT_TRUE(engine.read_until("bestmove ", &lines));
    EXPECT_TRUE(is_legal_text(fen, lines.back().substr(9))) << lines.back();
}

// One engine for every case, so that each "go" starts where the one before left its state. Each
// "stop" is known by its first word, while the search runs and while the move is held.
TEST(Dialogue, InfiniteHoldsTheMoveUntilStop) {
    EngineProcess engine;
    for (const std::string go : {"go infinite", "go infinite depth 2", "go depth 1 infinite"}) {
        for (const std::string& fen : {FORCED_FEN, std::string(START_FEN)}) {
            for (const std::string stop : {"stop", "stop ", " stop", "stop\t", "stop now"}) {
                const std::string what = go + " / " + fen + " / '" + stop + "'";
                engine.send("position fen " + fen);
                engine.send(go);
                // Whether the search is still running or done, "isready" comes back first.
                std::vector<std::string> lines;
                ASSERT_TRUE(engine.sync(&lines)) << what;
                ASSERT_TRUE(lines_starting(lines, "bestmove").empty()) << what;
                ASSERT_TRUE(engine.sync(&lines)) << what;
                ASSERT_TRUE(lines_starting(lines, "bestmove").empty()) << what;
                engine.send(stop);
                lines.clear();
                ASSERT_TRUE(engine.read_until("bestmove ", &lines)) << what;
                EXPECT_TRUE(is_legal_text(fen, lines.back().substr(9))) << what << ": " << lines.back();
                if (fen == FORCED_FEN) {
                    EXPECT_EQ(lines.back(), "bestmove a1b2") << what;
                }
            }
        }
    }
}

// A client looping on a bad line during a search: what the engine would ignore when run is not
// kept meanwhile, and the commands behind the flood still run after the move.
TEST(Dialogue, AFloodOfIgnoredLinesDuringASearchCostsNoMemory) {
    const bool sanitized = std::getenv("VOMTARN_SANITIZED") != nullptr;
    EngineProcess engine;
    engine.send("setoption name Hash value 1");
    ASSERT_TRUE(engine.sync());
    engine.send("go infinite");
    ASSERT_TRUE(engine.read_until("info "));
    const uint64_t before = resident_bytes(engine.pid());
    std::string flood;
    for (int i = 0; i < 1000000; ++i)
        flood += "x\n";
    for (int i = 0; i < (sanitized ? 2 : 20); ++i)
        engine.send_raw(flood);
    engine.send("position startpos moves e2e4");
    engine.send("eval");
    // Answered once the search has looked at every line before it.
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.sync(&lines));
    const uint64_t after = resident_bytes(engine.pid());
    EXPECT_TRUE(lines_starting(lines, "bestmove").empty());
    // The sanitizer holds on to freed memory for a while.
    if (before != 0 && !sanitized) {
        EXPECT_LT(after, before + (uint64_t{8} << 20)) << before << " bytes before";
    }
    engine.send("stop");
    ASSERT_TRUE(engine.read_until("bestmove ", &lines));
    EXPECT_TRUE(is_legal_text(START_FEN, lines.back().substr(9))) << lines.back();
    EXPECT_EQ(engine_fen(engine), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST(Dialogue, StopOutsideASearchDoesNothing) {
    EngineProcess engine;
    engine.send("stop");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.sync(&lines));
    EXPECT_EQ(lines, std::vector<std::string>{"readyok"});
    // A "go" that ended by itself does not wait for its "stop".
    EXPECT_TRUE(is_legal_text(START_FEN, search_reply(engine, "go depth 2")));
}

// "quit" or the end of input ends the search with its move, then the program.
TEST(Dialogue, QuitAndEndOfInputEndTheSearchAndTheProgram) {
    for (const bool by_quit : {true, false}) {
        for (const std::string go : {"go infinite", "go depth 100", "go infinite depth 1"}) {
            EngineProcess engine;
            engine.send(go);
            engine.read_until("info ");
            if (by_quit)
                engine.send("quit");
            else
                engine.close_input();
            const std::vector<std::string> lines = engine.read_to_end();
            const std::vector<std::string> best = lines_starting(lines, "bestmove ");
            ASSERT_EQ(best.size(), 1u) << go;
            EXPECT_TRUE(is_legal_text(START_FEN, best[0].substr(9))) << best[0];
            EXPECT_EQ(engine.wait_exit(), 0) << go;
        }
    }
}

TEST(Dialogue, LinesEndingInCarriageReturnLineFeed) {
    const ProgramRun run = run_program({}, "uci\r\nposition startpos moves e2e4 e7e5\r\neval\r\nisready\r\nquit\r\n");
    ASSERT_EQ(run.lines.size(), 19u);
    EXPECT_EQ(run.lines[0], "id name Vomtarn 4.2.1 ZQ");
    EXPECT_EQ(run.lines[7], "uciok");
    EXPECT_EQ(run.lines[16], "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
    EXPECT_EQ(run.lines[18], "readyok");
    EXPECT_EQ(run.status, 0);
}

// A line with no word is no command: it does not run the one before again.
TEST(Dialogue, LinesWithoutWordsAreIgnored) {
    const ProgramRun run = run_program({}, "isready\n\n   \n\t\r\n\r\nposition startpos moves e2e4\n\n\neval\n\n");
    ASSERT_EQ(run.lines.size(), 11u);
    EXPECT_EQ(run.lines[0], "readyok");
    EXPECT_EQ(run.lines[9], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(run.status, 0);
}

TEST(Dialogue, QuitEndsTheDialogue) {
    struct Case {
        std::string input;
        int readyoks;
    };
    const std::vector<Case> cases = {
        {"isready\nquit\nisready\n", 1},
        {"isready\nquit now\nisready\n", 1},
        {"isready\n  quit\nisready\n", 1},
        {"isready\nquit\r\nisready\n", 1},
        {"isready\nquitting\nisready\n", 2},
        {"isready\nQuit\nisready\n", 2},
        {"isready\nisready", 2},
        {"", 0},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_program({}, c.input);
        EXPECT_EQ(run.lines, std::vector<std::string>(c.readyoks, "readyok")) << c.input;
        EXPECT_EQ(run.status, 0) << c.input;
    }
}

TEST(CommandLine, ChoosesTheModeByTheArguments) {
    // Anything but one argument is the dialogue.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"bench", "now"}, {"perft", "x"}}) {
        const ProgramRun run = run_program(args, "isready\n");
        EXPECT_EQ(run.lines, std::vector<std::string>{"readyok"}) << args.size();
        EXPECT_EQ(run.status, 0);
    }
    // One argument that is neither mode, exactly spelled: nothing at all.
    for (const std::string arg : {"Bench", "PERFT", "uci", "", "bench "}) {
        const ProgramRun run = run_program({arg}, "isready\n");
        EXPECT_TRUE(run.lines.empty()) << arg;
        EXPECT_EQ(run.status, 0) << arg;
    }
}

} // namespace
