/*
 * Skips leading blanks and returns the word as a view into the caller's string, so the string must
 * outlive the result unchanged.
 */
#include "search/command_words.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string_view first_word(const std::string& line) {
    size_t from = 0;
    while (from < line.size() && is_blank(line[from]))
        ++from;
    size_t to = from;
    while (to < line.size() && !is_blank(line[to]))
        ++to;
    return std::string_view(line).substr(from, to - from);
}
