#pragma once

#include <string>
#include <string_view>

#include "search/poll.h"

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
