/*
 * Searches a fixed list of positions to one depth and adds up the visited nodes, giving a number
 * that can be compared between builds, and prints the time taken. Each FEN is loaded into the same
 * Position, echoed and handed to the iterative search; the shared node counter is read as soon as
 * that search returns. The board and evaluation tables have to be built beforehand, as main does.
 */
#include "uci/bench.h"

#include <cstdint>
#include <iostream>
#include <new>

#include "board/position.h"
#include "search/iterate.h"
#include "search/poll.h"
#include "search/transposition.h"

// The texts are part of the bench as they stand: the searches depend on what the reader makes of them.
const char* const bench_fens[21] = {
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
    "r2q1rk1/1b1nbppp/4p3/3pP3/p1pP4/PpP2N1P/1P3PP1/R1BQRNK1 b 0 1",
    "1r1r4/3q2k1/3p1p2/p1pNpPp1/PpP1B1Pp/1P5P/2Q5/6K1 b 0 1",
    "r4rk1/1pp1q1pp/p2p4/3Pn3/1PP1Pp2/P7/3QB1PP/2R2RK1 b 0 1",
    nullptr,
};

namespace {

// 32 MB, whatever the Hash option says: a table of another size keeps other entries, which can
// change the node counts.
constexpr uint64_t BENCH_HASH_BYTES = 33554432;
constexpr int BENCH_DEPTH = 12;

} // namespace

void bench() {
    Position pos;
    GoParameters params;
    params.depth = BENCH_DEPTH;

    // Totals from tables of different sizes cannot be compared, so a failed allocation ends the
    // bench instead of letting it go on.
    if (!tt_resize(BENCH_HASH_BYTES))
        throw std::bad_alloc();

    const int64_t start = now_microseconds();
    uint64_t total = 0;
    for (int i = 0; bench_fens[i]; ++i) {
        pos.load_fen(bench_fens[i]);
        std::cout << pos.to_fen() << std::endl;
        iterative_deepening(pos, params);
        std::cout << std::endl;
        total += node_count;
    }
    const int64_t elapsed = now_microseconds() - start;

    std::cout << "signature = " << total << std::endl;
    // Microseconds to seconds: 2500000 prints as 2.5.
    std::cout << "time = " << elapsed * 0.000001 << std::endl;
}
