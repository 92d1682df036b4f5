/*
 * Checks the static exchange value of single moves on small boards. Each row gives a position, a
 * move in coordinate text and the expected value for the side that moves. The loop loads the
 * position, finds the legal move, compares the result of see() and then confirms that the call
 * left the board as it was.
 */
#include <gtest/gtest.h>

#include "search/see.h"
#include "support/board_check.h"

namespace {

struct ExchangeCase {
    const char* what;
    const char* fen;
    const char* move;
    int value;
};

TEST(StaticExchange, Values) {
    // The values add up from the same piece worths throughout: pawn 80, knight 330, rook 545,
    // queen 1000. In the d4d5 row the queen takes a rook, is retaken, and the rook behind takes
    // back: 545 - 1000 + 545 = 90. A side may stop when going on costs it more, which is why 330
    // stands in the b3b8 row.
    const ExchangeCase cases[] = {
        {"undefended knight taken: its value at once", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 330},
        {"unattacked queen promotion push", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 920},
        {"quiet move to a quiet square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0},
        {"the enemy rook would see through the from-square, but the attack map does not",
         "4r2k/8/8/8/4R3/8/8/K7 w - - 0 1", "e4e3", 0},
        {"knight to a square an enemy pawn attacks, undefended", "4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3", -330},
        {"the same square defended by an own pawn", "4k3/8/8/8/3p4/8/1P6/1N2K3 w - - 0 1", "b1c3", -250},
        {"pawn takes a knight defended once", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 250},
        {"rook takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -465},
        {"a rook behind the queen joins through the square the queen left",
         "3r3k/8/8/3r4/3Q4/8/8/3RK3 w - - 0 1", "d4d5", 90},
        {"a king that would recapture into an attack does not", "4k3/3n4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 330},
        {"a king recaptures when nothing takes it back", "4k3/3n4/8/8/8/8/3R4/4K3 w - - 0 1", "d2d7", -215},
        {"en passant onto an undefended square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 80},
        {"the en-passant victim's square is empty for the sliders behind it",
         "3r3k/8/8/3pP3/8/8/8/3RK3 w - d6 0 2", "e5d6", 80},
        {"under-promotion to a knight on a quiet square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 250},
        {"the promoted knight is lost as a queen", "7r/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8n", -750},
        {"promotion capturing a rook", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 1465},
        {"a pawn recapturing onto its last rank counts as a queen from then on",
         "rn5k/P7/8/8/8/1Q6/8/4K3 w - - 0 1", "b3b8", 330},
        {"castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0},
        {"the moving side is read from the board: black takes", "4k3/8/8/3p4/4N3/5P2/8/4K3 b - - 0 1", "d5e4", 250},
    };
    Position pos;
    for (const ExchangeCase& c : cases) {
        pos.load_fen(c.fen);
        const Move m = find_legal_move(pos, c.move);
        // A fatal check, because an exchange value for a move that was not found would say
        // nothing.
        ASSERT_NE(m, NO_MOVE) << c.what;
        const BoardSnapshot before(pos);
        EXPECT_EQ(see(pos, m), c.value) << c.what;
        EXPECT_TRUE(BoardSnapshot(pos) == before) << c.what;
    }
}

}  // namespace
