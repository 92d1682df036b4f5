/*
 * Checks the record a Position keeps: first as load_fen builds it, then after make_move, then
 * after unmake_move. Moves are given as text and looked up among the legal moves, so these tests
 * lean on the generator as well. The current record is reached through pos.state, while the board
 * arrays, the turn and the move number sit in Position itself, so undoing a move has to restore
 * both parts. Cases in a loop share one Position and rely on load_fen to replace whatever the
 * previous case left behind.
 */
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "support/board_check.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Square sq(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// The literal keys depend on the exact Zobrist numbers, so the test fails if those change, even
// when incremental and rebuilt keys still agree with each other.
TEST(PositionKeys, InitialPositionAndAfterE2E4) {
    Position pos;
    pos.load_fen(START);
    EXPECT_EQ(pos.state->key, 0x07a32144c4375bd3ULL);
    EXPECT_EQ(pos.state->pawn_king_key, 0xf2ea58f482ff673fULL);
    // Each hex digit counts one kind of piece for one side. The lowest two are the white and black
    // pawns, 8 and 8, and the top two are the kings; the 2s are knights, bishops and rooks, the 1s
    // below the kings are the queens.
    EXPECT_EQ(pos.state->material_signature, 0x111122222288ULL);
    EXPECT_EQ(pos.probe_key(), 0x3d412f90b92eb80fULL);
    EXPECT_EQ(pos.state->pinned, 0u);
    EXPECT_EQ(pos.state->check_screens, 0u);
    EXPECT_EQ(pos.state->checking_pieces, 0u);
    EXPECT_EQ(pos.state->piece_material[WHITE], 3295);
    EXPECT_EQ(pos.state->piece_material[BLACK], 3295);

    pos.make_move(find_legal_move(pos, "e2e4"));
    EXPECT_EQ(pos.state->key, 0xfda91a738b3aabd9ULL);
    EXPECT_EQ(pos.state->pawn_king_key, 0x08e063c3cdf29735ULL);
    // The square is recorded after any double push, although no black pawn stands on d4 or f4 to
    // make use of it.
    EXPECT_EQ(pos.state->en_passant_square, sq("e3"));
    EXPECT_EQ(pos.probe_key(), 0xaf978b1ddd1aac29ULL);
}

TEST(PositionKeys, MaterialSignatures) {
    struct Case { const char* fen; uint64_t signature; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0x110000000001ULL},
        {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 0x110000000010ULL},
    };
    Position pos;
    for (const Case& c : cases) {
        pos.load_fen(c.fen);
        EXPECT_EQ(pos.state->material_signature, c.signature) << c.fen;
    }
}

// All three sets are seen from the side to move, white in these cases: pinned holds its pieces
// shielding its own king, check_screens its pieces standing between its own slider and the enemy
// king, and checking_pieces the enemy pieces attacking its king. Whole bitboards are compared, so
// a stray extra square fails as well as a missing one.
TEST(PositionDerivedState, PinsScreensAndCheckers) {
    struct Case {
        const char* fen;
        Bitboard pinned;
        Bitboard check_screens;
        Bitboard checking_pieces;
    };
    const Case cases[] = {
        // Knight on e2 between its king and a rook: pinned.
        {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", square_bit(sq("e2")), 0, 0},
        // A second piece on the line (of either side) breaks the pin.
        {"4r2k/8/8/8/4p3/8/4N3/4K3 w - - 0 1", 0, 0, 0},
        {"4r2k/8/8/8/4P3/8/4N3/4K3 w - - 0 1", 0, 0, 0},
        // Bishop between its own rook and the enemy king on one file: a check screen.
        {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", 0, square_bit(sq("e4")), 0},
        // Rook and bishop both give check.
        {"4k3/8/8/8/8/8/3b4/r3K3 w - - 0 1", 0, 0, square_bit(sq("a1")) | square_bit(sq("d2"))},
    };
    Position pos;
    for (const Case& c : cases) {
        pos.load_fen(c.fen);
        EXPECT_EQ(pos.state->pinned, c.pinned) << c.fen;
        EXPECT_EQ(pos.state->check_screens, c.check_screens) << c.fen;
        EXPECT_EQ(pos.state->checking_pieces, c.checking_pieces) << c.fen;
    }
}

// The kings are on the board too, so the zeros show that they are left out along with the pawns.
TEST(PositionDerivedState, PieceMaterialIgnoresPawns) {
    Position pos;
    pos.load_fen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    EXPECT_EQ(pos.state->piece_material[WHITE], 0);
    EXPECT_EQ(pos.state->piece_material[BLACK], 0);
}

// Plays a move by text, then checks the record's new fields.
struct MakeCase {
    const char* fen;
    const char* move;
    // A bit set: 1 is white's king side, 2 white's queen side, 4 and 8 the same for black. All
    // rights together are 15, and white losing both leaves 12.
    int castling;
    int en_passant_square;
    // Goes back to 0 after a pawn move or a capture and otherwise grows by one, castling included.
    int halfmove_clock;
    // Grows only after black's move: e7e5 takes it from 1 to 2, while e2e4 leaves it at 1.
    int move_number;
    // The kind that stood on the target square, hence EMPTY for an en-passant capture although a
    // pawn is taken.
    int captured;
};

// A single move can clear rights of both sides: h1h8 taking a rook drops 1 for the square it
// leaves and 4 for the square it lands on, 15 to 10. With a knight on h8 the rights start at 11
// and only the 1 goes.
TEST(MakeMove, RecordFieldsAfterMove) {
    const MakeCase cases[] = {
        {START, "e2e4", 15, sq("e3"), 0, 1, EMPTY},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5", 15, sq("e6"), 0, 2, EMPTY},
        {START, "g1f3", 15, NO_SQUARE, 1, 1, EMPTY},
        // Castling king side clears both white rights only.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9", "e1g1", 12, NO_SQUARE, 4, 9, EMPTY},
        // A king move that is not castling clears both rights too.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9", "e1f1", 12, NO_SQUARE, 4, 9, EMPTY},
        // Rook leaving a1 clears right 2 only; leaving b1 clears nothing.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", 13, NO_SQUARE, 1, 1, EMPTY},
        {"r3k2r/8/8/8/8/8/8/1R2K2R w Kkq - 0 1", "b1b2", 13, NO_SQUARE, 1, 1, EMPTY},
        // Black rook captured on h8 clears right 4; a black knight captured there clears nothing.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", 10, NO_SQUARE, 0, 1, ROOK},
        {"r3k2n/8/8/8/8/8/8/R3K2R w KQq - 0 1", "h1h8", 10, NO_SQUARE, 0, 1, KNIGHT},
        // En passant: nothing on the target square, the pawn behind it disappears.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 5 30", "e5d6", 0, NO_SQUARE, 0, 30, EMPTY},
        // Promotion with capture.
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 7 40", "a7b8q", 0, NO_SQUARE, 0, 40, KNIGHT},
    };
    Position pos;
    for (const MakeCase& c : cases) {
        pos.load_fen(c.fen);
        const Move m = find_legal_move(pos, c.move);
        // make_move takes NO_MOVE as a pass, so playing it here would test a null move instead of
        // the one named in the case.
        ASSERT_NE(m, NO_MOVE) << c.fen << " " << c.move;
        pos.make_move(m);
        EXPECT_EQ(pos.state->castling, c.castling) << c.move;
        EXPECT_EQ(pos.state->en_passant_square, c.en_passant_square) << c.move;
        EXPECT_EQ(pos.state->halfmove_clock, c.halfmove_clock) << c.move;
        EXPECT_EQ(pos.move_number, c.move_number) << c.move;
        EXPECT_EQ(pos.state->captured, c.captured) << c.move;
        EXPECT_EQ(pos.state->last_move, m);
    }
}

TEST(MakeMove, PiecesAfterSpecialMoves) {
    Position pos;
    pos.load_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    pos.make_move(find_legal_move(pos, "e1g1"));
    EXPECT_EQ(pos.kind_on_square[sq("g1")], KING);
    EXPECT_EQ(pos.kind_on_square[sq("f1")], ROOK);
    EXPECT_EQ(pos.kind_on_square[sq("h1")], EMPTY);
    EXPECT_EQ(pos.king_location[WHITE], sq("g1"));
    pos.make_move(find_legal_move(pos, "e8c8"));
    EXPECT_EQ(pos.kind_on_square[sq("c8")], KING);
    EXPECT_EQ(pos.kind_on_square[sq("d8")], ROOK);
    EXPECT_EQ(pos.kind_on_square[sq("a8")], EMPTY);
    // Two castlings are two quiet moves, so the clock reads 2, and black's reply brings the move
    // number to 2. Both rights fields are gone, leaving "-".
    EXPECT_EQ(pos.to_fen(), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2");

    pos.load_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    pos.make_move(find_legal_move(pos, "e5d6"));
    // The captured pawn stands one rank behind the target: d6 is 43, the pawn is on d5, 35.
    EXPECT_EQ(pos.kind_on_square[sq("d5")], EMPTY);
    EXPECT_EQ(pos.kind_on_square[sq("d6")], PAWN);
    pos.unmake_move();
    EXPECT_EQ(pos.kind_on_square[sq("d5")], PAWN);
    // kind_on_square does not tell the side, so the restored pawn must also be found in black's
    // set.
    EXPECT_TRUE(pos.side_squares[BLACK] & square_bit(sq("d5")));
}

TEST(MakeMove, NullMoveChangesOnlyTurnKeysAndEnPassant) {
    Position pos;
    pos.load_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // A copy, not a reference, because pos.state refers to another record once the move is made.
    const PlyState before = *pos.state;
    pos.make_move(NO_MOVE);
    // The en-passant square goes from e3 to none, yet the key changes by the turn number alone: no
    // term for that square is in the key here.
    EXPECT_EQ(pos.state->key, before.key ^ zobrist_turn);
    EXPECT_EQ(pos.state->pawn_king_key, before.pawn_king_key ^ zobrist_turn);
    EXPECT_EQ(pos.state->en_passant_square, NO_SQUARE);
    EXPECT_EQ(pos.state->halfmove_clock, 1);
    EXPECT_EQ(pos.state->last_move, NO_MOVE);
    EXPECT_EQ(pos.move_number, 2);  // black passed
    EXPECT_EQ(pos.turn, WHITE);
    pos.unmake_move();
    // The move number is not part of the record, so unmake_move has to count it back when black's
    // pass is undone.
    EXPECT_EQ(pos.move_number, 1);

    pos.load_fen(START);
    pos.make_move(NO_MOVE);
    EXPECT_EQ(pos.move_number, 1);  // white passed
}

// Every kind of move, both colours: make then unmake restores the board and leaves the record below alone.
TEST(MakeMove, UnmakeRestoresEverything) {
    struct Case { const char* fen; const char* move; };
    const Case cases[] = {
        {START, "g1f3"},
        {"r3k2r/8/8/3p4/4P3/8/8/R3K2R w KQkq - 0 1", "e4d5"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8r"},
        {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2b1b"},
    };
    Position pos;
    for (const Case& c : cases) {
        pos.load_fen(c.fen);
        // Taken after loading and before the move is looked up, so a lookup that disturbed the
        // position would show in the comparison too.
        const BoardSnapshot before(pos);
        const Move m = find_legal_move(pos, c.move);
        ASSERT_NE(m, NO_MOVE) << c.fen << " " << c.move;
        pos.make_move(m);
        pos.unmake_move();
        EXPECT_TRUE(BoardSnapshot(pos) == before) << c.fen << " " << c.move;
    }
    // The null move is not in the list of legal moves and cannot be named by text, so it gets its
    // own round trip.
    pos.load_fen(START);
    const BoardSnapshot before(pos);
    pos.make_move(NO_MOVE);
    pos.unmake_move();
    EXPECT_TRUE(BoardSnapshot(pos) == before);
}

}  // namespace
