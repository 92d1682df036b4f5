#pragma once

#include <deque>
#include <string>

// The engine's one buffer over standard input. The search looks at it without ever blocking;
// the UCI loop reads whole lines from it. Lines end at '\n'; a trailing '\r' is dropped.
// Bytes are split into lines once, as they arrive, so input of any size is read in linear time.
struct InputBuffer {
    int descriptor = 0;
    // Whole lines not yet looked at, in order.
    std::deque<std::string> waiting;
    // Lines the search has looked at and left for the loop, in order; they come before `waiting`.
    std::deque<std::string> kept;
    // The start of a line whose end has not arrived yet.
    std::string partial;
    // The line now arriving is too long to keep: its bytes are dropped up to its end.
    bool discarding = false;
    bool at_end = false;
};

extern InputBuffer standard_input;

// Far longer than any real command (a 20,000-ply game is about 100 KB); a longer line is dropped.
constexpr size_t INPUT_LINE_LIMIT = size_t{1} << 20;

// What one look at the input reads at most without waiting, so that a flood of input cannot
// hold up the search.
constexpr size_t READY_READ_LIMIT = size_t{1} << 20;

// True when a whole line beyond the kept ones is buffered. When none is, first reads what the
// descriptor has ready (up to a bounded amount), but never waits. After the end of input a last
// unterminated line counts too.
bool input_line_waiting();

// Reads one chunk of what the descriptor has ready, without waiting: the number of bytes read,
// 0 when nothing was ready or the input has ended.
size_t read_ready_chunk();

// The first line beyond the kept ones, left where it is; null when there is none buffered.
const std::string* waiting_line();

// Removes the first line beyond the kept ones and hands it out; false when there is none.
bool take_waiting_line(std::string& line);

void drop_waiting_line();

// Leaves the first line beyond the kept ones for the loop, after the lines kept before it.
void keep_waiting_line();

// The next line in order, kept lines first, waiting for input as long as needed.
// False at the end of input once every buffered line has been handed out.
bool read_input_line(std::string& line);

// The end of input has been seen and no line beyond the kept ones is left.
bool input_at_end();
