#pragma once

#include <cstddef>
#include <string>

// The engine's one buffer over standard input. The search looks at it without ever blocking;
// the UCI loop reads whole lines from it. Lines end at '\n'; a trailing '\r' is dropped.
struct InputBuffer {
    int descriptor = 0;
    std::string data;
    // Bytes at the front of `data` that hold lines the search has looked at and left for the loop.
    size_t kept = 0;
    bool at_end = false;
};

extern InputBuffer standard_input;

// True when a whole line beyond the kept ones is buffered; reads what the descriptor has ready
// first if needed, but never waits. After the end of input a last unterminated line counts too.
bool input_line_waiting();

// The first line beyond the kept ones, left where it is; false when there is none.
bool peek_waiting_line(std::string& line);

// Removes the first line beyond the kept ones and hands it out; false when there is none.
bool take_waiting_line(std::string& line);

// Leaves the first line beyond the kept ones in the buffer for the loop, in its place.
void keep_waiting_line();

// The next line in order, kept lines first, waiting for input as long as needed.
// False at the end of input once every buffered line has been handed out.
bool read_input_line(std::string& line);

// The end of input has been seen and no line beyond the kept ones is left.
bool input_at_end();
