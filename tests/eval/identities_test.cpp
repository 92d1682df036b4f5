/*
 * Checks the evaluation through relations between scores, so that no expected score has to be
 * written down. The suite setup plays random legal lines from the start positions once, keeping
 * the FENs it meets and those where the walked position and a freshly loaded one score
 * differently. The tests then read those shared lists and compare a cached score with a recomputed
 * one, a position with the other side to move, and a position with its colour mirror. The pawn
 * structure cache is global to them, so a recomputation has to be forced by spoiling its slot
 * first.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval/eval_context.h"
#include "eval/evaluate.h"
#include "eval_support.h"
#include "uci/bench.h"

namespace {

// What neither the bench nor the perft positions have: black bishops trapped on a3, h3 and a2,
// and a black rook shut in by its king, each with its white twin in the mirror.
const char* const HAND_MADE_FENS[] = {
    "4k3/8/8/8/1P6/b1P5/8/K7 w - - 0 1",
    "4k3/8/8/8/6P1/5P1b/8/7K w - - 0 1",
    "4k3/8/8/8/8/1P6/b1P5/K7 w - - 0 1",
    "rnbq1bkr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
};

std::vector<std::string> start_positions() {
    std::vector<std::string> fens(bench_fens, bench_fens + 20);
    fens.insert(fens.end(), std::begin(HAND_MADE_FENS), std::end(HAND_MADE_FENS));
    std::ifstream in(std::string(VOMTARN_DATA_DIR) + "/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        // Text from the first semicolon on is cut off. Without a semicolon, end is npos and substr
        // keeps the whole line.
        const std::string::size_type end = line.find(';');
        if (!line.empty())
            fens.push_back(line.substr(0, end));
    }
    return fens;
}

// A xorshift step that updates the caller's state in place. The state must not be zero, because
// zero maps to itself and the sequence would never move.
uint64_t next_random(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Ranks flipped, colours swapped, side to move and castling rights swapped.
std::string mirrored_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling, en_passant;
    in >> board >> side >> castling >> en_passant;

    std::vector<std::string> ranks;
    std::string rank;
    // The added slash flushes the last rank, which has no separator of its own. Inserting at the
    // front reverses the rank order, and digits pass through the case swap unchanged.
    for (char c : board + "/") {
        if (c == '/') {
            ranks.insert(ranks.begin(), rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                  : static_cast<char>(std::toupper(c));
        }
    }
    std::string out;
    for (const std::string& r : ranks)
        out += (out.empty() ? "" : "/") + r;

    std::string rights;
    // Asking for the black letters first makes the swapped result come out white first: KQkq stays
    // KQkq, and Kq becomes Qk.
    for (char c : std::string("kqKQ"))
        if (castling.find(c) != std::string::npos)
            rights += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                    : static_cast<char>(std::toupper(c));
    if (rights.empty())
        rights = "-";
    // A target square has two characters, so e3 becomes e6, while a lone dash is left as it is.
    if (en_passant.size() == 2)
        en_passant[1] = en_passant[1] == '3' ? '6' : '3';
    return out + (side == "w" ? " b " : " w ") + rights + " " + (en_passant.empty() ? "-" : en_passant);
}

// The en passant field is always dropped, since a target square belongs to the side that was to
// move and makes no sense for the other.
std::string other_side_to_move(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling;
    in >> board >> side >> castling;
    return board + (side == "w" ? " b " : " w ") + castling + " -";
}

bool recogniser_material(const PlyState& st) {
    const uint64_t sig = st.material_signature;
    return sig == 0x0000110000000010ULL || sig == 0x0000110000000001ULL || sig == 0x0000110000100010ULL ||
           sig == 0x0000110000010001ULL;
}

// Forces the pawn terms to be recomputed if the evaluation gets as far as the cache. The slot is
// picked by the low 16 bits of the key, so a key with bit 0 flipped belongs to a different slot
// and cannot match a position looked up here: a key ending in 1234 hex leaves 1235 in slot 1234.
int evaluate_fresh(Position& pos) {
    PawnStructureEntry& entry = pawn_structure_cache[pos.state->pawn_king_key & 0xffff];
    entry.key = pos.state->pawn_king_key ^ 1;
    return evaluate(&pos);
}

class EvaluationIdentities : public ::testing::Test {
protected:
    // The start positions and a few random legal lines from each; every position of a line is
    // also evaluated where the walk stands, with its incrementally kept record.
    static void SetUpTestSuite() {
        fens = new std::vector<std::string>;
        auto walk = std::make_unique<Position>();
        auto loaded = std::make_unique<Position>();
        // A fixed seed repeats the same choices in each run. It carries on across lines, so the
        // four lines from one start can differ.
        uint64_t seed = 0x9e3779b97f4a7c15ULL;
        Move moves[MOVE_LIST_CAPACITY];
        for (const std::string& start : start_positions()) {
            fens->push_back(start);
            for (int line = 0; line < 4; ++line) {
                walk->load_fen(start);
                for (int ply = 0; ply < 16; ++ply) {
                    const Move* end = generate_legal_moves(*walk, moves);
                    const int count = static_cast<int>(end - moves);
                    // Mate or stalemate ends the line early, which also keeps the modulo below
                    // from dividing by zero.
                    if (count == 0)
                        break;
                    walk->make_move(moves[next_random(seed) % count]);
                    const std::string fen = walk->to_fen();
                    fens->push_back(fen);
                    loaded->load_fen(fen);
                    // Both calls must be fresh: equal pawn keys share a slot, so a plain second
                    // call could reuse the first one's entry and hide a wrong incremental record.
                    const int in_place = evaluate_fresh(*walk);
                    const int from_fen = evaluate_fresh(*loaded);
                    if (in_place != from_fen)
                        walk_mismatches.push_back(fen);
                }
            }
        }
    }

    static void TearDownTestSuite() {
        delete fens;
        fens = nullptr;
    }

    static std::vector<std::string>* fens;
    static std::vector<std::string> walk_mismatches;
};

std::vector<std::string>* EvaluationIdentities::fens = nullptr;
std::vector<std::string> EvaluationIdentities::walk_mismatches;

TEST_F(EvaluationIdentities, IncrementalRecordGivesTheSameScore) {
    // Guards against passing on a nearly empty list.
    EXPECT_GT(fens->size(), 1000u);
    for (const std::string& fen : walk_mismatches)
        ADD_FAILURE() << fen;
}

TEST_F(EvaluationIdentities, CacheHitGivesRecomputation) {
    auto pos = std::make_unique<Position>();
    for (const std::string& fen : *fens) {
        pos->load_fen(fen);
        const int computed = evaluate_fresh(*pos);
        // A recogniser may settle the score before the cache is looked at.
        if (!recogniser_material(*pos->state)) {
            // The slot was spoiled just before, so a matching key shows that the evaluation stored
            // its entry and that the next call can hit it.
            ASSERT_EQ(pawn_structure_cache[pos->state->pawn_king_key & 0xffff].key, pos->state->pawn_king_key);
        }
        ASSERT_EQ(evaluate(pos.get()), computed) << fen;
    }
}

TEST_F(EvaluationIdentities, OtherSideToMoveNegates) {
    auto pos = std::make_unique<Position>();
    auto flipped = std::make_unique<Position>();
    int checked = 0;
    for (const std::string& fen : *fens) {
        pos->load_fen(fen);
        // The recognisers and the bare-king pawn race depend on who moves.
        if (recogniser_material(*pos->state) || pos->state->piece_material[WHITE] == 0 ||
            pos->state->piece_material[BLACK] == 0)
            continue;
        flipped->load_fen(other_side_to_move(fen));
        // The score is seen from the side to move, so handing over the move must change its sign
        // and nothing else.
        ASSERT_EQ(evaluate(flipped.get()), -evaluate(pos.get())) << fen;
        ++checked;
    }
    EXPECT_GT(checked, 500);
}

TEST_F(EvaluationIdentities, ColourMirrorKeepsTheScore) {
    auto pos = std::make_unique<Position>();
    auto mirrored = std::make_unique<Position>();
    int checked = 0;
    for (const std::string& fen : *fens) {
        pos->load_fen(fen);
        const std::string mirror = mirrored_fen(fen);
        mirrored->load_fen(mirror);
        // On equal endgame scores white counts as leading, which only the mirror can tell apart.
        EvalContext ctx = context_for(*pos, WHITE);
        evaluate_terms(ctx);
        if (ctx.score[WHITE].endgame == ctx.score[BLACK].endgame)
            continue;
        // No sign change here, because the side to move is swapped along with the colours.
        ASSERT_EQ(evaluate(mirrored.get()), evaluate(pos.get())) << fen << "  /  " << mirror;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

TEST(MirroredFen, SwapsEverything) {
    EXPECT_EQ(mirrored_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq e3 0 1"),
              "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b Qk e6");
}

}  // namespace
