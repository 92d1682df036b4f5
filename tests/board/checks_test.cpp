#include <gtest/gtest.h>

#include "support/board_check.h"

namespace {

struct CheckCase {
    const char* fen;
    const char* move;
    int expected;
};

TEST(GivesCheck, DirectAndDiscovered) {
    const CheckCase cases[] = {
        // Knight leaves the line between its bishop and the king: discovered, also when it checks itself.
        {"7k/8/8/8/8/8/1N6/B3K3 w - - 0 1", "b2d3", 2},
        {"7k/8/8/4N3/3B4/8/8/4K3 w - - 0 1", "e5g6", 2},
        // A screen moving along the line is tested as an ordinary move.
        {"7k/8/8/8/8/2B5/1Q6/4K3 w - - 0 1", "c3d4", 1},
        {"4k3/8/8/8/4P3/8/8/K3R3 w - - 0 1", "e4e5", 0},
        // Pawn push attacking the king; pawn capture off the rook's file.
        {"8/8/3k4/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 1},
        {"4k3/8/8/3p4/4P3/8/8/4R1K1 w - - 0 1", "e4d5", 2},
        // Promotions: queen checking along the file the pawn left, knight check, no check.
        {"8/4P3/8/8/8/8/8/K3k3 w - - 0 1", "e7e8q", 1},
        {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", 0},
        {"8/1P1k4/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 1},
        {"8/1P6/3k4/8/8/8/8/4K3 w - - 0 1", "b7b8n", 0},
        {"8/1P6/3k4/8/8/8/8/4K3 w - - 0 1", "b7b8q", 1},
        // A promoting pawn that screened its rook from the king: discovered.
        {"kn6/P7/8/8/8/8/8/R3K3 w - - 0 1", "a7b8n", 2},
        {"kn6/P7/8/8/8/8/8/R3K3 w - - 0 1", "a7b8q", 2},
        // En passant uncovering a rook on the king's rank through both squares; a direct pawn check.
        {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", "e5d6", 2},
        {"8/8/2k5/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        {"8/2k5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1},
        // Castling with the king on f8 and an open f-file.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
        {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
    };
    Position pos;
    for (const CheckCase& c : cases) {
        pos.load_fen(c.fen);
        const Move m = find_legal_move(pos, c.move);
        ASSERT_NE(m, NO_MOVE) << c.fen << " " << c.move;
        EXPECT_EQ(gives_check(pos, m), c.expected) << c.fen << " " << c.move;
    }
}

// gives_check must agree with the position after the move over whole move trees.
void check_tree(Position& pos, int depth) {
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(pos, moves);
    for (Move* m = moves; m != end; ++m) {
        const int predicted = gives_check(pos, *m);
        pos.make_move(*m);
        const Bitboard checkers = pos.state->checking_pieces;
        const Bitboard moved = square_bit(move_to(*m));
        if (predicted == 0) {
            EXPECT_EQ(checkers, 0u) << pos.to_fen();
        } else if (predicted == 1) {
            EXPECT_TRUE(checkers & moved) << pos.to_fen();
        } else {
            EXPECT_TRUE(checkers & ~moved) << pos.to_fen();
        }
        if (depth > 1)
            check_tree(pos, depth - 1);
        pos.unmake_move();
    }
}

TEST(GivesCheck, AgreesWithCheckersAfterTheMove) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    Position pos;
    for (const char* fen : fens) {
        pos.load_fen(fen);
        check_tree(pos, 3);
    }
}

// Plays the moves in order; the last position is the one tested.
bool draw_after(const char* fen, std::initializer_list<const char*> moves, bool search_from_start = false) {
    static Position pos;
    pos.load_fen(fen);
    for (const char* text : moves) {
        const Move m = find_legal_move(pos, text);
        EXPECT_NE(m, NO_MOVE) << text;
        pos.make_move(m);
    }
    if (!search_from_start)
        pos.root_state = pos.state;
    return pos.is_draw();
}

TEST(IsDraw, Repetition) {
    const char* start = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    // Inside the search one repetition is enough.
    EXPECT_TRUE(draw_after(start, {"a1a2", "e8d8", "a2a1", "d8e8"}, true));
    // In the game history one earlier occurrence is not a draw; two are.
    EXPECT_FALSE(draw_after(start, {"a1a2", "e8d8", "a2a1", "d8e8"}));
    EXPECT_TRUE(draw_after(start, {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1", "d8e8"}));
    // The look back stops at the halfmove clock (here two plies, read from the text).
    EXPECT_FALSE(draw_after("4k3/8/8/8/8/8/8/R3K3 w - - -2 1", {"a1a2", "e8d8", "a2a1", "d8e8"}, true));
}

TEST(IsDraw, FiftyMovesAndMaterial) {
    struct Case { const char* fen; bool draw; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4kb2/8/8/8/8/8/8/4KN2 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
        {"4k3/4p3/8/8/8/8/8/4KB2 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", false},
    };
    Position pos;
    for (const Case& c : cases) {
        pos.load_fen(c.fen);
        EXPECT_EQ(pos.is_draw(), c.draw) << c.fen;
    }
}

}  // namespace
