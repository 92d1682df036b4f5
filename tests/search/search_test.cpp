#include <gtest/gtest.h>

#include <string>

#include "board/move_text.h"
#include "eval/evaluate.h"
#include "search/node.h"
#include "search/poll.h"
#include "search/search.h"
#include "search/search_support.h"
#include "search/see.h"
#include "support/board_check.h"

namespace {

// The search records of one search, as the driver sets them up, with room behind them that no
// node may touch.
struct Records {
    static constexpr int GUARD = 8;
    SearchPly ply[SEARCH_PLY_RECORDS + GUARD];

    Records() {
        for (int i = 0; i < SEARCH_PLY_RECORDS + GUARD; ++i)
            ply[i] = SearchPly{NO_MOVE, NO_MOVE, {NO_MOVE, NO_MOVE}, i, 0, 0, false, false};
    }
    bool guard_untouched() const {
        for (int i = SEARCH_PLY_RECORDS; i < SEARCH_PLY_RECORDS + GUARD; ++i) {
            const SearchPly& r = ply[i];
            if (r.tried_move || r.best_move || r.killer_moves[0] || r.killer_moves[1] || r.ply != i ||
                r.reduced_by || r.node_eval || r.no_null_move || r.null_move_reply)
                return false;
        }
        return true;
    }
};

// A node called directly, as a parent in the search would call it.
class Node : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_search_state();
        node_count = 0;
        node_limit = 0;
        poll_time_limit = 0;
        abort_allowed = false;
        draw_score[WHITE] = -25;
        draw_score[BLACK] = 25;
    }
    void set_root(Position& pos) {
        pos.root_state = pos.state;
        draw_score[pos.turn] = -25;
        draw_score[pos.turn ^ 1] = 25;
    }
    Records records;
};

TEST(MateScores, AreDistancesInTheTable) {
    // Mated at ply 7, seen from ply 3: four plies from the storing node.
    EXPECT_EQ(score_to_table(7 - 32000, 3), 4 - 32000);
    EXPECT_EQ(score_from_table(4 - 32000, 5), 9 - 32000);
    EXPECT_EQ(score_to_table(32000 - 7, 3), 32000 - 4);
    EXPECT_EQ(score_from_table(32000 - 4, 5), 32000 - 9);
    // Bounds and ordinary scores.
    EXPECT_EQ(score_to_table(31872, 10), 31882);
    EXPECT_EQ(score_to_table(31871, 10), 31871);
    EXPECT_EQ(score_to_table(-31872, 10), -31882);
    EXPECT_EQ(score_from_table(31872, 10), 31862);
    EXPECT_EQ(score_from_table(-31871, 10), -31871);
    EXPECT_EQ(score_from_table(250, 10), 250);
}

TEST(CutOffs, ByNodeType) {
    struct Case {
        ScoreBound bound;
        int entry_depth;
        int score;  // already converted to the node
        int depth;
        int beta;
        NodeType type;
        bool cuts;
    };
    const Case cases[] = {
        {SCORE_EXACT, 5, 10, 5, 50, PV_NODE, true},
        {SCORE_EXACT, 4, 10, 5, 50, PV_NODE, false},
        {SCORE_AT_LEAST, 9, 100, 5, 50, PV_NODE, false},
        {SCORE_AT_MOST, 9, -100, 5, 50, PV_NODE, false},
        {SCORE_EXACT, 9, 100, 5, 50, CUT_NODE, false},
        {SCORE_EXACT, 9, -100, 5, 50, ALL_NODE, false},
        {SCORE_AT_LEAST, 5, 50, 5, 50, CUT_NODE, true},
        {SCORE_AT_LEAST, 5, 49, 5, 50, CUT_NODE, false},
        {SCORE_AT_MOST, 5, 49, 5, 50, ALL_NODE, true},
        {SCORE_AT_MOST, 5, 50, 5, 50, ALL_NODE, false},
        {SCORE_AT_LEAST, 4, 500, 5, 50, CUT_NODE, false},
        // A mate beyond the window counts at any depth.
        {SCORE_AT_LEAST, 0, 31900, 9, 50, CUT_NODE, true},
        {SCORE_AT_LEAST, 0, 31871, 9, 50, CUT_NODE, false},
        {SCORE_AT_MOST, 0, -31873, 9, 50, ALL_NODE, true},
        {SCORE_AT_MOST, 0, -31872, 9, 50, ALL_NODE, false},
        {SCORE_AT_LEAST, 0, 31950, 9, 31960, CUT_NODE, false},
        {SCORE_AT_LEAST, 0, 31960, 9, 31960, CUT_NODE, true},
        {SCORE_AT_MOST, 0, -31961, 9, -31960, ALL_NODE, true},
        {SCORE_AT_MOST, 0, -31950, 9, -31940, ALL_NODE, true},
        {SCORE_AT_MOST, 4, 40, 5, 50, ALL_NODE, false},
    };
    for (const Case& c : cases) {
        TranspositionEntry e{};
        e.key_low = static_cast<uint32_t>(c.bound);
        e.depth = static_cast<int8_t>(c.entry_depth);
        EXPECT_EQ(entry_cuts(e, c.score, c.depth, c.beta, c.type), c.cuts)
            << c.bound << " " << c.entry_depth << " " << c.score << " " << c.depth << " " << c.beta << " "
            << c.type;
    }
}

TEST(Reductions, TwoPliesOnceEnoughBadQuietMovesWereReduced) {
    // The threshold 8 / depth + 2: 10 at depth 1, 6 at 2, 4 at 3 and 4, 3 at 5 to 8, 2 above.
    const int threshold[] = {0, 10, 6, 4, 4, 3, 3, 3, 3, 2, 2, 2};
    for (int depth = 1; depth <= 11; ++depth) {
        int count = 0;
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(late_move_reduction(true, false, depth, 20, count), n > threshold[depth] ? 2 : 1)
                << depth << " " << n;
        EXPECT_EQ(count, 12);
    }
    // At depth 3 the fifth bad quiet move would be left with no depth: it is not reduced at all,
    // though it is counted.
    int count = 4;
    EXPECT_EQ(late_move_reduction(true, false, 3, 2, count), 0);
    EXPECT_EQ(count, 5);
    // With a new depth of 1 nothing is reduced.
    count = 0;
    EXPECT_EQ(late_move_reduction(true, false, 2, 1, count), 0);
    EXPECT_EQ(late_move_reduction(false, true, 2, 1, count), 0);
    EXPECT_EQ(count, 1);
    // Losing tactical moves by one ply, uncounted; other moves not at all.
    count = 20;
    EXPECT_EQ(late_move_reduction(false, true, 4, 3, count), 1);
    EXPECT_EQ(late_move_reduction(false, false, 4, 3, count), 0);
    EXPECT_EQ(count, 20);
}

TEST_F(Node, PrunedMovesNeverScoreAboveAlpha) {
    // The king is shut in and each knight move is quiet and loses the knight, so at depth 1 every
    // move is pruned and none is searched.
    auto pos = search_position("k7/8/8/8/6p1/8/r7/6NK w - - 0 1");
    set_root(*pos);
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(*pos, moves);
    ASSERT_EQ(end - moves, 3);
    for (Move* m = moves; m != end; ++m)
        ASSERT_EQ(see(*pos, *m), -330) << move_to_string(*m);
    // No piece of the side to move is threatened, so nothing is added to the evaluation but the 4.
    const int refined_eval = evaluate(pos.get()) + 4;
    ASSERT_LT(refined_eval - 330, 1000);

    struct Case {
        int alpha;
        int score;
    };
    // Below the moves' worth the score is held down to alpha; above it, the moves' worth.
    for (const Case c : {Case{-2000, -2000}, Case{1000, refined_eval - 330}}) {
        tt_clear();
        node_count = 0;
        EXPECT_EQ(search(pos.get(), c.alpha, 2000, 1, PV_NODE, &records.ply[1]), c.score) << c.alpha;
        EXPECT_EQ(node_count, 1u) << c.alpha;
        tt_clear();
        node_count = 0;
        EXPECT_EQ(search_pv(pos.get(), c.alpha, 2000, 1, &records.ply[1]), c.score) << c.alpha;
        EXPECT_EQ(node_count, 1u) << c.alpha;
    }
}

TEST_F(Node, ThreatenedPiecesAndTheRefinedEvaluation) {
    struct Case {
        const char* fen;
        int term;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        // An undefended knight and an undefended rook attacked: the knight counts.
        {"4k3/8/8/3q4/2N5/3R4/8/4K3 w - - 0 1", 165},
        // The rook defends the knight: one piece hangs.
        {"4k3/8/8/3q4/8/1N1R4/8/4K3 w - - 0 1", 0},
        // One piece alone does not count.
        {"4k3/8/8/3q4/8/3R4/8/4K3 w - - 0 1", 0},
        // A defended bishop attacked by a pawn, alone and with an undefended pawn.
        {"4k3/8/8/3p4/2B5/1P6/8/4K3 w - - 0 1", 0},
        {"4k2r/8/8/3p4/2B4P/1P6/8/4K3 w - - 0 1", 40},
        // Rook and queen attacked by pawns.
        {"4k3/8/8/2p5/1R1Q4/8/8/4K3 w - - 0 1", 272},
    };
    for (const Case& c : cases) {
        auto pos = search_position(c.fen);
        EXPECT_EQ(threat_term(*pos, threatened_pieces(*pos)), c.term) << c.fen;
    }
}

TEST_F(Node, RepetitionIsADrawBeforeTheTableBelowTheRootOnly) {
    auto pos = search_position("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    set_root(*pos);
    for (const char* text : {"f3g1", "g8f6", "g1f3", "f6g8"})
        pos->make_move(find_legal_move(*pos, text));
    // An entry that would end the node at once.
    tt_store(pos->probe_key(), SCORE_AT_LEAST, 50, 900, 0, NO_MOVE);
    EXPECT_EQ(search(pos.get(), 0, 1, 3, CUT_NODE, &records.ply[4]), -25);
    EXPECT_EQ(qsearch(pos.get(), 0, 1, 0, CUT_NODE, &records.ply[4]), -25);
    EXPECT_EQ(search_pv(pos.get(), -100, 100, 3, &records.ply[4]), -25);
    EXPECT_EQ(node_count, 3u);

    // The same position as the root of a search is searched.
    set_root(*pos);
    tt_clear();
    const int v = search_pv(pos.get(), -INFINITE_SCORE, INFINITE_SCORE, 2, &records.ply[0]);
    EXPECT_NE(v, -25);
    EXPECT_NE(best_root_move, NO_MOVE);
    EXPECT_GT(node_count, 20u);
}

TEST_F(Node, MateDistancePruning) {
    auto pos = search_position("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    set_root(*pos);
    const uint64_t key = pos->probe_key();
    // A mate for the side to move cannot be better than 31999 - ply.
    EXPECT_EQ(search(pos.get(), 31989, 31995, 5, CUT_NODE, &records.ply[10]), 31989);
    EXPECT_EQ(search_pv(pos.get(), 31989, 31995, 5, &records.ply[10]), 31989);
    // Being mated cannot come sooner than here.
    EXPECT_EQ(search(pos.get(), -32000, -31990, 5, ALL_NODE, &records.ply[10]), -31990);
    EXPECT_EQ(node_count, 3u);
    EXPECT_EQ(tt_probe(key), nullptr);
}

TEST_F(Node, StoresWithTheBoundsOfItsEntryWindow) {
    // Mate-distance pruning raises alpha to 10 - 32000; the bound is taken against the alpha given.
    auto pos = search_position("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    set_root(*pos);
    // Checkmated: nothing is stored for a node without moves.
    EXPECT_EQ(search(pos.get(), -32767, 100, 3, ALL_NODE, &records.ply[10]), 10 - 32000);
    EXPECT_EQ(tt_probe(pos->probe_key()), nullptr);

    // A node that finds a mate stores it as a distance and its bound against the entry alpha.
    auto mating = search_position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    set_root(*mating);
    const int v = search(mating.get(), -100, 32767, 2, CUT_NODE, &records.ply[3]);
    EXPECT_EQ(v, 32000 - 4);
    const TranspositionEntry* e = tt_probe(mating->probe_key());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 32000 - 1);
    // beta after pruning is 31996, which the score reaches.
    EXPECT_EQ(tt_entry_bound(*e), SCORE_AT_LEAST);
    EXPECT_EQ(move_to_string(e->move), "a1a8");
}

TEST_F(Node, InCheckWithoutAnEntryTheEvaluationIsMinusInfinite) {
    auto pos = search_position("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1");
    set_root(*pos);
    search(pos.get(), -50, -49, 1, CUT_NODE, &records.ply[1]);
    EXPECT_EQ(records.ply[1].node_eval, -32767);
    const TranspositionEntry* e = tt_probe(pos->probe_key());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->eval, -32767);

    // With an entry the node takes the entry's evaluation.
    tt_clear();
    tt_store(pos->probe_key(), SCORE_EXACT, 0, 0, 777, NO_MOVE);
    search(pos.get(), -50, -49, 1, CUT_NODE, &records.ply[1]);
    EXPECT_EQ(records.ply[1].node_eval, 777);
}

TEST_F(Node, ANullMoveReplyTakesTheNegatedEvaluationOfItsParent) {
    auto pos = search_position("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    set_root(*pos);
    records.ply[2].node_eval = 123;
    records.ply[3].null_move_reply = true;
    qsearch(pos.get(), 5000, 5001, -1, ALL_NODE, &records.ply[3]);
    EXPECT_EQ(records.ply[3].node_eval, -123);
    EXPECT_NE(evaluate(pos.get()), -123);
    const TranspositionEntry* e = tt_probe(pos->probe_key());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->eval, -123);
}

TEST_F(Node, ANullMoveThatMatesIsNotTrusted) {
    // After a pass Black's one move is Kb8, and Rh8 mates. Beta is the evaluation itself, so the
    // null move is tried; after Kb8 White stands below beta and searches its moves.
    auto pos = search_position("k7/8/1K6/8/8/8/8/7R w - - 0 1");
    set_root(*pos);
    const int beta = evaluate(pos.get());
    // The mate found by passing is no proof: the node fails high with beta, not a mate score, and
    // stores nothing.
    EXPECT_EQ(search(pos.get(), beta - 1, beta, 5, CUT_NODE, &records.ply[1]), beta);
    EXPECT_EQ(node_count, 17u);
    EXPECT_EQ(tt_probe(pos->probe_key()), nullptr);
}

TEST_F(Node, QuiescenceDrawAndStandPatStoreNothing) {
    // Insufficient material.
    auto draw = search_position("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    set_root(*draw);
    EXPECT_EQ(qsearch(draw.get(), -100, 100, 0, PV_NODE, &records.ply[1]), -25);
    EXPECT_EQ(tt_probe(draw->probe_key()), nullptr);

    // Standing pat at or above beta returns the refined evaluation.
    auto pos = search_position("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    set_root(*pos);
    const int stand_pat = evaluate(pos.get()) + 4;
    EXPECT_EQ(qsearch(pos.get(), -1000, -999, -3, CUT_NODE, &records.ply[1]), stand_pat);
    EXPECT_EQ(tt_probe(pos->probe_key()), nullptr);
    EXPECT_EQ(node_count, 2u);

    // Two hanging pieces lower the stand pat by half the cheaper one's value.
    auto hanging = search_position("4k3/8/8/3q4/2N5/3R4/8/4K3 w - - 0 1");
    set_root(*hanging);
    EXPECT_EQ(qsearch(hanging.get(), -30000, -29999, -1, ALL_NODE, &records.ply[1]),
              evaluate(hanging.get()) + 4 - 165);
}

TEST_F(Node, QuiescenceInCheckSearchesEveryEvasionOrIsMated) {
    auto mated = search_position("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    set_root(*mated);
    EXPECT_EQ(qsearch(mated.get(), -100, 100, -9, CUT_NODE, &records.ply[5]), 5 - 32000);
    EXPECT_EQ(tt_probe(mated->probe_key()), nullptr);

    // Far below depth -7 a node in check still plays its evasions.
    auto pos = search_position("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1");
    set_root(*pos);
    const int v = qsearch(pos.get(), -30000, 30000, -12, ALL_NODE, &records.ply[1]);
    EXPECT_GT(v, -30000);
    EXPECT_GT(node_count, 1u);
    const TranspositionEntry* e = tt_probe(pos->probe_key());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, -12);
    EXPECT_NE(e->move, NO_MOVE);
}

TEST_F(Node, BelowDepthMinus7MovesAreScoredNotSearched) {
    // The queen takes an undefended rook, with check.
    auto pos = search_position("r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    set_root(*pos);
    const Move capture = find_legal_move(*pos, "a1a8");
    const int v = qsearch(pos.get(), -30000, 30000, -8, ALL_NODE, &records.ply[1]);
    EXPECT_EQ(node_count, 1u);
    EXPECT_EQ(v, records.ply[1].node_eval + see(*pos, capture));
    EXPECT_EQ(records.ply[1].best_move, capture);

    // At depth -7 the same capture is searched.
    tt_clear();
    node_count = 0;
    qsearch(pos.get(), -30000, 30000, -7, ALL_NODE, &records.ply[1]);
    EXPECT_GT(node_count, 1u);
}

TEST_F(Node, FutilityValues) {
    struct Case {
        const char* fen;
        const char* move;
        int gain;
    };
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 150},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 970},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1300},
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 595},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d5", 50},
    };
    for (const Case& c : cases) {
        auto pos = search_position(c.fen);
        const Move m = find_legal_move(*pos, c.move);
        ASSERT_NE(m, NO_MOVE) << c.fen;
        EXPECT_EQ(futility_value(*pos, m, 50), c.gain) << c.fen;
    }
}

TEST_F(Node, AnswersToAThreat) {
    struct Case {
        const char* fen;
        const char* move;
        const char* threat;
        bool answers;
    };
    const Case cases[] = {
        // No threat.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", nullptr, false},
        // The threatened piece steps away.
        {"4k3/8/8/8/8/1n6/8/R3K3 w - - 0 1", "a1a2", "b3a1", true},
        // A piece steps into the threat's line ...
        {"r3k3/8/8/8/8/8/1B6/R3K3 w - - 0 1", "b2a3", "a8a1", true},
        // ... or onto its target square.
        {"r3k3/8/8/8/8/8/8/1R2K3 w - - 0 1", "b1b8", "a8b8", true},
        // A piece worth more than its attacker is lost even when defended.
        {"4k3/8/8/8/2p5/1B6/8/R3K3 w - - 0 1", "a1b1", "c4b3", false},
        {"4k3/8/8/8/8/1n6/8/R3K1N1 w - - 0 1", "g1e2", "b3a1", false},
        // Otherwise a move answers when its piece defends the target.
        {"4k3/8/2n5/8/3P4/8/8/4K1N1 w - - 0 1", "g1f3", "c6d4", true},
        {"4k3/8/2n5/8/3P4/8/8/4K1N1 w - - 0 1", "g1h3", "c6d4", false},
        // A pawn by its capture squares, a promotion by its new piece.
        {"4k3/8/5n2/8/4P3/8/3P4/4K3 w - - 0 1", "d2d3", "f6e4", true},
        {"4k3/8/5n2/8/4P3/8/3P4/4K3 w - - 0 1", "d2d4", "f6e4", false},
        {"4k3/P7/5n2/8/4B3/8/8/4K3 w - - 0 1", "a7a8q", "f6e4", true},
        {"4k3/P7/5n2/8/4B3/8/8/4K3 w - - 0 1", "a7a8n", "f6e4", false},
        // A quiet threat onto an empty square skips the value test.
        {"4k3/8/8/8/2n5/8/8/4K1N1 w - - 0 1", "g1f3", "c4d2", true},
    };
    for (const Case& c : cases) {
        auto pos = search_position(c.fen);
        const Move m = find_legal_move(*pos, c.move);
        ASSERT_NE(m, NO_MOVE) << c.fen << " " << c.move;
        Move threat = NO_MOVE;
        if (c.threat) {
            const Square from = (c.threat[0] - 'a') + 8 * (c.threat[1] - '1');
            const Square to = (c.threat[2] - 'a') + 8 * (c.threat[3] - '1');
            threat = make_move_word(from, to);
        }
        EXPECT_EQ(answers_threat(pos.get(), m, threat), c.answers) << c.fen << " " << c.move;
    }
}

TEST_F(Node, TheLastRecordsMakeNoMove) {
    // In check, so the quiescence search plays every evasion at any depth.
    auto pos = search_position("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1");
    set_root(*pos);
    const BoardSnapshot before(*pos);
    for (int ply = 118; ply < SEARCH_PLY_RECORDS; ++ply) {
        tt_clear();
        const int q = qsearch(pos.get(), -32767, 32767, -20, PV_NODE, &records.ply[ply]);
        const int s = search(pos.get(), -32767, 32767, 3, PV_NODE, &records.ply[ply]);
        const int p = search_pv(pos.get(), -32767, 32767, 3, &records.ply[ply]);
        for (const int v : {q, s, p}) {
            EXPECT_GT(v, -31000) << ply;
            EXPECT_LT(v, 31000) << ply;
        }
        EXPECT_TRUE(records.guard_untouched()) << ply;
        EXPECT_TRUE(BoardSnapshot(*pos) == before);
    }
}

} // namespace
