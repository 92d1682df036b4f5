/*
 * Builds the lookup tables before anything else, then runs the bench, the perft suite or the UCI
 * loop.
 */
#include <cstring>

#include "board/masks.h"
#include "eval/kpk.h"
#include "eval/piece_square.h"
#include "uci/bench.h"
#include "uci/perft.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
    if (!board_tables_ready)
        init_board_tables();
    init_piece_square_table();
    init_home_square_distance();
    build_kpk_wins();

    // A single unknown argument runs nothing; two or more start the UCI loop.
    if (argc == 2) {
        if (std::strcmp(argv[1], "bench") == 0)
            bench();
        else if (std::strcmp(argv[1], "perft") == 0)
            run_perft_suite();
    } else {
        uci_loop();
    }
    return 0;
}
