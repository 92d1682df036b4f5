#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "eval/kpk.h"
#include "search/iterate.h"
#include "search/search_support.h"
#include "uci/bench.h"

namespace {

class BenchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        build_kpk_wins();
        fresh_search_state();
    }
};

const ::testing::Environment* const bench_environment = ::testing::AddGlobalTestEnvironment(new BenchEnvironment);

// `vomtarn bench` as a child process; standard input is /dev/null or a pipe the test holds.
class BenchProcess {
public:
    explicit BenchProcess(bool input_from_pipe) {
        int out[2];
        int in[2] = {-1, -1};
        // Close-on-exec, so that no other child holds an end of them.
        if (pipe2(out, O_CLOEXEC) != 0 || (input_from_pipe && pipe2(in, O_CLOEXEC) != 0))
            return;
        pid_ = fork();
        if (pid_ == 0) {
            const int input = input_from_pipe ? in[0] : open("/dev/null", O_RDONLY | O_CLOEXEC);
            dup2(input, 0);
            dup2(out[1], 1);
            execl(VOMTARN_BINARY, VOMTARN_BINARY, "bench", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output_ = out[0];
        if (input_from_pipe) {
            close(in[0]);
            input_ = in[1];
        }
    }
    ~BenchProcess() {
        if (input_ >= 0)
            close(input_);
        if (output_ >= 0)
            close(output_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }

    void send(const std::string& text) const {
        ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next line of output; false at its end.
    bool next_line(std::string& line) {
        for (;;) {
            const size_t p = pending_.find('\n');
            if (p != std::string::npos) {
                line = pending_.substr(0, p);
                pending_.erase(0, p + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t n = read(output_, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            pending_.append(chunk, static_cast<size_t>(n));
        }
    }

    std::vector<std::string> all_lines() {
        std::vector<std::string> lines;
        for (std::string line; next_line(line);)
            lines.push_back(line);
        return lines;
    }

    int exit_status() {
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    std::string pending_;
};

// The bench's output split into the blocks of its positions.
struct BenchBlock {
    std::string fen;
    std::vector<std::string> info;
};

std::vector<BenchBlock> blocks_of(const std::vector<std::string>& lines, size_t count) {
    std::vector<BenchBlock> blocks;
    size_t i = 0;
    while (blocks.size() < count && i < lines.size()) {
        BenchBlock b;
        b.fen = lines[i++];
        while (i < lines.size() && !lines[i].empty())
            b.info.push_back(lines[i++]);
        ++i;
        blocks.push_back(b);
    }
    return blocks;
}

std::string expected_fen(int row) {
    auto pos = search_position(bench_fens[row]);
    return pos->to_fen();
}

TEST(Bench, TwoRunsPrintTheSameButForTheirTimes) {
    // One run reads an ended input, the other an open pipe with nothing written.
    BenchProcess ended(false);
    BenchProcess silent(true);
    ASSERT_TRUE(ended.started());
    ASSERT_TRUE(silent.started());
    const std::vector<std::string> a = ended.all_lines();
    const std::vector<std::string> b = silent.all_lines();
    EXPECT_EQ(ended.exit_status(), 0);
    EXPECT_EQ(silent.exit_status(), 0);

    ASSERT_GE(a.size(), 2u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i + 1 < a.size(); ++i)
        EXPECT_EQ(without_time(a[i]), without_time(b[i])) << i;

    // Twenty blocks, each the FEN as the reader makes it, complete depths to 12 and an empty line;
    // the signature is the sum of the last node counts.
    const std::vector<BenchBlock> blocks = blocks_of(a, 20);
    ASSERT_EQ(blocks.size(), 20u);
    uint64_t total = 0;
    for (int row = 0; row < 20; ++row) {
        const BenchBlock& block = blocks[row];
        EXPECT_EQ(block.fen, expected_fen(row));
        ASSERT_FALSE(block.info.empty()) << row;
        int depth = 0;
        for (const std::string& line : block.info) {
            EXPECT_EQ(line.rfind("info score cp ", 0), 0u) << line;
            if (line.find(" pv") != std::string::npos)
                depth = static_cast<int>(info_field(line, "depth"));
        }
        EXPECT_EQ(depth, 12) << row;
        EXPECT_NE(block.info.back().find(" pv"), std::string::npos);
        total += static_cast<uint64_t>(info_field(block.info.back(), "nodes"));
    }
    ASSERT_EQ(a.size(), 20u * 2 + [&] {
        size_t n = 0;
        for (const BenchBlock& b : blocks)
            n += b.info.size();
        return n;
    }() + 2);
    EXPECT_EQ(a[a.size() - 2], "signature = " + std::to_string(total));
    // The engine's fingerprint: any change to what the search or the evaluation does moves it.
    EXPECT_EQ(total, 6891228u);
    EXPECT_EQ(a.back().rfind("time = ", 0), 0u);
}

TEST(Bench, FirstRowSearchedAloneFromAFreshStateMatches) {
    BenchProcess process(false);
    ASSERT_TRUE(process.started());
    std::vector<std::string> lines;
    for (std::string line; process.next_line(line) && !line.empty();)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);

    fresh_search_state();
    auto pos = search_position(bench_fens[0]);
    const SearchRun run = run_search(*pos, depth_limit(12));
    ASSERT_EQ(run.lines.size(), lines.size() - 1);
    for (size_t i = 0; i < run.lines.size(); ++i)
        EXPECT_EQ(without_time(run.lines[i]), without_time(lines[i + 1])) << i;
    EXPECT_EQ(std::to_string(node_count), std::to_string(info_field(lines.back(), "nodes")));
}

TEST(Bench, StopInTheSameWriteAsAnUnknownLineEndsTheFirstSearch) {
    BenchProcess process(true);
    ASSERT_TRUE(process.started());
    process.send("xyzzy\nstop\n");
    std::vector<std::string> lines;
    for (std::string line; process.next_line(line) && !line.empty();)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected_fen(0));
    // Depth 1 always completes; the unknown word goes at the first poll after it and "stop" at
    // the next, long before depth 12.
    int deepest = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find(" pv") != std::string::npos)
            deepest = static_cast<int>(info_field(lines[i], "depth"));
    EXPECT_GE(deepest, 1);
    EXPECT_LE(deepest, 3);

    // The next position is searched in full.
    std::vector<std::string> next;
    for (std::string line; process.next_line(line) && !line.empty();)
        next.push_back(line);
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[0], expected_fen(1));
    EXPECT_EQ(info_field(next.back(), "depth"), 12);
}

} // namespace
