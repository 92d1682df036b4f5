#pragma once

#include <string>
#include <string_view>

// How a line is known by its first word: one rule for the UCI loop and for the search poll,
// which looks at the lines that come while a search runs.

// The line's first word, as the UCI loop reads it; empty when the line has none.
std::string_view first_word(const std::string& line);

// The first words of the lines the UCI loop runs. Any other line does nothing, "stop" outside a
// search included, so the loop and the search poll can drop it unparsed.
constexpr std::string_view LOOP_COMMANDS[] = {"uci", "ucinewgame", "position", "go", "isready", "setoption", "eval", "quit"};

inline bool is_loop_command(std::string_view word) {
    for (std::string_view command : LOOP_COMMANDS)
        if (word == command)
            return true;
    return false;
}

inline bool runs_as_command(const std::string& line) {
    return is_loop_command(first_word(line));
}

// What becomes of a line that comes while a search runs, or while a "go infinite" that has
// ended holds its move.
enum SearchLine {
    SEARCH_LINE_STOP,     // ends the search, or lets the held move go
    SEARCH_LINE_ISREADY,  // answered at once
    SEARCH_LINE_QUIT,     // ends the search, then the loop
    SEARCH_LINE_KEEP,     // a command, run after the move
    SEARCH_LINE_DROP,     // no command: it would do nothing
};

inline SearchLine line_during_search(const std::string& line) {
    const std::string_view word = first_word(line);
    if (word == "stop")
        return SEARCH_LINE_STOP;
    if (word == "isready")
        return SEARCH_LINE_ISREADY;
    if (word == "quit")
        return SEARCH_LINE_QUIT;
    return is_loop_command(word) ? SEARCH_LINE_KEEP : SEARCH_LINE_DROP;
}
