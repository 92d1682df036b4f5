/*
 * Converts between FEN text and a Position. load_fen reads the fields strictly from left to right
 * on one stream, placing pieces first and calling compute_derived_state last, when everything it
 * may depend on is set. to_fen writes the same fields back from the current state.
 */
#include <cstdint>
#include <sstream>

#include "board/move_text.h"
#include "board/position.h"

namespace {

bool is_fen_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Reads with a fixed tolerance and never refuses a text: the built-in positions rely on it.
void Position::load_fen(const std::string& text) {
    clear();
    PlyState* st = state;
    std::istringstream in(text);
    char c = 0;
    // An empty text has no side character; white to move is the natural reading.
    char last_read = 'w';

    // 64 bits: no text that fits in memory can move it out of range, however long.
    int64_t cursor = 56;
    // The cursor starts on a8 (56). A full row brings it to 64, and the slash takes off 16 to
    // reach a7 (48). A row that adds up to 7 shifts all later rows back by one square.
    while (in.get(c)) {
        last_read = c;
        if (is_fen_space(c))
            break;
        if (c >= '1' && c <= '8') {
            cursor += c - '0';
        } else if (c == '/') {
            cursor -= 16;
        } else {
            const Side side = (c >= 'A' && c <= 'Z') ? WHITE : BLACK;
            // The position of the letter in its row doubles as the PieceKind value, so
            // piece_letters must keep the order of the enum.
            const std::string::size_type k = piece_letters[side].find(c);
            // A letter that would land off the board or on an occupied square is dropped.
            if (k != std::string::npos && cursor >= 0 && cursor < 64 && kind_on_square[cursor] == EMPTY) {
                const Square square = static_cast<Square>(cursor);
                add_piece(side, static_cast<PieceKind>(k), square);
                // With several kings of one side, the last one read is the one recorded.
                if (static_cast<PieceKind>(k) == KING)
                    king_location[side] = square;
            }
            cursor += 1;
        }
    }

    // If the text ends before this field, the last character read earlier decides, and anything
    // but 'w' means black.
    if (in.get(c))
        last_read = c;
    turn = last_read == 'w' ? WHITE : BLACK;
    if (turn == BLACK) {
        st->key ^= zobrist_turn;
        st->pawn_king_key ^= zobrist_turn;
    }

    // Skips the separator after the side, so that the next loop does not stop at once.
    in.get(c);

    while (in.get(c) && !is_fen_space(c)) {
        const Side side = (c >= 'A' && c <= 'Z') ? WHITE : BLACK;
        const char upper = side == WHITE ? c : static_cast<char>(c - 'a' + 'A');
        // Black's rights sit two bits above white's. A '-' matches neither letter and leaves the
        // rights alone.
        if (upper == 'K')
            st->castling |= CASTLE_KING_SIDE << (2 * side);
        else if (upper == 'Q')
            st->castling |= CASTLE_QUEEN_SIDE << (2 * side);
    }

    char file = 0;
    char rank = 0;
    // A '-' fails the file test, so no rank is read after it and the counters follow directly.
    if (in.get(file) && file >= 'a' && file <= 'h' && in.get(rank) && rank >= '1' && rank <= '8')
        st->en_passant_square = (file - 'a') + 8 * (rank - '1');

    in >> std::skipws;
    in >> st->halfmove_clock;
    in >> move_number;

    compute_derived_state();
}

std::string Position::to_fen() const {
    std::ostringstream out;
    for (int rank_start = 56; rank_start >= 0; rank_start -= 8) {
        int empty = 0;
        for (Square s = rank_start; s < rank_start + 8; ++s) {
            if (kind_on_square[s] == EMPTY) {
                ++empty;
                continue;
            }
            // A run of empty squares is written as one digit, before the next piece or at the end
            // of the row.
            if (empty != 0) {
                out << empty;
                empty = 0;
            }
            const Side side = (side_squares[WHITE] & square_bit(s)) ? WHITE : BLACK;
            out << piece_letters[side][kind_on_square[s]];
        }
        if (empty != 0)
            out << empty;
        if (rank_start != 0)
            out << '/';
    }
    out << (turn == WHITE ? " w " : " b ");
    const int rights = state->castling;
    if (rights == 0) {
        out << '-';
    } else {
        if (rights & 1) out << 'K';
        if (rights & 2) out << 'Q';
        if (rights & 4) out << 'k';
        if (rights & 8) out << 'q';
    }
    out << ' ';
    // Any value above 63 stands for no en passant square.
    if (state->en_passant_square > 63)
        out << '-';
    else
        out << static_cast<char>('a' + state->en_passant_square % 8) << static_cast<char>('1' + state->en_passant_square / 8);
    out << ' ' << state->halfmove_clock << ' ' << move_number;
    return out.str();
}
