// Speed of the static evaluation: evaluations per second at the leaves of a two-ply walk over
// the perft suite positions, with the walk's own cost measured apart and taken off.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/masks.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/kpk.h"
#include "eval/piece_square.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Visits every position two plies below the root; evaluates each when asked.
uint64_t walk(Position& pos, bool with_evaluation, int64_t& checksum) {
    Move first[MOVE_LIST_CAPACITY];
    Move second[MOVE_LIST_CAPACITY];
    uint64_t leaves = 0;
    const Move* first_end = generate_legal_moves(pos, first);
    for (const Move* m = first; m != first_end; ++m) {
        pos.make_move(*m);
        const Move* second_end = generate_legal_moves(pos, second);
        for (const Move* n = second; n != second_end; ++n) {
            pos.make_move(*n);
            if (with_evaluation)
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
    if (!board_tables_ready)
        init_board_tables();
    init_piece_square_table();
    init_home_square_distance();
    const Clock::time_point kpk_start = Clock::now();
    build_kpk_wins();
    std::printf("bitbase build: %.1f ms\n", seconds_since(kpk_start) * 1000.0);

    std::vector<std::string> fens;
    std::ifstream in(std::string(VOMTARN_DATA_DIR) + "/perft.epd");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            fens.push_back(line.substr(0, line.find(';')));
    if (fens.empty()) {
        std::printf("no positions in %s/perft.epd\n", VOMTARN_DATA_DIR);
        return 1;
    }

    auto pos = std::make_unique<Position>();
    constexpr int ROUNDS = 100;
    int64_t checksum = 0;
    uint64_t evaluations = 0;
    double with_evaluation = 0.0;
    double without_evaluation = 0.0;
    for (int round = 0; round < ROUNDS; ++round) {
        for (const std::string& fen : fens) {
            pos->load_fen(fen);
            Clock::time_point start = Clock::now();
            walk(*pos, false, checksum);
            without_evaluation += seconds_since(start);
            start = Clock::now();
            evaluations += walk(*pos, true, checksum);
            with_evaluation += seconds_since(start);
        }
    }
    const double evaluation_time = with_evaluation - without_evaluation;
    std::printf("positions: %zu, rounds: %d, evaluations: %llu (checksum %lld)\n", fens.size(), ROUNDS,
                static_cast<unsigned long long>(evaluations), static_cast<long long>(checksum));
    std::printf("walk with evaluation: %.3f s, walk alone: %.3f s\n", with_evaluation, without_evaluation);
    std::printf("evaluations per second: %.0f (walk included: %.0f)\n", evaluations / evaluation_time,
                evaluations / with_evaluation);
    return 0;
}
