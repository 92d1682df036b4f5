#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval/eval_context.h"
#include "eval/evaluate.h"
#include "eval_support.h"

namespace {

const char* const bench_positions[] = {
    "r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "1rbqk1nr/p3ppbp/2np2p1/2p5/1p2PP2/3PB1P1/PPPQ2BP/R2NK1NR b KQk -",
    "r1bqk2r/pp1p1ppp/2n1pn2/2p5/1bPP4/2NBP3/PP2NPPP/R1BQK2R b KQkq -",
    "rnb1kb1r/ppp2ppp/1q2p3/4P3/2P1Q3/5N2/PP1P1PPP/R1B1KB1R b KQkq -",
    "r1b2rk1/pp2nppp/1b2p3/3p4/3N1P2/2P2NP1/PP3PBP/R3R1K1 b - -",
    "n1q1r1k1/3b3n/p2p1bp1/P1pPp2p/2P1P3/2NBB2P/3Q1PK1/1R4N1 b - -",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
    "2r5/8/1n6/1P1p1pkp/p2P4/R1P1PKP1/8/1R6 w - - 0 1",
    "r2q1rk1/1b1nbppp/4p3/3pP3/p1pP4/PpP2N1P/1P3PP1/R1BQRNK1 b - - 0 1",
    "1r1r4/3q2k1/3p1p2/p1pNpPp1/PpP1B1Pp/1P5P/2Q5/6K1 b - - 0 1",
    "r4rk1/1pp1q1pp/p2p4/3Pn3/1PP1Pp2/P7/3QB1PP/2R2RK1 b - - 0 1",
};

std::vector<std::string> start_positions() {
    std::vector<std::string> fens(std::begin(bench_positions), std::end(bench_positions));
    std::ifstream in(std::string(VOMTARN_DATA_DIR) + "/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type end = line.find(';');
        if (!line.empty())
            fens.push_back(line.substr(0, end));
    }
    return fens;
}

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
    for (char c : std::string("kqKQ"))
        if (castling.find(c) != std::string::npos)
            rights += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                    : static_cast<char>(std::toupper(c));
    if (rights.empty())
        rights = "-";
    if (en_passant.size() == 2)
        en_passant[1] = en_passant[1] == '3' ? '6' : '3';
    return out + (side == "w" ? " b " : " w ") + rights + " " + (en_passant.empty() ? "-" : en_passant);
}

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
        uint64_t seed = 0x9e3779b97f4a7c15ULL;
        Move moves[MOVE_LIST_CAPACITY];
        for (const std::string& start : start_positions()) {
            fens->push_back(start);
            for (int line = 0; line < 4; ++line) {
                walk->load_fen(start);
                for (int ply = 0; ply < 16; ++ply) {
                    const Move* end = generate_legal_moves(*walk, moves);
                    const int count = static_cast<int>(end - moves);
                    if (count == 0)
                        break;
                    walk->make_move(moves[next_random(seed) % count]);
                    const std::string fen = walk->to_fen();
                    fens->push_back(fen);
                    loaded->load_fen(fen);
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
