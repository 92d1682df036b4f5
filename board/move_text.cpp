/*
 * Writes squares and moves as coordinates, such as e2e4, with a lower-case letter added for a
 * promotion, as in e7e8q.
 */
#include "board/move_text.h"

const std::string piece_letters[2] = {"PNBRQK", "pnbrqk"};

std::string square_to_string(Square s) {
    return std::string{static_cast<char>('a' + s % 8), static_cast<char>('1' + s / 8)};
}

std::string move_to_string(Move m) {
    std::string text = square_to_string(move_from(m)) + square_to_string(move_to(m));
    if (move_kind(m) == KIND_PROMOTION)
        text += piece_letters[BLACK][move_promotion(m)];
    return text;
}
