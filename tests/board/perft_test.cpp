/*
 * Two checks on move generation and on making and unmaking moves. The suite loads FENs from a data
 * file and compares perft leaf counts with the counts listed beside them, shallow depths first.
 * The tree test walks a few positions and, at each node it visits, compares the incrementally kept
 * record with two independent rebuilds, then checks that unmaking a move restores the snapshot
 * taken before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_check.h"
#include "uci/perft.h"

namespace {

struct SuiteRow {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] is the leaf count at depth d
};

// If the file cannot be opened, getline fails at once and the result is empty; the row count
// asserted in run_suite turns that into a failure.
std::vector<SuiteRow> read_suite() {
    std::ifstream in(std::string(VOMTARN_DATA_DIR) + "/perft.epd");
    std::vector<SuiteRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type mark = line.find(';');
        if (mark == std::string::npos)
            continue;
        SuiteRow row;
        row.fen = line.substr(0, mark);
        std::istringstream fields(line.substr(mark));
        std::string field;
        while (std::getline(fields, field, ';')) {
            // The digit after 'D' is not read: the first such field counts as depth 1, the next as
            // depth 2, so a row must list its depths in order without gaps. "D2 400 " is cut after
            // its space, and stoull stops at the trailing blank.
            if (field.size() > 2 && field[0] == 'D')
                row.counts.push_back(std::stoull(field.substr(field.find(' ') + 1)));
        }
        rows.push_back(row);
    }
    return rows;
}

// Deep rows are capped so the suite stays quick; sanitizer builds go shallower still.
uint64_t leaf_budget() { return std::getenv("VOMTARN_SANITIZED") ? 200000 : 20000000; }

void run_suite(int max_depth, uint64_t budget) {
    const std::vector<SuiteRow> rows = read_suite();
    ASSERT_GE(rows.size(), 126u);
    Position pos;
    for (const SuiteRow& row : rows) {
        pos.load_fen(row.fen);
        for (int depth = 1; depth <= max_depth && depth <= static_cast<int>(row.counts.size()); ++depth) {
            // Depth 1 runs whatever the budget. With 20000000, a count of 4865609 is still run,
            // while 119060324 ends the row.
            if (depth > 1 && row.counts[depth - 1] > budget)
                break;
            EXPECT_EQ(perft(pos, depth), row.counts[depth - 1]) << row.fen << " depth " << depth;
        }
    }
}

TEST(PerftSuite, PublicPositions) { run_suite(6, leaf_budget()); }

// GoogleTest skips names starting with DISABLED_ unless told to run them; with this budget no
// count ends a row early.
TEST(PerftSuite, DISABLED_DeepPerftSuite) { run_suite(6, UINT64_MAX); }

// At every node of a few trees the incremental record must equal a from-scratch build, its
// attack maps, pins, screens and checkers must equal what walking the lines finds, and make
// followed by unmake must restore the position and the record below.
void walk(Position& pos, int depth) {
    const ScratchState scratch = recompute_from_scratch(pos);
    const PlyState& st = *pos.state;
    // ASSERT leaves only the current call of walk. The asserts stand where makes and unmakes are
    // balanced, so the caller's unmake_move still takes back its own move.
    ASSERT_EQ(st.key, scratch.key) << pos.to_fen();
    ASSERT_EQ(st.pawn_king_key, scratch.pawn_king_key) << pos.to_fen();
    ASSERT_EQ(st.material_signature, scratch.material_signature) << pos.to_fen();
    for (Side s : {WHITE, BLACK}) {
        ASSERT_EQ(st.piece_square_sum[s].opening, scratch.piece_square_sum[s].opening) << pos.to_fen();
        ASSERT_EQ(st.piece_square_sum[s].endgame, scratch.piece_square_sum[s].endgame) << pos.to_fen();
        ASSERT_EQ(st.piece_material[s], scratch.piece_material[s]) << pos.to_fen();
    }
    const WalkedState walked = walk_derived_state(pos);
    ASSERT_EQ(st.occupied, walked.occupied) << pos.to_fen();
    for (Side s : {WHITE, BLACK})
        for (int kind = 0; kind < 7; ++kind)
            ASSERT_EQ(st.attacks[s][kind], walked.attacks[s][kind])
                << pos.to_fen() << " side " << s << " kind " << kind;
    ASSERT_EQ(st.enemy_attacks, walked.enemy_attacks) << pos.to_fen();
    ASSERT_EQ(st.pinned, walked.pinned) << pos.to_fen();
    ASSERT_EQ(st.check_screens, walked.check_screens) << pos.to_fen();
    ASSERT_EQ(st.checking_pieces, walked.checking_pieces) << pos.to_fen();
    if (depth == 0)
        return;

    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(pos, moves);
    const BoardSnapshot before(pos);
    for (Move* m = moves; m != end; ++m) {
        pos.make_move(*m);
        walk(pos, depth - 1);
        pos.unmake_move();
        ASSERT_TRUE(BoardSnapshot(pos) == before) << pos.to_fen() << " after " << move_to_string(*m);
    }
    // A pass is made and undone even in check, but its record is examined only when neither side
    // is in check, since passing in check leaves a king that could be taken.
    pos.make_move(NO_MOVE);
    if (!pos.state->checking_pieces && !before.record.checking_pieces)
        walk(pos, 0);
    pos.unmake_move();
    ASSERT_TRUE(BoardSnapshot(pos) == before) << pos.to_fen() << " after null move";
}

TEST(IncrementalState, EqualsRecomputationOverPerftTrees) {
    // In the last position c4d3 en passant would lift the d4 pawn from between the f2 bishop and
    // the b6 king.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/1k6/8/2pP4/8/5BK1/8 b - d3 0 1",
    };
    const int depth = std::getenv("VOMTARN_SANITIZED") ? 2 : 3;
    Position pos;
    for (const char* fen : fens) {
        pos.load_fen(fen);
        walk(pos, depth);
    }
}

}  // namespace
