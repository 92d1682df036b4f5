/*
 * Drives search_poll by hand, without a search, and checks when it throws AbortSearch and what
 * becomes of the input lines it meets. The fixture points standard_input at a pipe and sets the
 * global limits and counters that the poll reads; a test then writes text, polls over blocks of
 * 256 nodes and looks at what is left to read. One input mode drops lines that are not "stop", the
 * other answers "isready" and keeps commands for the UCI loop. The last tests exercise the line
 * buffer directly, and a derived fixture swaps the pipe for a temporary file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <string>

#include "search/input.h"
#include "search/poll.h"
#include "search/search_support.h"

namespace {

// Standard input replaced by a pipe the test writes to.
class PipedInput : public ::testing::Test {
protected:
    // Some tests also call this by hand for each case, so everything a case may change is set
    // again here. Zero in node_limit or poll_time_limit means no limit, and abort_allowed is on so
    // that polls may end the search.
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        standard_input = InputBuffer{};
        standard_input.descriptor = fds_[0];
        poll_input_mode = POLL_DROP_LINES;
        node_count = 0;
        node_limit = 0;
        poll_time_limit = 0;
        abort_allowed = true;
        search_start_time = now_microseconds();
    }
    void TearDown() override {
        close_writer();
        close(fds_[0]);
        quiet_standard_input();
        abort_allowed = false;
    }
    // Sends the text exactly as given, so a test can leave a line unfinished. The text must fit in
    // the pipe's buffer, because nothing reads until the write returns.
    void send(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close_writer() {
        if (fds_[1] >= 0)
            close(fds_[1]);
        // Marks the end as closed, so that TearDown can call this again after a test has closed
        // the writer itself.
        fds_[1] = -1;
    }

    // Polls up to `boundaries` 256-node boundaries; the boundary (from 1) at which the search was
    // ended, or 0 when it went on.
    static int boundary_of_abort(int boundaries) {
        // Each search_poll call counts one node, so node_count must be a multiple of 256 on entry
        // for the blocks to line up. The result counts from this call, not from the start of the
        // test.
        for (int b = 1; b <= boundaries; ++b) {
            for (int i = 0; i < 256; ++i) {
                try {
                    search_poll();
                } catch (const AbortSearch&) {
                    EXPECT_EQ(node_count % 256, 0u);
                    return b;
                }
            }
        }
        return 0;
    }

    int fds_[2] = {-1, -1};
};

using Poll = PipedInput;
using Input = PipedInput;

TEST_F(Poll, EnforcesNothingBeforeTheFirstIterationIsComplete) {
    abort_allowed = false;
    node_limit = 1;
    poll_time_limit = 1;
    // All three reasons to stop are present at once: the node limit is passed at the first
    // boundary, 10 s have gone against a limit of 1 ms, and a "stop" waits in the pipe.
    search_start_time = now_microseconds() - 10'000'000;
    send("stop\n");
    EXPECT_EQ(boundary_of_abort(8), 0);
    EXPECT_EQ(node_count, 2048u);
    // The line was never looked at.
    EXPECT_TRUE(standard_input.waiting.empty());
    EXPECT_TRUE(standard_input.partial.empty());
    std::string line;
    // This is the first read of the pipe, and it finds the line untouched.
    ASSERT_TRUE(input_line_waiting());
    ASSERT_TRUE(take_waiting_line(line));
    EXPECT_EQ(line, "stop");
}

TEST_F(Poll, LooksAtLimitsOnlyEvery256Nodes) {
    node_limit = 1;
    // The limit of one node is passed from the start, yet 255 polls must return; only the 256th
    // looks at it.
    for (int i = 1; i < 256; ++i)
        EXPECT_NO_THROW(search_poll()) << i;
    EXPECT_THROW(search_poll(), AbortSearch);
    EXPECT_EQ(node_count, 256u);
}

TEST_F(Poll, NodeLimitEndsAtTheFirstBoundaryAtOrPastIt) {
    struct Case {
        uint64_t limit;
        int boundary;
    };
    // Boundaries fall at 1024 and 1280 here: 1000 and 1024 both end at the fourth, while 1025 is
    // not yet reached there and ends at the fifth.
    const Case cases[] = {{1000, 4}, {1024, 4}, {1025, 5}};
    for (const Case& c : cases) {
        SetUp();
        node_limit = c.limit;
        EXPECT_EQ(boundary_of_abort(8), c.boundary) << c.limit;
        EXPECT_EQ(node_count, 256u * c.boundary) << c.limit;
        TearDown();
    }
}

TEST_F(Poll, TimeLimitIsStrict) {
    poll_time_limit = 40;
    // Elapsed 41 ms and more ends the search.
    search_start_time = now_microseconds() - 41'000;
    EXPECT_EQ(boundary_of_abort(1), 1);

    // Elapsed exactly 40 ms goes on. The check only counts when the poll surely ran inside the
    // 40th millisecond.
    bool checked = false;
    // A slow machine may spoil an attempt, so it is repeated up to 50 times; the final check on
    // checked fails the test if no attempt was valid.
    for (int attempt = 0; attempt < 50 && !checked; ++attempt) {
        // One short of a boundary, so the single poll below is one that looks at the clock.
        node_count = 255;
        const int64_t before = now_microseconds();
        // At before, 40.1 ms have elapsed. A poll finished within 800 microseconds of that sees
        // less than 40.9 ms, which is still 40 whole milliseconds and not past the limit.
        search_start_time = before - 40'000 - 100;
        bool ended = false;
        try {
            search_poll();
        } catch (const AbortSearch&) {
            ended = true;
        }
        if (now_microseconds() - before < 800) {
            EXPECT_FALSE(ended);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);
}

// "stop" is known by its first word, as the loop knows its commands.
TEST_F(Poll, StopEndsTheSearchOtherLinesAreDropped) {
    struct Case {
        const char* input;
        int boundary;  // where the search ends, 0 for not within 4 boundaries
    };
    const Case cases[] = {
        {"stop\n", 1},
        {"stop\r\n", 1},
        {"stop \n", 1},
        {" stop\n", 1},
        {"stop\t\n", 1},
        {"stop now\n", 1},
        {"stopper\n", 0},
        {"STOP\n", 0},
        // Every waiting line is looked at in one go, so a "stop" behind others ends at once.
        {"xyzzy\nstop\n", 1},
        {"isready\nstop\n", 1},
        {"quit\nisready\nstop\n", 1},
        {"quit\n", 0},
        {"sto", 0},
    };
    for (const Case& c : cases) {
        // A fresh pipe and buffer for each case, so that an unfinished "sto" cannot run into the
        // next case's text.
        SetUp();
        send(c.input);
        EXPECT_EQ(boundary_of_abort(4), c.boundary) << c.input;
        TearDown();
    }
}

TEST_F(Poll, EndOfInputIsIgnoredInTheBenchMode) {
    send("go\n");
    // In this mode a closed input is no reason to stop, unlike in the UCI mode, where the same
    // event ends the search.
    close_writer();
    EXPECT_EQ(boundary_of_abort(4), 0);
    EXPECT_TRUE(input_at_end());
}

TEST_F(Poll, AStopSplitAcrossTwoWritesIsSeenWhenComplete) {
    send("st");
    // The unfinished "st" has to survive these two looks in the buffer, or the "op" sent next
    // could not complete it.
    EXPECT_EQ(boundary_of_abort(2), 0);
    send("op\n");
    EXPECT_EQ(boundary_of_abort(1), 1);
}

TEST_F(Poll, UciModeAnswersIsreadyAndGoesOn) {
    poll_input_mode = POLL_UCI_LINES;
    send("isready\n");
    std::string text;
    {
        CapturedOutput out;
        EXPECT_EQ(boundary_of_abort(3), 0);
        // Copied out while the capture still exists, and compared after it has ended.
        text = out.text();
    }
    EXPECT_EQ(text, "readyok\n");
    EXPECT_FALSE(input_line_waiting());
}

// Lines that are no command would do nothing when run, and are dropped.
TEST_F(Poll, UciModeKeepsOtherCommandsInOrderForTheLoop) {
    poll_input_mode = POLL_UCI_LINES;
    // The poll keeps "position" without its carriage return and "go", answers "isready", and drops
    // the unknown and blank lines; "positions" is dropped because the whole first word must match.
    send("position startpos moves e2e4\r\nxyzzy\n\n \nisready\npositions\ngo depth 3\nstop\nucinewgame\n");
    {
        CapturedOutput out;
        EXPECT_EQ(boundary_of_abort(8), 1);
        EXPECT_EQ(out.text(), "readyok\n");
    }
    // Only "position" and "go" were kept. The poll ended at "stop", so "ucinewgame" still waits in
    // the buffer and is read after the kept lines.
    EXPECT_EQ(standard_input.kept.size(), 2u);
    // Gives the last read below an end of input to find.
    close_writer();
    std::string line;
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "position startpos moves e2e4");
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "go depth 3");
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "ucinewgame");
    EXPECT_FALSE(read_input_line(line));
}

TEST_F(Poll, UciModeEndsTheSearchOnQuitAndLeavesItForTheLoop) {
    poll_input_mode = POLL_UCI_LINES;
    // The leading blanks and the extra word show that "quit" is known by its first word, though
    // the loop later gets the line unaltered.
    send("setoption name Hash value 1\n  quit now\n");
    EXPECT_EQ(boundary_of_abort(4), 1);
    // Every later poll sees it again.
    EXPECT_EQ(boundary_of_abort(4), 1);
    close_writer();
    std::string line;
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "setoption name Hash value 1");
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "  quit now");
}

TEST_F(Poll, UciModeEndsTheSearchAtTheEndOfInput) {
    poll_input_mode = POLL_UCI_LINES;
    send("ucinewgame\n");
    EXPECT_EQ(boundary_of_abort(2), 0);
    close_writer();
    // The end of input ends the search at the next boundary, but the line kept earlier is still
    // delivered before reads begin to fail.
    EXPECT_EQ(boundary_of_abort(2), 1);
    std::string line;
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "ucinewgame");
    EXPECT_FALSE(read_input_line(line));
}

TEST_F(Poll, UciModeKnowsIsreadyByItsFirstWord) {
    poll_input_mode = POLL_UCI_LINES;
    // Seven lines: four count as "isready" despite blanks, a tab, a further word or a carriage
    // return, two are dropped, and "eval" is kept.
    send("isready \n isready\nisready\t\nisready now\r\nisreadyx\nIsready\neval\n");
    std::string text;
    {
        CapturedOutput out;
        EXPECT_EQ(boundary_of_abort(2), 0);
        text = out.text();
    }
    EXPECT_EQ(text, "readyok\nreadyok\nreadyok\nreadyok\n");
    // The two that are not "isready" are no command either.
    close_writer();
    std::string line;
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "eval");
    EXPECT_FALSE(read_input_line(line));
}

// Input from a file: more than a pipe holds, there at once, then the end of input.
class FileInput : public PipedInput {
protected:
    // Call this after SetUp, which points the descriptor at the pipe. The text is flushed out of
    // the stdio buffer and the offset moved back to the start, because the input code reads
    // through the descriptor and would otherwise begin at the end of the file.
    void use_file(const std::string& text) {
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file_), text.size());
        std::fflush(file_);
        std::rewind(file_);
        standard_input.descriptor = fileno(file_);
    }
    void TearDown() override {
        if (file_)
            std::fclose(file_);
        // Cleared so that a second TearDown, as after the loop in the flood test, does not close
        // the file twice.
        file_ = nullptr;
        PipedInput::TearDown();
    }
    std::FILE* file_ = nullptr;
};

// Half the flood is commands, half lines that are no command.
TEST_F(FileInput, StopBehindAFloodOfLinesEndsTheSearchAtTheFirstLook) {
    std::string flood;
    for (int i = 0; i < 60000; ++i)
        flood += (i % 2 ? "xyzzy " : "eval ") + std::to_string(i) + "\n";
    for (PollInputMode mode : {POLL_DROP_LINES, POLL_UCI_LINES}) {
        SetUp();
        poll_input_mode = mode;
        use_file(flood + "stop\nucinewgame\n");
        // SetUp does not reset this flag, so it is cleared here to show that this very poll sets
        // it.
        stop_line_read = false;
        EXPECT_EQ(boundary_of_abort(1), 1) << mode;
        EXPECT_TRUE(stop_line_read) << mode;
        // The UCI loop still gets every other command, in order.
        std::string line;
        if (mode == POLL_UCI_LINES) {
            // Even numbers are the "eval" lines, so 30000 of them must come back in order. In the
            // dropping mode they are gone, and the next line read is already "ucinewgame".
            for (int i = 0; i < 60000; i += 2) {
                ASSERT_TRUE(read_input_line(line));
                ASSERT_EQ(line, "eval " + std::to_string(i));
            }
        }
        ASSERT_TRUE(read_input_line(line));
        EXPECT_EQ(line, "ucinewgame") << mode;
        TearDown();
    }
}

TEST_F(FileInput, LinesPastTheLimitAreDiscardedWhole) {
    const std::string longest(INPUT_LINE_LIMIT, 'x');
    const std::string too_long(INPUT_LINE_LIMIT + 1, 'y');
    // A line of exactly INPUT_LINE_LIMIT bytes passes, its newline not counted, and one byte more
    // is too long. The two long strings at the end have no newline between them, so they form one
    // line and bring one notice, two in all.
    use_file("uci\n" + too_long + "\n" + longest + "\nisready\n" + too_long + too_long);
    std::string text;
    std::string line;
    {
        CapturedOutput out;
        ASSERT_TRUE(read_input_line(line));
        EXPECT_EQ(line, "uci");
        ASSERT_TRUE(read_input_line(line));
        EXPECT_EQ(line, longest);
        ASSERT_TRUE(read_input_line(line));
        EXPECT_EQ(line, "isready");
        // The last line has no end but the end of input; it is dropped too.
        EXPECT_FALSE(read_input_line(line));
        text = out.text();
    }
    const std::string notice = "info string input line longer than 1048576 bytes discarded\n";
    EXPECT_EQ(text, notice + notice);
    EXPECT_TRUE(standard_input.partial.empty());
    EXPECT_TRUE(input_at_end());
}

TEST_F(Input, APartialLineIsNotWaitingUntilItsEnd) {
    send("go wti");
    EXPECT_FALSE(input_line_waiting());
    // Completes the first line and begins another: "go wtime 100" can be taken, while "pos" waits
    // for a newline or the end of input.
    send("me 100\npos");
    EXPECT_TRUE(input_line_waiting());
    std::string line;
    ASSERT_TRUE(take_waiting_line(line));
    EXPECT_EQ(line, "go wtime 100");
    EXPECT_FALSE(input_line_waiting());
    EXPECT_FALSE(input_at_end());
    // At the end of input the last line counts without its newline.
    close_writer();
    EXPECT_TRUE(input_line_waiting());
    ASSERT_TRUE(take_waiting_line(line));
    EXPECT_EQ(line, "pos");
    EXPECT_TRUE(input_at_end());
    EXPECT_FALSE(read_input_line(line));
}

TEST_F(Input, ReadsLinesInOrderKeptOnesFirst) {
    send("uci\r\n\nisready\nquit");
    ASSERT_TRUE(input_line_waiting());
    // Moves "uci" aside so that the next line can be looked at; read_input_line returns it later,
    // ahead of lines still waiting.
    keep_waiting_line();
    ASSERT_TRUE(input_line_waiting());
    // An empty line is still a line: the pointer is set and the text is empty. Looking does not
    // remove it, so it can be kept next.
    ASSERT_NE(waiting_line(), nullptr);
    EXPECT_EQ(*waiting_line(), "");
    keep_waiting_line();
    std::string line;
    // Takes from the waiting lines and passes over the two kept ones, so "isready" comes out
    // before "uci".
    ASSERT_TRUE(take_waiting_line(line));
    EXPECT_EQ(line, "isready");
    close_writer();
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "uci");
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, "quit");
    EXPECT_FALSE(read_input_line(line));
    EXPECT_TRUE(input_at_end());
}

TEST_F(Input, LongLinesArriveWhole) {
    std::string moves = "position startpos moves";
    for (int i = 0; i < 3000; ++i)
        moves += i % 2 ? " g8f6 f6g8" : " g1f3 f3g1";
    // 23 characters, 3000 pairs of 10 and a newline make 30024 bytes, sent in one write.
    send(moves + "\n");
    std::string line;
    ASSERT_TRUE(read_input_line(line));
    EXPECT_EQ(line, moves);
}

} // namespace
