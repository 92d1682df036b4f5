/*
 * Tests how a MoveQueue scores the moves of a position, in which order it hands them out, and how
 * a finished node feeds back into that order. A test loads a position, sets hash move, killers,
 * reply or history, builds a queue over them and compares its entries or the drained moves with
 * worked-out lists. Scores are set while the queue is built, so the tables must be filled first.
 * The history and reply tables are globals, which the fixture zeroes around each test. The last
 * test walks positions from data files and checks queues against the legal move generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "search/move_order.h"
#include "search/see.h"
#include "support/board_check.h"
#include "support/data_fens.h"

namespace {

// White: Ke1, Rd1, Nc3; black: Ke8, Nb5 (undefended), Pd5 (defended by Pe6).
const char* const ORDER_FEN = "4k3/8/4p3/1n1p4/8/2N5/8/3RK3 w - - 0 1";

// Square number with a1 = 0: "d2" gives 3 + 8 * 1 = 11. Only the first two characters are read,
// and their range is not checked.
Square sq(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// Returns a reference, so the same call sets a counter and reads it back. The origin square plays
// no part: two rooks of one side share the counter for a target.
int& history_of(Side side, PieceKind kind, const char* to) { return history_table[side][kind][sq(to)]; }

SearchPly blank_ply() {
    SearchPly ss;
    std::memset(&ss, 0, sizeof ss);
    return ss;
}

struct HandedOut {
    std::string move;
    int see;
    bool operator==(const HandedOut& o) const { return move == o.move && see == o.see; }
};

// GoogleTest prints the elements of mismatched vectors through this; without it a failure would
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const HandedOut& h) { return os << h.move << " (" << h.see << ")"; }

// Uses the queue up, so a second drain would give an empty list. The position must still be the
// one the queue was built on, as exchange values may be computed during the hand-out.
std::vector<HandedOut> drain(MoveQueue& q) {
    std::vector<HandedOut> out;
    int see_out = 0;
    for (Move m; (m = q.next_move(&see_out)) != NO_MOVE;)
        out.push_back({move_to_string(m), see_out});
    return out;
}

std::vector<std::string> texts(const std::vector<HandedOut>& h) {
    std::vector<std::string> t;
    for (const HandedOut& x : h)
        t.push_back(x.move);
    return t;
}

class MoveOrdering : public ::testing::Test {
protected:
    // A leftover counter would change later scores, and a leftover entry in slot 0 could pass for
    // a reply, because the root's reply key is 0 as well.
    void SetUp() override {
        std::memset(history_table, 0, sizeof history_table);
        std::memset(static_cast<void*>(reply_table), 0, sizeof reply_table);
    }
    void TearDown() override { SetUp(); }

    // Searches the legal moves of pos, so the position has to be loaded first. ASSERT_NE needs a
    // void function, hence EXPECT_NE: a bad text is reported and NO_MOVE returned.
    Move move(const char* text) const {
        const Move m = find_legal_move(pos, text);
        EXPECT_NE(m, NO_MOVE) << text;
        return m;
    }

    // The killers, reply and history of the ordering example.
    void prepare_order_example(SearchPly& ss) {
        // Must come first, because move() looks its texts up in this position.
        pos.load_fen(ORDER_FEN);
        ss = blank_ply();
        ss.best_move = move("e1f2");
        ss.killer_moves[0] = move("d1d3");
        ss.killer_moves[1] = move("c3e2");
        reply_table[0].key = 0;  // the root's reply key is 0
        reply_table[0].move = move("c3a4");
        history_of(WHITE, ROOK, "d2") = 50;
        history_of(WHITE, KNIGHT, "e4") = 50;
        history_of(WHITE, KING, "d2") = -30;
        history_of(WHITE, ROOK, "a1") = 300;
    }

    // Queues hold a pointer to this and read it while handing out, so it must not change while one
    // is in use.
    Position pos;
};

// Shows the score bands at a PV node: hash move 32767, killers 1999 and 1998, reply 1997, other
// quiet moves their plain history. A capture goes by its exchange: 2000 + 330 for the free knight
// on b5, but -170 - 2000 = -2170 for c3d5, which wins a pawn and loses a knight.
TEST_F(MoveOrdering, ScoresOfEveryEntryInAFullQueue) {
    SearchPly ss;
    prepare_order_example(ss);
    MoveQueue q(&pos, 3, &ss, PV_NODE, &history_table[0][0][0], reply_table);
    EXPECT_EQ(q.mode, PICK_ALL);
    EXPECT_EQ(q.reply, move("c3a4"));

    struct Entry {
        const char* move;
        int score;
        // SEE_UNKNOWN marks an exchange not worked out yet; that happens when the move is handed
        // out.
        int see_score;
    };
    // Generation order: knight, rook lines, king; lowest destination first.
    const Entry expected[] = {
        {"c3b1", 0, SEE_UNKNOWN},       {"c3a2", 0, SEE_UNKNOWN},     {"c3e2", 1998, SEE_UNKNOWN},
        {"c3a4", 1997, SEE_UNKNOWN},    {"c3e4", 50, SEE_UNKNOWN},    {"c3b5", 2330, 330},
        {"c3d5", -2170, -170},          {"d1a1", 300, SEE_UNKNOWN},   {"d1b1", 0, SEE_UNKNOWN},
        {"d1c1", 0, SEE_UNKNOWN},       {"d1d2", 50, SEE_UNKNOWN},    {"d1d3", 1999, SEE_UNKNOWN},
        {"d1d4", 0, SEE_UNKNOWN},       {"d1d5", -2385, -385},        {"e1f1", 0, SEE_UNKNOWN},
        {"e1d2", -30, SEE_UNKNOWN},     {"e1e2", 0, SEE_UNKNOWN},     {"e1f2", 32767, SEE_UNKNOWN},
    };
    ASSERT_EQ(q.count, 18);
    for (int i = 0; i < q.count; ++i) {
        EXPECT_EQ(move_to_string(q.moves[i].move), expected[i].move) << i;
        EXPECT_EQ(q.moves[i].score, expected[i].score) << expected[i].move;
        EXPECT_EQ(q.moves[i].see_score, expected[i].see_score) << expected[i].move;
    }
}

// Each pick takes the best score, the lowest slot on a tie, and swaps it with the entry at the
// front. Picking e1f2 from slot 17 sends c3b1 there. The swaps also settle the two 50s: c3e4
// starts in slot 4 but is pushed to slot 11 when c3a4 is picked, so d1d2 in slot 10 goes first.
TEST_F(MoveOrdering, HandOutOrderOfAFullQueue) {
    SearchPly ss;
    prepare_order_example(ss);
    MoveQueue q(&pos, 3, &ss, PV_NODE, &history_table[0][0][0], reply_table);
    // Hash move; winning capture; killers; reply; history; the swaps reorder the ties
    // (c3b1, first of the zeros in generation, comes last of them); losing captures last.
    const std::vector<HandedOut> expected = {
        {"e1f2", 0},    {"c3b5", 330},  {"d1d3", 0},    {"c3e2", 0},    {"c3a4", 0},    {"d1a1", 0},
        {"d1d2", 0},    {"c3e4", -330}, {"d1b1", 0},    {"d1c1", 0},    {"c3a2", 0},    {"d1d4", -545},
        {"e1f1", 0},    {"e1e2", 0},    {"c3b1", 0},    {"e1d2", 0},    {"c3d5", -170}, {"d1d5", -385},
    };
    // Quiet moves get an exchange value too, but it does not move them: c3e4 loses the knight to
    // the d5 pawn, yet its history of 50 keeps it ahead of the zeros.
    EXPECT_EQ(drain(q), expected);
    int see_out = 12345;
    EXPECT_EQ(q.next_move(&see_out), NO_MOVE);
    EXPECT_EQ(q.index, q.count);
}

// A list as long as the longest a legal board can give (fifteen queens and more): every entry is
// handed out once, best score first, the slots past the first 256 as well.
TEST_F(MoveOrdering, HandOutOrderOfTheLongestList) {
    pos.load_fen(ORDER_FEN);
    SearchPly ss = blank_ply();
    MoveQueue q(&pos, 3, &ss, PV_NODE, &history_table[0][0][0], reply_table);
    q.count = MOVE_LIST_CAPACITY;
    std::vector<std::pair<int, int>> by_score;  // (score, slot)
    // The move is slot + 1 and the exchange value is the slot, so each hand-out names the slot it
    // came from. With see_score already set, no exchange is computed for these made-up moves. Slot
    // 1 scores 37 - 200 = -163; scores repeat only if the capacity is a multiple of 37.
    for (int i = 0; i < q.count; ++i) {
        // Distinct scores in no order of slot, some below zero.
        q.moves[i] = {static_cast<Move>(i + 1), (i * 37) % MOVE_LIST_CAPACITY - 200, i};
        by_score.push_back({q.moves[i].score, i});
    }
    std::sort(by_score.rbegin(), by_score.rend());
    for (const auto& [score, slot] : by_score) {
        int see_out = -1;
        ASSERT_EQ(q.next_move(&see_out), static_cast<Move>(slot + 1)) << score;
        EXPECT_EQ(see_out, slot);
    }
    int see_out = 0;
    EXPECT_EQ(q.next_move(&see_out), NO_MOVE);
}

// At an ALL_NODE a capture scores 2000 + victim * 8 + an attacker term, whatever its exchange, so
// losing captures come ahead of the killers too. c3d5 gets 2011 here instead of -2170 and moves
// from second last to third.
TEST_F(MoveOrdering, AllNodeTakesCapturesByVictimAndAttackerAndExchangesLazily) {
    SearchPly ss;
    prepare_order_example(ss);
    MoveQueue q(&pos, 3, &ss, ALL_NODE, &history_table[0][0][0], reply_table);
    EXPECT_EQ(q.moves[5].score, 2019);  // knight takes knight: 2 * 8 + 3
    EXPECT_EQ(q.moves[6].score, 2011);  // knight takes pawn: 8 + 3
    EXPECT_EQ(q.moves[13].score, 2010); // rook takes pawn: 8 + 2
    for (int i = 0; i < q.count; ++i)
        EXPECT_EQ(q.moves[i].see_score, SEE_UNKNOWN);
    const std::vector<HandedOut> expected = {
        {"e1f2", 0}, {"c3b5", 330}, {"c3d5", -170}, {"d1d5", -385}, {"d1d3", 0}, {"c3e2", 0},
        {"c3a4", 0}, {"d1a1", 0},   {"d1d2", 0},    {"c3e4", -330}, {"d1b1", 0}, {"d1c1", 0},
        {"d1d4", -545}, {"c3a2", 0}, {"e1f1", 0},   {"e1e2", 0},    {"c3b1", 0}, {"e1d2", 0},
    };
    EXPECT_EQ(drain(q), expected);
    // The lazily computed values are handed out, not stored.
    for (int i = 0; i < q.count; ++i)
        if (move_to_string(q.moves[i].move) == "c3d5") {
            EXPECT_EQ(q.moves[i].see_score, SEE_UNKNOWN);
        }
}

// The order position has no quiet check, so depths 0 and -1 both count its three captures. In the
// other one the a1 rook checks along the first rank, which leaves three king steps to the second
// rank and the blocks c3b1 and c3d1.
TEST_F(MoveOrdering, ModesByDepthAndCheck) {
    struct Case {
        const char* fen;
        int depth;
        PickMode mode;
        int count;
    };
    const Case cases[] = {
        {ORDER_FEN, 1, PICK_ALL, 18},
        {ORDER_FEN, 0, PICK_TACTICAL_AND_CHECKS, 3},
        {ORDER_FEN, -1, PICK_TACTICAL, 3},
        {ORDER_FEN, -7, PICK_TACTICAL, 3},
        // In check every depth takes all evasions.
        {"4k3/8/8/8/8/2N5/8/r3K3 w - - 0 1", 0, PICK_ALL, 5},
        {"4k3/8/8/8/8/2N5/8/r3K3 w - - 0 1", -3, PICK_ALL, 5},
    };
    SearchPly ss = blank_ply();
    for (const Case& c : cases) {
        pos.load_fen(c.fen);
        MoveQueue q(&pos, c.depth, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        EXPECT_EQ(q.mode, c.mode) << c.fen << " depth " << c.depth;
        EXPECT_EQ(q.count, c.count) << c.fen << " depth " << c.depth;
        EXPECT_EQ(q.depth, c.depth);
    }
}

// Without quiet moves to rank against, the score is the bare sum and lacks the 2000: 2 * 8 + 3 =
// 19 for c3b5.
TEST_F(MoveOrdering, TacticalQueueScoresByVictimAndAttackerOnly) {
    SearchPly ss;
    prepare_order_example(ss);
    // The hash move is quiet, so a capture queue has no entry for it and nothing else changes.
    MoveQueue q(&pos, -1, &ss, PV_NODE, &history_table[0][0][0], nullptr);
    ASSERT_EQ(q.count, 3);
    EXPECT_EQ(q.moves[0].score, 19);
    EXPECT_EQ(q.moves[1].score, 11);
    EXPECT_EQ(q.moves[2].score, 10);
    const std::vector<HandedOut> expected = {{"c3b5", 330}, {"c3d5", -170}, {"d1d5", -385}};
    EXPECT_EQ(drain(q), expected);
}

// Promoting to a queen adds 4 to the victim's number and takes 8 off the product; the last term is
// the attacker, 4 for a pawn and 5 for a king. En passant counts as taking a pawn, though d6
// itself is empty.
TEST_F(MoveOrdering, PromotionAndEnPassantWeights) {
    struct Case {
        const char* fen;
        const char* move;
        int score;
    };
    const Case cases[] = {
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 28},        // (0 + 4) * 8 - 8 + 4
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 52},      // (3 + 4) * 8 - 8 + 4
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 12},      // 8 + 4
        {"4k3/8/8/3n4/4K3/8/8/8 w - - 0 1", "e4d5", 21},        // 2 * 8 + 5
    };
    SearchPly ss = blank_ply();
    for (const Case& c : cases) {
        pos.load_fen(c.fen);
        MoveQueue q(&pos, -1, &ss, PV_NODE, &history_table[0][0][0], nullptr);
        const Move m = move(c.move);
        // The score check does not run when the queue lacks the move, so this flag has to make the
        // test fail.
        bool found = false;
        for (int i = 0; i < q.count; ++i)
            if (q.moves[i].move == m) {
                found = true;
                EXPECT_EQ(q.moves[i].score, c.score) << c.move;
            }
        EXPECT_TRUE(found) << c.move;
    }
}

// The capture score wins over the special ones: c3b5 gets 2330 instead of 1999, and c3d5 stays at
// -2170 although it is the reply. Only the hash move's 32767 replaces it.
TEST_F(MoveOrdering, KillerOrReplyThatCapturesIsScoredAsACapture) {
    SearchPly ss;
    prepare_order_example(ss);
    ss.killer_moves[0] = move("c3b5");
    reply_table[0].move = move("c3d5");
    ss.best_move = move("d1d5");
    MoveQueue q(&pos, 3, &ss, PV_NODE, &history_table[0][0][0], reply_table);
    EXPECT_EQ(q.moves[5].score, 2330);
    EXPECT_EQ(q.moves[6].score, -2170);
    EXPECT_EQ(q.moves[11].score, 0);      // d1d3 is no longer a killer
    EXPECT_EQ(q.moves[13].score, 32767);  // a capture as hash move
    EXPECT_EQ(q.moves[13].see_score, SEE_UNKNOWN);
    int see_out = 0;
    EXPECT_EQ(q.next_move(&see_out), move("d1d5"));
    EXPECT_EQ(see_out, -385);
}

// History is zero for all five evasions, so the order shows which special moves counted. With
// none, generation order remains. With the reply alone, e1f2 swaps places with e1d2. With the
// killers too, c3d1 comes from the last slot and sends e1d2 there, then e1e2 and e1f2 follow.
TEST_F(MoveOrdering, KillersNeedDepthAndRepliesNeedTheTable) {
    const char* const fen = "4k3/8/8/8/8/2N5/8/r3K3 w - - 0 1";  // in check along the first rank
    pos.load_fen(fen);
    SearchPly ss = blank_ply();
    ss.killer_moves[0] = move("c3d1");
    ss.killer_moves[1] = move("e1e2");
    // The key is still 0 from SetUp, which matches the reply key of a freshly loaded position.
    reply_table[0].move = move("e1f2");

    {
        // A quiescence node in check: no killers at depth <= 0, no reply without the table.
        MoveQueue q(&pos, -1, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        EXPECT_EQ(q.reply, NO_MOVE);
        const std::vector<std::string> expected = {"e1d2", "e1e2", "e1f2", "c3b1", "c3d1"};
        EXPECT_EQ(texts(drain(q)), expected);
    }
    {
        // The reply counts at any depth when the table is passed.
        MoveQueue q(&pos, 0, &ss, CUT_NODE, &history_table[0][0][0], reply_table);
        EXPECT_EQ(q.reply, move("e1f2"));
        const std::vector<std::string> expected = {"e1f2", "e1e2", "e1d2", "c3b1", "c3d1"};
        EXPECT_EQ(texts(drain(q)), expected);
    }
    {
        MoveQueue q(&pos, 2, &ss, CUT_NODE, &history_table[0][0][0], reply_table);
        const std::vector<std::string> expected = {"c3d1", "e1e2", "e1f2", "c3b1", "e1d2"};
        EXPECT_EQ(texts(drain(q)), expected);
    }
}

// Black has nothing to capture, so the queue holds quiet checks alone, all scored 0 until a8 gets
// some history.
TEST_F(MoveOrdering, QuietChecksAtDepthZero) {
    // The knight on e4 screens the e1 rook: every knight step checks, directly or by discovery.
    pos.load_fen("4k3/8/8/8/4N3/8/8/R3R2K w - - 0 1");
    SearchPly ss = blank_ply();
    {
        MoveQueue q(&pos, 0, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        const std::vector<std::string> expected = {"e4d2", "e4f2", "e4c3", "e4g3", "e4c5",
                                                   "e4g5", "e4d6", "e4f6", "a1a8"};
        EXPECT_EQ(texts(drain(q)), expected);
    }
    {
        // One history value up front: the swap sends the first entry to the back.
        history_of(WHITE, ROOK, "a8") = 5;
        MoveQueue q(&pos, 0, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        const std::vector<std::string> expected = {"a1a8", "e4f2", "e4c3", "e4g3", "e4c5",
                                                   "e4g5", "e4d6", "e4f6", "e4d2"};
        EXPECT_EQ(texts(drain(q)), expected);
    }
}

// At depth 0 the move turns up once as a capture and once as a check, and the queue does not weed
// out the copy. Depths -1 and 1 give it once.
TEST_F(MoveOrdering, EnPassantPawnCheckIsGeneratedTwiceAtDepthZero) {
    // e5xd6 lands diagonally in front of the king on e7, and the f5 pawn qualifies the pawn checks.
    pos.load_fen("8/4k3/8/3pPP2/8/8/8/4K3 w - d6 0 2");
    SearchPly ss = blank_ply();
    {
        MoveQueue q(&pos, 0, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        // The king takes back on d6, so the exchange is even.
        const std::vector<HandedOut> expected = {{"e5d6", 0}, {"e5d6", 0}, {"f5f6", 0}};
        EXPECT_EQ(drain(q), expected);
    }
    {
        MoveQueue q(&pos, -1, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        EXPECT_EQ(texts(drain(q)), std::vector<std::string>{"e5d6"});
    }
    {
        MoveQueue q(&pos, 1, &ss, CUT_NODE, &history_table[0][0][0], nullptr);
        const std::vector<std::string> all = texts(drain(q));
        EXPECT_EQ(std::count(all.begin(), all.end(), "e5d6"), 1);
    }
}

TEST_F(MoveOrdering, EmptyQueues) {
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 3},   // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1},      // stalemate
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", -1},      // nothing to capture
    };
    SearchPly ss = blank_ply();
    for (const auto& c : cases) {
        pos.load_fen(c.fen);
        MoveQueue q(&pos, c.depth, &ss, PV_NODE, &history_table[0][0][0], reply_table);
        int see_out = 0;
        EXPECT_EQ(q.next_move(&see_out), NO_MOVE) << c.fen;
        EXPECT_EQ(q.count, 0) << c.fen;
    }
}

// The bonus is depth squared, 4 * 4 = 16, added for the best move and taken off quiet moves handed
// out before it. a4 goes 1 + 16 = 17, then 8 by halving; e2 goes 101 - 16 = 85, then 42; d3 goes
// -1990 - 16 = -2006, then -1003. f2 is reached after the halving: 10 / 2 - 16 = -11.
TEST_F(MoveOrdering, UpdateRewardsTheBestQuietMoveAndHalvesTheTableMidWalk) {
    SearchPly ss;
    prepare_order_example(ss);
    history_table[0][0][0] = 0;
    std::memset(history_table, 0, sizeof history_table);
    history_of(WHITE, KING, "f2") = 10;
    history_of(WHITE, ROOK, "d3") = -1990;
    history_of(WHITE, KNIGHT, "e2") = 101;
    history_of(WHITE, KNIGHT, "a4") = 1;
    history_of(BLACK, QUEEN, "h8") = -999;
    history_of(WHITE, ROOK, "a1") = 300;

    MoveQueue q(&pos, 3, &ss, PV_NODE, &history_table[0][0][0], reply_table);
    int see_out = 0;
    for (const char* m : {"e1f2", "c3b5", "d1d3", "c3e2", "c3a4"})
        ASSERT_EQ(move_to_string(q.next_move(&see_out)), m);
    // Changed only after the queue was scored with e1f2 as hash move; e1f2 now counts as a move
    // that was tried and failed.
    ss.best_move = move("c3a4");

    // Walk from the last handed out: a4 +16, e2 -16, d3 -16 crosses 1999 and halves all, b5 is a
    // capture, f2 -16 in the halved table.
    update_move_ordering(&pos, &ss, q, 4, 0);
    EXPECT_EQ(history_of(WHITE, KNIGHT, "a4"), 8);
    EXPECT_EQ(history_of(WHITE, KNIGHT, "e2"), 42);
    EXPECT_EQ(history_of(WHITE, ROOK, "d3"), -1003);
    EXPECT_EQ(history_of(WHITE, KING, "f2"), -11);
    // The halving covers both sides and untried moves, and rounds toward zero: -999 becomes -499,
    // not -500.
    EXPECT_EQ(history_of(BLACK, QUEEN, "h8"), -499);
    EXPECT_EQ(history_of(WHITE, ROOK, "a1"), 150);
    EXPECT_EQ(history_of(WHITE, KNIGHT, "b5"), 0);

    // The new killer goes in front, the old first one moves to second place and c3e2 drops out.
    EXPECT_EQ(ss.killer_moves[0], move("c3a4"));
    EXPECT_EQ(ss.killer_moves[1], move("d1d3"));
    EXPECT_EQ(reply_table[0].key, 0u);
    EXPECT_EQ(reply_table[0].move, move("c3a4"));

    // The same best move again leaves the killers as they are.
    update_move_ordering(&pos, &ss, q, 1, 0);
    EXPECT_EQ(ss.killer_moves[0], move("c3a4"));
    EXPECT_EQ(ss.killer_moves[1], move("d1d3"));
}

// The bonus is depth squared, capped at 2000 and halved when the threatened set is not empty. The
// cap comes first: depth 45 gives 2025, then 2000, then 1000, while halving first would leave
// 1012. Without a threat 2000 passes 1999, so the table is halved instead.
TEST_F(MoveOrdering, HistoryBonusByDepthAndThreat) {
    struct Case {
        int depth;
        Bitboard threatened;
        int value;
    };
    const Case cases[] = {
        {3, 0, 9},
        {3, 1, 4},
        {44, 0, 1936},
        {45, 0, 1000},  // capped at 2000, then over 1999: halved
        {45, 1, 1000},
        {127, 0x8000, 1000},
    };
    pos.load_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    for (const Case& c : cases) {
        std::memset(history_table, 0, sizeof history_table);
        SearchPly ss = blank_ply();
        MoveQueue q(&pos, c.depth, &ss, PV_NODE, &history_table[0][0][0], reply_table);
        int see_out = 0;
        ss.best_move = q.next_move(&see_out);
        ASSERT_EQ(move_to_string(ss.best_move), "e1d1");
        update_move_ordering(&pos, &ss, q, c.depth, c.threatened);
        EXPECT_EQ(history_of(WHITE, KING, "d1"), c.value) << c.depth;
    }
}

// The key is the current position's key XORed with the one two plies back, never reaching behind
// the root: one ply in, the root's key takes that place, and at the root the result is 0.
TEST_F(MoveOrdering, ReplyKeyAndFindReply) {
    pos.load_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(reply_key(&pos), 0u);
    const char* const game[] = {"e2e4", "e7e5", "g1f3"};
    for (const char* m : game)
        pos.make_move(move(m));
    // Game records before the search's root are never looked at.
    pos.root_state = pos.state;
    EXPECT_EQ(reply_key(&pos), 0u);
    const uint64_t root_key = pos.state->key;

    pos.make_move(move("b8c6"));
    EXPECT_EQ(reply_key(&pos), pos.state->key ^ root_key);
    pos.make_move(move("f1b5"));
    EXPECT_EQ(reply_key(&pos), pos.state->key ^ root_key);
    const uint64_t two_back = (pos.state - 1)->key;
    pos.make_move(move("a7a6"));
    EXPECT_EQ(reply_key(&pos), pos.state->key ^ two_back);

    const uint64_t r = reply_key(&pos);
    ASSERT_NE(r, 0u);
    // The low 16 bits choose the slot and the low 48 are stored for comparison. Bit 40 lies above
    // the index, so flipping it later keeps the slot but must break the match.
    ReplyEntry& e = reply_table[r & 0xffff];
    e.key = r & 0xffffffffffffULL;
    e.move = move("b5a4");
    EXPECT_EQ(find_reply(&pos), move("b5a4"));
    e.key = (r ^ (uint64_t{1} << 40)) & 0xffffffffffffULL;
    EXPECT_EQ(find_reply(&pos), NO_MOVE);
}

// The positions of a data file.
std::vector<std::string> data_fens(const char* file) {
    std::vector<std::string> fens;
    // A file that cannot be opened gives an empty list; the size checks in the caller turn that
    // into a failure.
    std::ifstream in(std::string(VOMTARN_DATA_DIR) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (const std::string fen = fen_of_data_line(line); !fen.empty())
            fens.push_back(fen);
    return fens;
}

// Checks one queue against the legal moves: every move handed out is legal and handed out once
// (bar the one double at depth 0), the set is what the mode asks for, and the position is untouched.
void check_queue(Position& pos, int depth, NodeType node_type, const std::string& where) {
    Move legal[MOVE_LIST_CAPACITY];
    Move* const legal_end = generate_legal_moves(pos, legal);
    const bool in_check = pos.state->checking_pieces != 0;

    SearchPly ss = blank_ply();
    if (legal_end != legal) {
        // Legal moves serve as hash move and killers, so this also shows that a move with a
        // special score does not come out a second time. With one legal move, both are the same.
        ss.best_move = *(legal_end - 1);
        ss.killer_moves[0] = legal[0];
        ss.killer_moves[1] = legal_end - legal > 1 ? legal[1] : NO_MOVE;
    }

    const BoardSnapshot before(pos);
    MoveQueue q(&pos, depth, &ss, node_type, &history_table[0][0][0], reply_table);
    ASSERT_LE(q.count, MOVE_LIST_CAPACITY);
    std::map<Move, int> times;
    int see_out = 0;
    for (Move m; (m = q.next_move(&see_out)) != NO_MOVE;) {
        // An ASSERT leaves just this function, so the walk goes on with the next queue.
        ASSERT_NE(std::find(legal, legal_end, m), legal_end) << where << " " << move_to_string(m);
        EXPECT_EQ(see_out, see(pos, m)) << where << " " << move_to_string(m);
        ++times[m];
    }
    EXPECT_EQ(q.next_move(&see_out), NO_MOVE);
    EXPECT_TRUE(BoardSnapshot(pos) == before) << where;

    const PickMode mode = q.mode;
    for (const auto& [m, n] : times) {
        if (n > 1) {
            EXPECT_TRUE(n == 2 && mode == PICK_TACTICAL_AND_CHECKS && move_kind(m) == KIND_EN_PASSANT)
                << where << " " << move_to_string(m) << " x" << n;
        }
        if (mode != PICK_ALL && !is_tactical(pos, m)) {
            EXPECT_TRUE(mode == PICK_TACTICAL_AND_CHECKS && gives_check(pos, m) != 0)
                << where << " " << move_to_string(m);
        }
    }
    // The other direction: no wanted move is missing. Promotions below a queen belong to the full
    // list only. times.count() is 0 or 1 for presence, so the allowed double passes.
    for (Move* m = legal; m != legal_end; ++m) {
        const bool minor_promotion = move_kind(*m) == KIND_PROMOTION && move_promotion(*m) != QUEEN;
        const bool wanted = mode == PICK_ALL || (is_tactical(pos, *m) && !minor_promotion);
        if (wanted) {
            EXPECT_EQ(times.count(*m), 1u) << where << " misses " << move_to_string(*m);
        }
        if (mode != PICK_ALL && minor_promotion) {
            EXPECT_EQ(times.count(*m), 0u) << where << " " << move_to_string(*m);
        }
    }
    EXPECT_EQ(mode == PICK_ALL, depth > 0 || in_check) << where;
}

TEST_F(MoveOrdering, EveryHandedOutMoveIsLegalAndHandedOutOnce) {
    std::vector<std::string> fens = data_fens("perft.epd");
    ASSERT_GT(fens.size(), 100u);
    const std::vector<std::string> tactical = data_fens("win_at_chess_test.epd");
    ASSERT_GT(tactical.size(), 200u);
    fens.insert(fens.end(), tactical.begin(), tactical.end());
    const NodeType types[] = {PV_NODE, CUT_NODE, ALL_NODE};
    int queues = 0;  // cycles the node types
    for (const std::string& fen : fens) {
        pos.load_fen(fen);
        Move moves[MOVE_LIST_CAPACITY];
        Move* const end = generate_legal_moves(pos, moves);
        // The position itself and every position one move further.
        for (Move* m = moves - 1; m != end; ++m) {
            if (m >= moves)
                pos.make_move(*m);
            const std::string where = fen + (m >= moves ? " " + move_to_string(*m) : "");
            for (int depth : {2, 0, -1}) {
                check_queue(pos, depth, types[queues % 3], where + " depth " + std::to_string(depth));
                ++queues;
            }
            // The moves in the list were generated for the base position, so it has to be restored
            // before the next one.
            if (m >= moves)
                pos.unmake_move();
        }
    }
}

}  // namespace
