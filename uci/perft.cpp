/*
 * Checks move generation, making and unmaking by counting the leaves of known trees and comparing
 * the totals. The suite walks the table up to its null row, splits the first ply itself so that it
 * can print a count for each root move, and leaves the deeper plies to the recursive counter. Both
 * work on one Position, so a move that is made has to be taken back before the next is tried.
 */
#include "uci/perft.h"

#include <chrono>
#include <iostream>

#include "board/move_text.h"
#include "board/movegen.h"

// Each position is followed by its colour-mirrored twin.
const PerftCase perft_cases[27] = {
    {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", 6, 824064},
    {"8/8/1k6/8/2pP4/8/5BK1/8 b - d3 0 1", 6, 824064},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"8/5k2/8/2Pp4/2B5/1K6/8/8 w - d6 0 1", 6, 1440467},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"4k2r/8/8/8/8/8/8/5K2 b k - 0 1", 6, 661072},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
    {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", 6, 803711},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"r3k2r/7b/8/8/8/8/1B4BQ/R3K2R b KQkq - 0 1", 4, 1274206},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"r3k2r/8/5Q2/8/8/3q4/8/R3K2R w KQkq - 0 1", 4, 1720476},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"3K4/8/8/8/8/8/4p3/2k2R2 b - - 0 1", 6, 3821001},
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
    {"5K2/8/1Q6/2N5/8/1p2k3/8/8 w - - 0 1", 5, 1004658},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
    {"8/k7/8/8/8/8/1p6/4K3 b - - 0 1", 6, 217342},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"8/8/8/8/8/k7/p1K5/8 b - - 0 1", 6, 92683},
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"8/8/8/8/8/p7/8/k1K5 b - - 0 1", 6, 2217},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    {"8/8/8/8/1k6/8/K1p5/8 b - - 0 1", 7, 567584},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    {"8/5k2/8/5N2/5Q2/2K5/8/8 w - - 0 1", 4, 23527},
    {nullptr, 0, 0},
};

// Recurses one ply at a time with a separate move list at each level, and leaves the position as
// it found it. A line that ends early in mate or stalemate generates no moves and adds 0.
uint64_t perft(Position& pos, int depth) {
    Move moves[MOVE_LIST_CAPACITY];
    Move* end = generate_legal_moves(pos, moves);
    // The last ply is counted from the length of the list without making the moves: 20 legal moves
    // at depth 1 return 20. This relies on the generator giving legal moves only.
    if (depth <= 1)
        return static_cast<uint64_t>(end - moves);
    uint64_t sum = 0;
    for (Move* m = moves; m != end; ++m) {
        pos.make_move(*m);
        sum += perft(pos, depth - 1);
        pos.unmake_move();
    }
    return sum;
}

namespace {

int64_t wall_clock_microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool run_perft_suite() {
    Position pos;
    const int64_t start = wall_clock_microseconds();
    uint64_t total = 0;
    for (const PerftCase* row = perft_cases; row->fen; ++row) {
        std::cout << row->fen << std::endl;
        pos.load_fen(row->fen);
        Move moves[MOVE_LIST_CAPACITY];
        Move* end = generate_legal_moves(pos, moves);
        uint64_t count = 0;
        if (row->depth <= 1) {
            count = static_cast<uint64_t>(end - moves);
            for (Move* m = moves; m != end; ++m)
                std::cout << move_to_string(*m) << std::endl;
        } else {
            for (Move* m = moves; m != end; ++m) {
                pos.make_move(*m);
                const uint64_t n = perft(pos, row->depth - 1);
                count += n;
                pos.unmake_move();
                std::cout << move_to_string(*m) << '\t' << n << std::endl;
            }
        }
        // The counts for this row's moves are already printed here, so they can be compared with a
        // known good split to find the wrong branch.
        if (count != row->expected) {
            std::cerr << "Incorrect perft" << std::endl;
            return false;
        }
        total += count;
    }
    const int64_t elapsed = wall_clock_microseconds() - start;
    // A zero or out-of-range span has no meaningful rate; report 0 rather than divide by it.
    int32_t speed = 0;
    // INT32_MAX microseconds is about 35 minutes; the system clock can also be set back during the
    // run, which makes the span negative.
    if (elapsed > 0 && elapsed <= INT32_MAX) {
        const double rate = static_cast<double>(total) / static_cast<double>(static_cast<int32_t>(elapsed)) * 1000000.0;
        // Capped before the cast, because converting a double beyond the int32_t range is
        // undefined.
        speed = rate < 2147483647.0 ? static_cast<int32_t>(rate) : INT32_MAX;
    }
    std::cout << "speed: " << speed << " leaf/sec" << std::endl;
    return true;
}
