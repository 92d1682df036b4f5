#include "uci/go_command.h"

#include <climits>
#include <cmath>
#include <string>

#include "uci/number_word.h"

namespace {

// The least time limit the search knows: a clock that has run out still gets a move.
constexpr int SMALLEST_TIME = 1;

} // namespace

uint64_t strength_node_budget(int elo) {
    const double x = std::pow((elo - 1400) * 0.0078125, 1.1111111111111112);
    return static_cast<uint64_t>(std::pow(2.0, x + 8.0));
}

GoCommand read_go_command(std::istream& in, Side turn, bool limit_strength, int elo) {
    GoCommand go;
    GoParameters& p = go.params;
    const char* const time_word = turn == WHITE ? "wtime" : "btime";
    const char* const increment_word = turn == WHITE ? "winc" : "binc";
    bool clock_given = false;
    bool movetime_given = false;

    std::string word;
    // A word that does not read as a number ends the line.
    while (in >> word) {
        bool read = true;
        if (word == time_word) {
            clock_given = true;
            read = read_int_word(in, INT_MIN, INT_MAX, p.time);
        } else if (word == increment_word) {
            read = read_int_word(in, INT_MIN, INT_MAX, p.increment);
        } else if (word == "movestogo") {
            read = read_int_word(in, INT_MIN, INT_MAX, p.movestogo);
        } else if (word == "movetime") {
            movetime_given = true;
            read = read_int_word(in, INT_MIN, INT_MAX, p.movetime);
        } else if (word == "depth") {
            read = read_int_word(in, INT_MIN, INT_MAX, p.depth);
        } else if (word == "nodes") {
            read = read_count_word(in, p.nodes);
        } else if (word == "infinite") {
            go.infinite = true;
        }
        if (!read)
            break;
    }

    if (clock_given && p.time <= 0 && p.increment <= 0)
        p.time = SMALLEST_TIME;
    // "Move now" only when nothing else limits the search; beside another limit it is as if unset.
    if (movetime_given && p.movetime <= 0)
        p.movetime = clock_given || p.depth > 0 || p.nodes > 0 ? 0 : SMALLEST_TIME;

    if (limit_strength) {
        p.depth = 0;
        p.nodes = strength_node_budget(elo);
    }
    return go;
}
