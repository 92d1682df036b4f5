#include "uci/go_command.h"

#include <cmath>
#include <string>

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
    // A number that does not read as one ends the line; the stream leaves a defined value.
    while (in >> word) {
        if (word == time_word) {
            clock_given = true;
            if (!(in >> p.time))
                break;
        } else if (word == increment_word) {
            if (!(in >> p.increment))
                break;
        } else if (word == "movestogo") {
            if (!(in >> p.movestogo))
                break;
        } else if (word == "movetime") {
            movetime_given = true;
            if (!(in >> p.movetime))
                break;
        } else if (word == "depth") {
            if (!(in >> p.depth))
                break;
        } else if (word == "nodes") {
            if (!(in >> p.nodes))
                break;
        } else if (word == "infinite") {
            go.infinite = true;
        }
    }

    if (clock_given && p.time <= 0 && p.increment <= 0)
        p.time = SMALLEST_TIME;
    if (movetime_given && p.movetime <= 0)
        p.movetime = SMALLEST_TIME;

    if (limit_strength) {
        p.depth = 0;
        p.nodes = strength_node_budget(elo);
    }
    return go;
}
