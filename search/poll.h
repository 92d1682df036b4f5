#pragma once

#include <cstdint>

// Limits of the running search, enforced by the poll every node calls on entry.
extern uint64_t node_count;
extern uint64_t node_limit;
// Microseconds on the monotonic clock.
extern int64_t search_start_time;
extern int poll_time_limit;
extern bool abort_allowed;

// Unwinds the search from the node where a limit was reached or "stop" was read.
class AbortSearch {};

// What the poll does with the lines it reads besides "stop".
enum PollInputMode : int {
    // Every other line is dropped and the end of input is ignored.
    POLL_DROP_LINES = 0,
    // "isready" is answered at once; "quit" or the end of input ends the search and is left for
    // the loop to see; every other command is kept, in order, for the loop to run afterwards,
    // and a line that is no command is dropped.
    POLL_UCI_LINES = 1,
};

extern PollInputMode poll_input_mode;

// Set when the poll ended a search on a "stop" line (known, in both modes, by its first word);
// the loop clears it before a search.
extern bool stop_line_read;

int64_t now_microseconds();
// Whole milliseconds since search_start_time, truncated.
int64_t elapsed_milliseconds();

// The part of the poll that runs on every 256th node.
void poll_limits_and_input();

inline void search_poll() {
    if (++node_count & 255)
        return;
    poll_limits_and_input();
}
