#include "search/poll.h"

#include <chrono>
#include <cstring>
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

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool first_word_is(const std::string& line, const char* word) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    const size_t n = std::strlen(word);
    return line.compare(i, n, word) == 0 && (i + n == line.size() || is_blank(line[i + n]));
}

namespace {

// Every whole line that is waiting is looked at, so that a "stop" behind many other lines is
// seen at once.
void look_at_input() {
    read_ready_input();
    while (const std::string* line = waiting_line()) {
        if (*line == "stop") {
            drop_waiting_line();
            stop_line_read = true;
            throw AbortSearch();
        }
        if (poll_input_mode == POLL_DROP_LINES) {
            drop_waiting_line();
            continue;
        }
        // The loop runs a line by its first word, so a "quit" with anything after it still quits;
        // it stays where the loop will find it.
        if (first_word_is(*line, "quit"))
            throw AbortSearch();
        if (first_word_is(*line, "isready")) {
            drop_waiting_line();
            std::cout << "readyok" << std::endl;
            continue;
        }
        keep_waiting_line();
    }
    if (poll_input_mode == POLL_UCI_LINES && input_at_end())
        throw AbortSearch();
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
