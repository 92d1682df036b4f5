#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

#include "search/transposition.h"

namespace {

constexpr uint32_t MB = 1u << 20;

// Hands the table back at the size a fresh process gives it, for the tests that follow.
class RestoresTable : public ::testing::Test {
protected:
    void TearDown() override {
        tt_resize(uint64_t{1} << 25);
        tt_clear();
    }
};

class TranspositionSizing : public RestoresTable {};
class TranspositionTableUse : public RestoresTable {};

// Every key of these tests lands in cluster 0 of a one-cluster table.
class OneClusterTable : public RestoresTable {
protected:
    void SetUp() override {
        ASSERT_TRUE(tt_resize(64));
        ASSERT_EQ(transposition_table.cluster_total, 1u);
        tt_clear();
    }
    TranspositionEntry* entries() { return transposition_table.clusters[0].entries; }
};

uint64_t key_of(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

TEST(TranspositionLayout, EntryAndClusterSizes) {
    EXPECT_EQ(sizeof(TranspositionEntry), 16u);
    EXPECT_EQ(offsetof(TranspositionEntry, key_low), 0u);
    EXPECT_EQ(offsetof(TranspositionEntry, key_high), 4u);
    EXPECT_EQ(offsetof(TranspositionEntry, generation), 8u);
    EXPECT_EQ(offsetof(TranspositionEntry, depth), 9u);
    EXPECT_EQ(offsetof(TranspositionEntry, score), 10u);
    EXPECT_EQ(offsetof(TranspositionEntry, eval), 12u);
    EXPECT_EQ(offsetof(TranspositionEntry, move), 14u);
    EXPECT_EQ(sizeof(TranspositionCluster), 64u);
}

TEST_F(TranspositionSizing, ClusterCounts) {
    // Past 32 bits of clusters, or past what this platform can address, the largest table it can hold.
    const uint32_t largest = sizeof(void*) >= 8 ? uint32_t{1} << 31 : uint32_t{1} << 24;
    struct Case {
        uint64_t bytes;
        uint32_t clusters;
    };
    const Case cases[] = {
        {uint64_t{1} << 25, 1u << 19},
        {16 * uint64_t{MB}, 1u << 18},
        {(uint64_t{1} << 25) - 1, 1u << 18},
        {uint64_t{MB}, 1u << 14},
        {0, 1},
        {1, 1},
        {63, 1},
        {64, 1},
        {127, 1},
        {128, 2},
        {uint64_t{1} << 30, 1u << 24},
        {uint64_t{1} << 37, largest},
        {uint64_t{1} << 38, largest},
        {~uint64_t{0}, largest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tt_cluster_count(c.bytes), c.clusters) << c.bytes;
}

TEST_F(TranspositionSizing, ResizeAlignsZeroesAndResetsGeneration) {
    ASSERT_TRUE(tt_resize(uint64_t{1} << 25));
    TranspositionTable& tt = transposition_table;
    EXPECT_EQ(tt.cluster_total, 1u << 19);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.clusters) % 64, 0u);
    tt_store(0x123456789abcdef0ULL, SCORE_EXACT, 5, 17, -3, 0x0fc3);
    tt.generation = 9;

    // Any byte count that gives the same power of two keeps the block, the entries and the generation.
    TranspositionCluster* const before = tt.clusters;
    for (uint64_t bytes : {uint64_t{1} << 25, (uint64_t{1} << 26) - 1, (uint64_t{1} << 25) + 100}) {
        ASSERT_TRUE(tt_resize(bytes));
        EXPECT_EQ(tt.clusters, before);
        EXPECT_EQ(tt.generation, 9);
        ASSERT_NE(tt_probe(0x123456789abcdef0ULL), nullptr);
    }

    ASSERT_TRUE(tt_resize(16 * uint64_t{MB}));
    EXPECT_EQ(tt.cluster_total, 1u << 18);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.clusters) % 64, 0u);
    EXPECT_EQ(tt.generation, 0);
    EXPECT_EQ(tt_probe(0x123456789abcdef0ULL), nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(tt.clusters);
    bool all_zero = true;
    for (size_t i = 0; i < size_t{tt.cluster_total} * 64; ++i)
        all_zero = all_zero && bytes[i] == 0;
    EXPECT_TRUE(all_zero);

    // Below one cluster the table still has one, and works.
    ASSERT_TRUE(tt_resize(10));
    EXPECT_EQ(tt.cluster_total, 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.clusters) % 64, 0u);
    tt_store(42 << 2, SCORE_AT_LEAST, 3, 100, 90, 0x0041);
    ASSERT_NE(tt_probe(42 << 2), nullptr);
    EXPECT_EQ(tt_probe(42 << 2)->score, 100);
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// Runs in a child process: caps the address space, then asks for more than the cap allows.
void resize_beyond_the_address_space_limit() {
    tt_resize(uint64_t{MB});
    tt_store(0x0123456700000040ULL, SCORE_EXACT, 7, 55, 44, 0x0208);
    TranspositionCluster* const before = transposition_table.clusters;
    transposition_table.generation = 3;

    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit = {in_use + (rlim_t{64} << 20), in_use + (rlim_t{64} << 20)};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);

    const bool resized = tt_resize(uint64_t{1} << 30);
    const TranspositionEntry* e = tt_probe(0x0123456700000040ULL);
    const bool kept = !resized && transposition_table.clusters == before &&
                      transposition_table.cluster_total == (1u << 14) && transposition_table.generation == 3 &&
                      e && e->score == 55 && e->move == 0x0208;
    std::_Exit(kept ? 0 : 1);
}

// A refused block leaves the table as it was and says so.
TEST(TranspositionSizingDeathTest, FailedAllocationKeepsTheOldTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(resize_beyond_the_address_space_limit(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(OneClusterTable, StoreWritesEveryFieldAndTheBoundRidesInTheLowBits) {
    const uint64_t key = key_of(0xdeadbeef, 0x12345678);
    tt_store(key, SCORE_AT_LEAST, 9, -31990, 250, 0x0c1c);
    const TranspositionEntry* e = tt_probe(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, &entries()[0]);
    EXPECT_EQ(e->key_low, 0x12345678u | SCORE_AT_LEAST);
    EXPECT_EQ(e->key_high, 0xdeadbeefu);
    EXPECT_EQ(tt_entry_bound(*e), SCORE_AT_LEAST);
    EXPECT_EQ(e->generation, transposition_table.generation);
    EXPECT_EQ(e->depth, 9);
    EXPECT_EQ(e->score, -31990);
    EXPECT_EQ(e->eval, 250);
    EXPECT_EQ(e->move, 0x0c1c);

    // Bits 0 and 1 of the key play no part in the match; the rest all do.
    EXPECT_EQ(tt_probe(key | 3), e);
    EXPECT_EQ(tt_probe(key ^ 4), nullptr);
    EXPECT_EQ(tt_probe(key ^ (uint64_t{1} << 63)), nullptr);

    // Negative depths (quiescence) survive the narrowing.
    tt_store(key, SCORE_AT_MOST, -3, 12, -12, 0x0c1c);
    EXPECT_EQ(tt_probe(key)->depth, -3);
}

TEST_F(OneClusterTable, StoreToTheSameKeyReplacesAllFieldsButKeepsTheMoveForNoMove) {
    const uint64_t other = key_of(7, 0x100);
    const uint64_t key = key_of(8, 0x200);
    tt_store(other, SCORE_EXACT, 1, 1, 1, 0x0001);
    tt_store(key, SCORE_EXACT, 12, 300, 200, 0x0abc);
    transposition_table.generation = 4;
    tt_store(key, SCORE_AT_MOST, 2, -50, -40, NO_MOVE);

    const TranspositionEntry* e = tt_probe(key);
    ASSERT_EQ(e, &entries()[1]);
    EXPECT_EQ(tt_entry_bound(*e), SCORE_AT_MOST);
    EXPECT_EQ(e->depth, 2);
    EXPECT_EQ(e->score, -50);
    EXPECT_EQ(e->eval, -40);
    EXPECT_EQ(e->generation, 4);
    EXPECT_EQ(e->move, 0x0abc);

    tt_store(key, SCORE_EXACT, 3, 0, 0, 0x0def);
    EXPECT_EQ(tt_probe(key)->move, 0x0def);
    EXPECT_EQ(entries()[0].key_high, 7u);
}

TEST_F(OneClusterTable, ReplacementTournament) {
    struct Slot {
        bool current;
        bool exact;
        int depth;
    };
    struct Case {
        const char* name;
        Slot slots[4];
        int victim;
    };
    const Case cases[] = {
        {"older non-exact entry 2 goes whatever the depths",
         {{true, false, 20}, {true, true, 1}, {false, false, 30}, {true, false, 0}}, 2},
        {"all current: lowest depth, first among equals, exactness aside",
         {{true, true, 5}, {true, true, 3}, {true, false, 3}, {true, false, 7}}, 1},
        {"order of challenges decides: exact old shallow entry 1 keeps its place",
         {{true, false, 10}, {false, true, 3}, {false, false, 9}, {true, false, 4}}, 1},
        {"all older and inexact: lowest depth, first among equals",
         {{false, false, 4}, {false, false, 2}, {false, false, 2}, {false, false, 6}}, 1},
        {"all older and exact: entry 0 is never challenged out",
         {{false, true, 9}, {false, true, 1}, {false, true, 1}, {false, true, 1}}, 0},
        {"a current entry 0 falls only to a shallower or older challenger",
         {{true, false, 2}, {true, false, 2}, {true, true, 8}, {true, false, 3}}, 0},
    };
    const uint8_t now = 17;
    for (const Case& c : cases) {
        tt_clear();
        transposition_table.generation = now;
        for (int i = 0; i < 4; ++i) {
            TranspositionEntry& e = entries()[i];
            e.key_low = (static_cast<uint32_t>(i + 1) << 2) | (c.slots[i].exact ? SCORE_EXACT : SCORE_AT_MOST);
            e.key_high = 0x1000u + i;
            e.generation = c.slots[i].current ? now : now - 1;
            e.depth = static_cast<int8_t>(c.slots[i].depth);
            e.move = 0x0111;
        }
        const uint64_t newcomer = key_of(0x2000, 0x40);
        tt_store(newcomer, SCORE_AT_LEAST, 1, 5, 6, NO_MOVE);
        const TranspositionEntry* e = tt_probe(newcomer);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e - entries(), c.victim) << c.name;
        // The victim takes the new move even when it is none.
        EXPECT_EQ(e->move, NO_MOVE) << c.name;
        for (int i = 0; i < 4; ++i)
            if (i != c.victim) {
                EXPECT_EQ(entries()[i].key_high, 0x1000u + i) << c.name;
            }
    }
}

TEST_F(OneClusterTable, GenerationWrapsAndOldGenerationZeroCountsAsCurrent) {
    transposition_table.generation = 0;
    const int depths[4] = {5, 3, 3, 7};
    for (int i = 0; i < 4; ++i)
        tt_store(key_of(0x500 + i, 0x40 * (i + 1)), SCORE_AT_MOST, depths[i], 0, 0, 0x0001);
    transposition_table.generation = 255;
    ++transposition_table.generation;
    EXPECT_EQ(transposition_table.generation, 0);
    tt_store(key_of(0x600, 0x400), SCORE_AT_MOST, 1, 0, 0, 0x0002);
    EXPECT_EQ(tt_probe(key_of(0x600, 0x400)), &entries()[1]);
}

TEST_F(TranspositionTableUse, KeysMapToClusterByTheirLowBits) {
    ASSERT_TRUE(tt_resize(4 * 64));
    tt_clear();
    const uint64_t key = key_of(0x77, 0x00000006);  // low bits 0b110: cluster 2
    tt_store(key, SCORE_EXACT, 1, 2, 3, 0x0004);
    EXPECT_EQ(tt_probe(key), &transposition_table.clusters[2].entries[0]);
    EXPECT_EQ(tt_cluster(key), &transposition_table.clusters[2]);
}

TEST_F(TranspositionTableUse, ClearEmptiesEveryClusterAndKeepsTheSize) {
    ASSERT_TRUE(tt_resize(uint64_t{MB}));
    for (uint64_t i = 1; i <= 1000; ++i)
        tt_store(i * 0x9e3779b97f4a7c15ULL, SCORE_EXACT, 4, 1, 1, 0x0004);
    transposition_table.generation = 12;
    tt_clear();
    EXPECT_EQ(transposition_table.cluster_total, 1u << 14);
    EXPECT_EQ(transposition_table.generation, 0);
    int hits = 0;
    for (uint64_t i = 1; i <= 1000; ++i)
        hits += tt_probe(i * 0x9e3779b97f4a7c15ULL) != nullptr;
    EXPECT_EQ(hits, 0);
}

}  // namespace
