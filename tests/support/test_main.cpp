#include <gtest/gtest.h>

#include "board/masks.h"
#include "eval/piece_square.h"

// The tables every test reads are built once, as the program does at start.
int main(int argc, char** argv) {
    if (!board_tables_ready)
        init_board_tables();
    init_piece_square_table();
    init_home_square_distance();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
