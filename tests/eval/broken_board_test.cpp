#include <gtest/gtest.h>

#include "eval/eval_context.h"
#include "eval/evaluate.h"
#include "eval_support.h"

namespace {

// Boards no legal game reaches, which only a careless FEN can produce: the evaluation must stay
// inside its tables (the sanitizer build turns any stray read into a failure) and stay repeatable.
const char* const broken_boards[] = {
    // King and a pawn on the last or first rank, through the king-pawn-king recogniser.
    "P3k3/8/8/8/8/8/8/4K3 w - -",
    "4k3/8/8/8/8/8/8/P3K3 b - -",
    "4k3/8/8/8/8/8/8/3pK3 w - -",
    "4k2p/8/8/8/8/8/8/4K3 b - -",
    // Through the wrong-rook-pawn recogniser.
    "P3k3/8/8/8/8/8/8/1B2K3 w - -",
    // Pawns on the edge ranks among full armies.
    "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp w - -",
    "pppppppp/4k3/8/8/8/8/4K3/PPPPPPPP w - -",
    // More pawns than a count field holds.
    "4k3/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP/8/4K3 w - -",
};

TEST(BrokenBoards, StayInsideTheTables) {
    for (const char* fen : broken_boards) {
        auto pos = position_from(fen);
        const int first = evaluate(pos.get());
        EXPECT_EQ(evaluate(pos.get()), first) << fen;
    }
}

TEST(BrokenBoards, EmptyKindOnAnOccupiedSquare) {
    // The square sets hold a rook on a1 and a queen on d1, the kind table says empty.
    auto pos = position_from("rnbqkbnr/pppppppp/8/8/3q4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    pos->kind_on_square[0] = EMPTY;
    pos->kind_on_square[3] = EMPTY;
    pos->kind_on_square[27] = EMPTY;
    const int first = evaluate(pos.get());
    EXPECT_EQ(evaluate(pos.get()), first);
}

}  // namespace
