#pragma once

#include <sstream>
#include <string>
#include <vector>

// One FEN or EPD line as a GUI reads it: the board, side, castling and en-passant fields, then
// the two numbers when the line has them, else "0 1". Empty when the line holds no position.
inline std::string fen_of_data_line(const std::string& line) {
    const auto is_number = [](const std::string& w) {
        return !w.empty() && w.find_first_not_of("0123456789") == std::string::npos;
    };
    // EPD operations start after the fields and end with ';'.
    std::istringstream words(line.substr(0, line.find(';')));
    std::vector<std::string> w;
    for (std::string word; w.size() < 6 && words >> word;)
        w.push_back(word);
    if (w.size() < 4 || w[0].find('/') == std::string::npos)
        return std::string();
    const bool numbers = w.size() == 6 && is_number(w[4]) && is_number(w[5]);
    return w[0] + " " + w[1] + " " + w[2] + " " + w[3] + (numbers ? " " + w[4] + " " + w[5] : std::string(" 0 1"));
}
