#pragma once

// Shared by the search and bench tests: the start state of a search, captured output, and
// small helpers to read "info" lines.

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/eval_context.h"
#include "search/input.h"
#include "search/iterate.h"
#include "search/move_order.h"
#include "search/poll.h"
#include "search/transposition.h"

// A position is too large for the test frames; each test owns one on the heap.
inline std::unique_ptr<Position> search_position(const std::string& fen) {
    auto pos = std::make_unique<Position>();
    pos->load_fen(fen);
    return pos;
}

// Standard input as the search sees it in a test: an open pipe with nothing written, so that
// whatever the test runner has on descriptor 0 cannot reach the poll.
inline int quiet_input_descriptor() {
    static int descriptor = -1;
    if (descriptor < 0) {
        int fds[2];
        if (pipe(fds) == 0)
            descriptor = fds[0];
    }
    return descriptor;
}

inline void quiet_standard_input() {
    standard_input = InputBuffer{};
    standard_input.descriptor = quiet_input_descriptor();
    poll_input_mode = POLL_DROP_LINES;
}

// Everything a search leaves for the next one, back to what a fresh process starts with
// (the table sized as the bench sizes it).
inline void fresh_search_state() {
    tt_resize(uint64_t{1} << 25);
    tt_clear();
    std::memset(static_cast<void*>(reply_table), 0, sizeof reply_table);
    std::memset(static_cast<void*>(pawn_structure_cache), 0, sizeof pawn_structure_cache);
    std::memset(history_table, 0, sizeof history_table);
    best_root_move = NO_MOVE;
    normal_time_limit = max_time_limit = poll_time_limit = 0;
    quiet_standard_input();
}

// Sends std::cout into a string while it lives.
class CapturedOutput {
public:
    CapturedOutput() : old_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(old_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The number after `word` in an "info" line, or -1.
inline long long info_field(const std::string& line, const std::string& word) {
    const std::string tag = " " + word + " ";
    const size_t p = line.find(tag);
    if (p == std::string::npos)
        return -1;
    return std::stoll(line.substr(p + tag.size()));
}

// The line with its " time N" field taken out: the only part that differs from run to run.
inline std::string without_time(const std::string& line) {
    const size_t p = line.find(" time ");
    if (p == std::string::npos)
        return line;
    size_t end = p + 6;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    return line.substr(0, p) + line.substr(end);
}

struct SearchRun {
    Move move;
    std::vector<std::string> lines;
};

inline SearchRun run_search(Position& pos, const GoParameters& params) {
    CapturedOutput out;
    const Move m = iterative_deepening(pos, params);
    return {m, split_lines(out.text())};
}

inline GoParameters depth_limit(int depth) {
    GoParameters p;
    p.depth = depth;
    return p;
}
