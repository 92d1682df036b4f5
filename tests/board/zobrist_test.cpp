/*
 * Pins the hash keys to fixed values, so a change in the generator, its seed or the order of draws
 * shows up, and checks that no key is zero or repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/zobrist.h"

namespace {

struct KeyCase {
    const char* name;
    uint64_t key;
    uint64_t expected;
};

TEST(ZobristKeys, FixedDraws) {
    const KeyCase cases[] = {
        {"white pawn a1", zobrist_piece[WHITE][PAWN][0], 0xa23f7e2075fc0663ULL},
        {"white pawn b1", zobrist_piece[WHITE][PAWN][1], 0x87e7fbeca8338670ULL},
        {"white king e1", zobrist_piece[WHITE][KING][4], 0xc553019d39fea9d8ULL},
        {"black king e8", zobrist_piece[BLACK][KING][60], 0xf5f2cb7f0250ada9ULL},
        {"black king h8", zobrist_piece[BLACK][KING][63], 0xa7fdb602fee4ae2bULL},
        {"turn", zobrist_turn, 0x2293b4795151a4f1ULL},
        {"castling 0", zobrist_castling[0], 0xd05ca25e6dc12045ULL},
        {"castling 15", zobrist_castling[15], 0x3ae20ed47d19e3dcULL},
        {"en passant a1", zobrist_en_passant[0], 0x65e2421213ad1aecULL},
        {"en passant h8", zobrist_en_passant[63], 0xa5f98f59c0ff2caeULL},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.key, c.expected) << c.name;
}

TEST(ZobristKeys, AllDistinctAndNonZero) {
    // The nested array is read as one flat run of 2 * 6 * 64 = 768 keys. With 1 for the turn, 16
    // for castling and 64 for en passant that makes 849.
    std::vector<uint64_t> keys(&zobrist_piece[0][0][0], &zobrist_piece[0][0][0] + 2 * 6 * 64);
    keys.push_back(zobrist_turn);
    keys.insert(keys.end(), zobrist_castling, zobrist_castling + 16);
    keys.insert(keys.end(), zobrist_en_passant, zobrist_en_passant + 64);
    ASSERT_EQ(keys.size(), 849u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), uint64_t{0}), 0);
    // adjacent_find compares neighbours only, so equal keys must first be sorted next to each
    // other.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(ZobristKeys, GeneratorStartsWithTheFirstKey) {
    KeyGenerator g{0x46dd577ff603b540ULL, 0xc4077bddfacf987bULL, 0xbbf4d93b7200e858ULL, 0xd3e075cfd449bb1eULL};
    // The first two draws are the keys of a white pawn on a1 and b1, so the piece keys are drawn
    // first, square by square.
    EXPECT_EQ(next_key(g), 0xa23f7e2075fc0663ULL);
    EXPECT_EQ(next_key(g), 0x87e7fbeca8338670ULL);
    EXPECT_EQ(g.d, 0x87e7fbeca8338670ULL);
}

}  // namespace
