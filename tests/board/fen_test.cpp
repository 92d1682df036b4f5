#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "support/board_check.h"

namespace {

Square sq(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

TEST(Fen, RoundTrips) {
    const char* const texts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/8/1k6/8/2pP4/8/5BK1/8 b - d3 0 1",
        "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    };
    Position pos;
    for (const char* text : texts) {
        pos.load_fen(text);
        EXPECT_EQ(pos.to_fen(), text);
    }
}

struct ToleranceCase {
    const char* text;
    const char* written;
    int castling;
    int en_passant_square;
};

TEST(Fen, Tolerance) {
    const ToleranceCase cases[] = {
        // No castling or en-passant field: "0" is passed over, "1" is no file letter, the numbers are missing.
        {"r2q1rk1/1b1nbppp/4p3/3pP3/p1pP4/PpP2N1P/1P3PP1/R1BQRNK1 b 0 1",
         "r2q1rk1/1b1nbppp/4p3/3pP3/p1pP4/PpP2N1P/1P3PP1/R1BQRNK1 b - - 0 1", 0, NO_SQUARE},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0, NO_SQUARE},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 7", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 7 1", 0, NO_SQUARE},
        {"8/8/1k6/8/2pP4/8/5BK1/8 b - d3 0 1", nullptr, 0, 19},
        {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", nullptr, 0, 43},
        {"4k3/8/8/8/8/8/8/4K3 w Kq - 0 1", nullptr, 9, NO_SQUARE},
        {"4k3/8/8/8/8/8/8/4K3 w kQ - 0 1", nullptr, 6, NO_SQUARE},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, 0, NO_SQUARE},
        {"4k3/8/8/8/8/8/8/4K3 w KxQy - 0 1", nullptr, 3, NO_SQUARE},
        // Unknown letters and "9" take one square each and place nothing.
        {"4k3/8/8/8/8/8/8/x3K2x w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, NO_SQUARE},
        {"4k3/8/8/8/8/8/8/93K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, NO_SQUARE},
        // A text that starts with a space has an empty board.
        {" w - - 0 1", nullptr, 0, NO_SQUARE},
    };
    Position pos;
    for (const ToleranceCase& c : cases) {
        pos.load_fen(c.text);
        if (c.written) {
            EXPECT_EQ(pos.to_fen(), c.written) << c.text;
        }
        EXPECT_EQ(pos.state->castling, c.castling) << c.text;
        EXPECT_EQ(pos.state->en_passant_square, c.en_passant_square) << c.text;
    }
    pos.load_fen(" w - - 0 1");
    EXPECT_EQ(pos.state->occupied, 0u);
}

TEST(Fen, SideToMove) {
    Position pos;
    pos.load_fen("4k3/8/8/8/8/8/8/4K3 W - - 0 1");
    EXPECT_EQ(pos.turn, BLACK);
    const ScratchState scratch = recompute_from_scratch(pos);
    EXPECT_EQ(pos.state->key, scratch.key);
    EXPECT_EQ(pos.state->pawn_king_key, scratch.pawn_king_key);
    pos.load_fen("");
    EXPECT_EQ(pos.turn, WHITE);
    EXPECT_EQ(pos.to_fen(), "8/8/8/8/8/8/8/8 w - - 0 1");
}

TEST(Fen, MissingKingAndOffBoardLetters) {
    Position pos;
    pos.load_fen("8/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pos.king_location[BLACK], 0);
    // Too many squares in a rank: letters beyond h8 (or below a1) are dropped, never placed.
    pos.load_fen("4k3R/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(popcount(pos.state->occupied), 2);
    pos.load_fen("8/8/8/8/8/8/8/4K3/////QQQQ w - - 0 1");
    EXPECT_EQ(popcount(pos.state->occupied), 1);
    // A letter aimed at an occupied square is dropped too.
    pos.load_fen("K87/Q w - - 0 1");
    EXPECT_EQ(pos.kind_on_square[sq("a8")], KING);
    EXPECT_EQ(popcount(pos.state->occupied), 1);
}

// A board field long enough to carry a 32-bit square cursor past its range: the letter after it
// is still off the board. The sanitizer build catches an overflow on the way.
TEST(Fen, BoardFieldOfAnyLengthKeepsTheCursorInRange) {
    const size_t past_int = (size_t{1} << 27) + 4;
    Position pos;
    pos.load_fen(std::string(past_int, '/') + "K b - - 0 1");
    EXPECT_EQ(pos.state->occupied, 0u);
    EXPECT_EQ(pos.turn, BLACK);
}

TEST(Fen, DoublePushWritesEnPassantSquare) {
    Position pos;
    pos.load_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    pos.make_move(find_legal_move(pos, "e2e4"));
    EXPECT_EQ(pos.to_fen(), "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
}

// Whatever was read, the text written has six fields between single spaces, and a board of
// eight ranks of eight squares, each run of empty squares one digit, that names every piece on
// the board.
void expect_well_formed(const std::string& written, const Position& pos) {
    std::istringstream in(written);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    ASSERT_EQ(fields.size(), 6u) << written;
    std::string joined = fields[0];
    for (size_t i = 1; i < fields.size(); ++i)
        joined += " " + fields[i];
    EXPECT_EQ(joined, written);

    std::istringstream board(fields[0]);
    int ranks = 0;
    int pieces = 0;
    for (std::string rank; std::getline(board, rank, '/'); ++ranks) {
        int squares = 0;
        bool after_digit = false;
        for (const char c : rank) {
            if (c >= '1' && c <= '8') {
                EXPECT_FALSE(after_digit) << written << ": a run of empty squares split in two";
                squares += c - '0';
                after_digit = true;
            } else {
                after_digit = false;
                EXPECT_NE(std::string("PNBRQKpnbrqk").find(c), std::string::npos) << written;
                ++squares;
                ++pieces;
            }
        }
        EXPECT_EQ(squares, 8) << written;
    }
    EXPECT_EQ(ranks, 8) << written;
    EXPECT_EQ(pieces, popcount(pos.state->occupied)) << written;
}

// Malformed texts must never place a piece off the board or corrupt the record; run under sanitizers too.
TEST(Fen, MalformedTextsStayInBounds) {
    std::mt19937 rng(12345);
    const std::string alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqabcdefgh09x\t\r\n";
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) {
        std::string t;
        const int length = static_cast<int>(rng() % 90);
        for (int j = 0; j < length; ++j)
            t += (i % 3 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        texts.push_back(t);
    }
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    for (size_t cut = 0; cut <= start.size(); ++cut)
        texts.push_back(start.substr(0, cut));
    texts.push_back("rnbqkbnrr/pppppppppp/9/88/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    texts.push_back("//////////////////////K w");
    texts.push_back("8/8/8/8/8/8/8/8 w - - 99999999999999999999 -7");

    Position pos;
    for (const std::string& t : texts) {
        pos.load_fen(t);
        const std::string written = pos.to_fen();
        expect_well_formed(written, pos);
        EXPECT_EQ(pos.side_squares[WHITE] & pos.side_squares[BLACK], 0u) << t;
        EXPECT_EQ(pos.side_squares[WHITE] | pos.side_squares[BLACK], pos.state->occupied) << t;
        const ScratchState scratch = recompute_from_scratch(pos);
        EXPECT_EQ(pos.state->key, scratch.key) << t;
        EXPECT_EQ(pos.state->material_signature, scratch.material_signature) << t;
        pos.load_fen(written);
        EXPECT_EQ(pos.to_fen(), written) << t;
    }
}

}  // namespace
