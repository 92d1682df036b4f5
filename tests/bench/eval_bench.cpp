// Speed of the static evaluation: evaluations per second at the leaves of a two-ply walk over
// the perft suite positions, with the walk's own cost measured apart and taken off.
// Not a test: run it by hand on a Release build.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "board/masks.h"
#include "board/movegen.h"
#include "eval/eval_context.h"
#include "eval/evaluate.h"
#include "eval/kpk.h"
#include "eval/piece_square.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so an interval cannot be spoilt by a change of the system
// time.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// All modes walk the same tree, so the difference between two timings is the cost of the extra
// work alone.
enum class Mode { WALK_ONLY, EVALUATE, EVALUATE_UNCACHED };

// Visits every position two plies below the root; evaluates each when asked, optionally with the
// pawn-structure entry spoilt first so that the pawn terms are computed every time.
uint64_t walk(Position& pos, Mode mode, int64_t& checksum) {
    // Two buffers, because the outer list must survive while the inner one is refilled after every
    // first move.
    Move first[MOVE_LIST_CAPACITY];
    Move second[MOVE_LIST_CAPACITY];
    uint64_t leaves = 0;
    const Move* first_end = generate_legal_moves(pos, first);
    for (const Move* m = first; m != first_end; ++m) {
        pos.make_move(*m);
        const Move* second_end = generate_legal_moves(pos, second);
        for (const Move* n = second; n != second_end; ++n) {
            pos.make_move(*n);
            // The complement differs from the real key in every bit, so the entry for this
            // position cannot match it. This has to happen before evaluate is called.
            if (mode == Mode::EVALUATE_UNCACHED)
                pawn_structure_cache[pos.state->pawn_king_key & 0xffff].key = ~pos.state->pawn_king_key;
            // The sum is printed at the end, so the evaluations have a visible result and cannot
            // be optimised away.
            if (mode != Mode::WALK_ONLY)
                checksum += evaluate(&pos);
            ++leaves;
            pos.unmake_move();
        }
        pos.unmake_move();
    }
    return leaves;
}

}  // namespace

int main() {
    // Tables are filled once, ahead of the timed rounds, so their cost stays out of the evaluation
    // figures; the bitbase build is timed on its own.
    if (!board_tables_ready)
        init_board_tables();
    init_piece_square_table();
    init_home_square_distance();
    const Clock::time_point kpk_start = Clock::now();
    build_kpk_wins();
    std::cout << "bitbase build: " << seconds_since(kpk_start) * 1000.0 << " ms\n";

    std::vector<std::string> fens;
    std::ifstream in(std::string(VOMTARN_DATA_DIR) + "/perft.epd");
    // Only the text before the first semicolon is kept; a line without one is kept whole.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            fens.push_back(line.substr(0, line.find(';')));
    // A file that cannot be opened also ends here, since the loop above then reads nothing.
    if (fens.empty()) {
        std::cout << "no positions in " << VOMTARN_DATA_DIR << "/perft.epd\n";
        return 1;
    }

    auto pos = std::make_unique<Position>();
    constexpr int ROUNDS = 100;
    int64_t checksum = 0;
    uint64_t evaluations = 0;
    double with_evaluation = 0.0;
    double without_evaluation = 0.0;
    double uncached = 0.0;
    for (int round = 0; round < ROUNDS; ++round) {
        for (const std::string& fen : fens) {
            // Loading stays outside the timings. Each walk takes back its moves, so all three
            // start from the same position.
            pos->load_fen(fen);
            Clock::time_point start = Clock::now();
            walk(*pos, Mode::WALK_ONLY, checksum);
            without_evaluation += seconds_since(start);
            start = Clock::now();
            // Leaves are counted here only; the uncached walk visits the same number, so this
            // count serves its rate too.
            evaluations += walk(*pos, Mode::EVALUATE, checksum);
            with_evaluation += seconds_since(start);
            start = Clock::now();
            walk(*pos, Mode::EVALUATE_UNCACHED, checksum);
            uncached += seconds_since(start);
        }
    }
    // If 300 million evaluations take 5 s with the walk and the walk alone takes 2 s, the rate is
    // 100 million per second, against 60 million with the walk included.
    const double evaluation_time = with_evaluation - without_evaluation;
    std::cout << "positions: " << fens.size() << ", rounds: " << ROUNDS << ", evaluations: " << evaluations
              << " (checksum " << checksum << ")\n";
    std::cout << "walk with evaluation: " << with_evaluation << " s, walk alone: " << without_evaluation << " s\n";
    std::cout << "evaluations per second: " << static_cast<uint64_t>(evaluations / evaluation_time)
              << " (walk included: " << static_cast<uint64_t>(evaluations / with_evaluation) << ")\n";
    // The time spent spoiling the entries is not taken off, so it counts against this rate.
    std::cout << "evaluations per second, pawn structure recomputed every time: "
              << static_cast<uint64_t>(evaluations / (uncached - without_evaluation)) << "\n";
    return 0;
}
