#include "search/poll.h"

#include <chrono>
#include <iostream>
#include <string>

#include "search/command_words.h"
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

// What the search does with the first waiting line; it may end the search.
void look_at_line(const std::string& line) {
    const SearchLine what = line_during_search(line);
    if (what == SEARCH_LINE_STOP) {
        drop_waiting_line();
        stop_line_read = true;
        throw AbortSearch();
    }
    // A line that would do nothing is not kept, so a flood of them costs no memory.
    if (poll_input_mode == POLL_DROP_LINES || what == SEARCH_LINE_DROP) {
        drop_waiting_line();
        return;
    }
    // It stays where the loop will find it.
    if (what == SEARCH_LINE_QUIT)
        throw AbortSearch();
    if (what == SEARCH_LINE_ISREADY) {
        drop_waiting_line();
        std::cout << "readyok" << std::endl;
        return;
    }
    keep_waiting_line();
}

// Every whole line that is waiting is looked at, so that a "stop" behind many other lines is
// seen at once. The lines of one chunk are looked at before the next is read: what waits stays
// small however much has come.
void look_at_input() {
    size_t read = 0;
    for (;;) {
        while (const std::string* line = waiting_line())
            look_at_line(*line);
        if (read >= READY_READ_LIMIT)
            break;
        const size_t n = read_ready_chunk();
        if (n == 0)
            break;
        read += n;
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
