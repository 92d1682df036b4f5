#include "search/poll.h"

#include <chrono>
#include <iostream>
#include <string>

#include "search/input.h"

uint64_t node_count = 0;
uint64_t node_limit = 0;
int64_t search_start_time = 0;
int poll_time_limit = 0;
bool abort_allowed = false;
PollInputMode poll_input_mode = POLL_DROP_LINES;
bool stop_line_read = false;

int64_t now_microseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t elapsed_milliseconds() {
    return (now_microseconds() - search_start_time) / 1000;
}

namespace {

// The loop runs a line by its first word, so a "quit" with anything after it still quits.
std::string first_word(const std::string& line) {
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = line.find_first_of(" \t", begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// One line per poll at most, so two lines that came in one read are seen at two polls.
void look_at_input() {
    if (!input_line_waiting()) {
        if (poll_input_mode == POLL_UCI_LINES && input_at_end())
            throw AbortSearch();
        return;
    }
    if (poll_input_mode == POLL_DROP_LINES) {
        std::string line;
        take_waiting_line(line);
        if (line == "stop") {
            stop_line_read = true;
            throw AbortSearch();
        }
        return;
    }

    // Peek before taking: "quit" must stay where the loop will find it.
    std::string line;
    peek_waiting_line(line);
    if (line == "stop") {
        take_waiting_line(line);
        stop_line_read = true;
        throw AbortSearch();
    }
    if (first_word(line) == "quit")
        throw AbortSearch();
    if (line == "isready") {
        take_waiting_line(line);
        std::cout << "readyok" << std::endl;
        return;
    }
    keep_waiting_line();
}

} // namespace

void poll_limits_and_input() {
    if (!abort_allowed)
        return;
    if (node_limit != 0 && node_count >= node_limit)
        throw AbortSearch();
    if (poll_time_limit != 0 && elapsed_milliseconds() > poll_time_limit)
        throw AbortSearch();
    look_at_input();
}
