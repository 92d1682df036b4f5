#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

#include "search/transposition.h"
#include "search/zeroed_block.h"

namespace {

// Only 32 bits wide, so the uses below widen it to 64 bits before they multiply.
constexpr uint32_t MB = 1u << 20;

// Hands the table back at the size a fresh process gives it, for the tests that follow.
class RestoresTable : public ::testing::Test {
protected:
    // Both calls are needed: a resize to the size the table already has keeps its entries and
    // generation, and only the clear then empties it.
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
    // A fatal failure here makes the test framework skip the test body, so no test runs on a table
    // with more than one cluster.
    void SetUp() override {
        ASSERT_TRUE(tt_resize(64));
        ASSERT_EQ(transposition_table.cluster_total, 1u);
        tt_clear();
    }
    // Looks the address up on each call rather than keeping it, because a clear may move the table
    // to another block.
    TranspositionEntry* entries() { return transposition_table.clusters[0].entries; }
};

// The high word must match in full. The low word matches except for bits 0 and 1, where an entry
// keeps its bound.
uint64_t key_of(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

// Compares the range with itself shifted by one byte: if byte 0 is zero and each byte equals the
// one after it, all are zero. The test for an empty range comes first, since otherwise b[0] would
// be read and bytes - 1 would wrap around.
bool all_zero(const void* p, size_t bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return bytes == 0 || (b[0] == 0 && std::memcmp(b, b + 1, bytes - 1) == 0);
}

bool table_is_zero() {
    return all_zero(transposition_table.clusters, size_t{transposition_table.cluster_total} * sizeof(TranspositionCluster));
}

#if defined(__linux__)
// A field of /proc/self/statm (0: address space, 1: resident) in bytes; 0 when unreadable.
uint64_t statm_bytes(int field) {
    long pages[2] = {0, 0};
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The counts start at zero and go back to zero after a partial read, so a file that cannot
        // be opened or parsed gives 0, which the callers take as unreadable.
        if (std::fscanf(f, "%ld %ld", &pages[0], &pages[1]) != 2)
            pages[0] = pages[1] = 0;
        std::fclose(f);
    }
    return static_cast<uint64_t>(pages[field]) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}
#endif

// The offsets leave no gaps: two key words of 4 bytes, one byte each for generation and depth, two
// each for score and evaluation, then the move at 14. Four entries have to fit into the 64 bytes
// of a cluster, so a wider or reordered field shows up here.
TEST(TranspositionLayout, EntryFieldOffsets) {
    EXPECT_EQ(offsetof(TranspositionEntry, key_low), 0u);
    EXPECT_EQ(offsetof(TranspositionEntry, key_high), 4u);
    EXPECT_EQ(offsetof(TranspositionEntry, generation), 8u);
    EXPECT_EQ(offsetof(TranspositionEntry, depth), 9u);
    EXPECT_EQ(offsetof(TranspositionEntry, score), 10u);
    EXPECT_EQ(offsetof(TranspositionEntry, eval), 12u);
    EXPECT_EQ(offsetof(TranspositionEntry, move), 14u);
}

// Clusters never straddle a cache line, and tables of 2 MB or more sit on large-page boundaries,
// also after a clear (which may hand the table a new block).
TEST_F(TranspositionSizing, ClustersStayAlignedThroughResizeAndClear) {
    const uint64_t huge_page = uint64_t{1} << 21;
    for (uint64_t bytes : {uint64_t{64}, uint64_t{4096}, uint64_t{MB}, huge_page, 8 * uint64_t{MB}, uint64_t{1} << 25}) {
        ASSERT_TRUE(tt_resize(bytes)) << bytes;
        // The first pass looks at the block that the resize gave, the second at the block after a
        // clear.
        for (int cleared = 0; cleared < 2; ++cleared) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(transposition_table.clusters);
            EXPECT_EQ(at % 64, 0u) << bytes << " cleared " << cleared;
            if (bytes >= huge_page) {
                EXPECT_EQ(at % huge_page, 0u) << bytes << " cleared " << cleared;
            }
            tt_store(0x0123456789abcdefULL, SCORE_EXACT, 1, 2, 3, 0x0004);
            tt_clear();
        }
    }
}

TEST_F(TranspositionSizing, ClusterCounts) {
    // Past 32 bits of clusters, or past what this platform can address, the largest table it can hold.
    const uint32_t largest = sizeof(void*) >= 8 ? uint32_t{1} << 31 : uint32_t{1} << 24;
    // The count is the largest power of two of 64-byte clusters that fits, and at least 1. One
    // byte less than 2^25 gives 524287 whole clusters, so 2^18 rather than 2^19. With 64-bit
    // pointers 2^38 bytes would make 2^32 clusters, one more than 32 bits can hold, so the count
    // stays at 2^31.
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
    EXPECT_TRUE(table_is_zero());

    // Below one cluster the table still has one, and works.
    ASSERT_TRUE(tt_resize(10));
    EXPECT_EQ(tt.cluster_total, 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.clusters) % 64, 0u);
    tt_store(42 << 2, SCORE_AT_LEAST, 3, 100, 90, 0x0041);
    ASSERT_NE(tt_probe(42 << 2), nullptr);
    EXPECT_EQ(tt_probe(42 << 2)->score, 100);
}

#if defined(__linux__)
// How many of the pages holding the `bytes` from `start` are in memory, and how many there are.
struct Residency {
    size_t in_memory;
    size_t pages;
};
Residency residency(const void* start, size_t bytes) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(start) + bytes;
    const size_t pages = static_cast<size_t>((to - from + page - 1) / page);
    std::vector<unsigned char> resident(pages);
    if (mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
        return {0, pages};
    size_t in_memory = 0;
    for (unsigned char r : resident)
        in_memory += r & 1;
    return {in_memory, pages};
}

// A new table is in memory when the sizing returns, so that the first searches do not wait for
// its pages; a clear keeps it there.
TEST_F(TranspositionSizing, ALargeTableIsInMemoryOnceSizedAndAfterAClear) {
    const uint64_t table = uint64_t{1} << 28;
    ASSERT_TRUE(tt_resize(table));
    Residency r = residency(transposition_table.clusters, table);
    EXPECT_EQ(r.in_memory, r.pages);
    EXPECT_GE(statm_bytes(1), table);

    std::memset(static_cast<void*>(transposition_table.clusters), 0xa5, table / 16);
    tt_store(0x0123456789abcdefULL, SCORE_EXACT, 1, 2, 3, 0x0004);
    tt_clear();
    r = residency(transposition_table.clusters, table);
    EXPECT_EQ(r.in_memory, r.pages);
    EXPECT_TRUE(table_is_zero());
}

// Both ways of bringing a block in reach every page of the range, the last one of a start that
// is no page's included.
TEST(ZeroedBlock, BringingInReachesEveryPage) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Ends 32 bytes into a page that a stride of a page from the start steps over.
    const size_t bytes = 8 * page - 32;
    for (const bool asked : {true, false}) {
        ZeroedBlock block;
        char* const start = static_cast<char*>(zeroed_block_take(block, bytes + 64, 64)) + 64;
        ASSERT_EQ(residency(start, bytes).in_memory, 0u) << asked;
        if (asked)
            zeroed_block_bring_in(start, bytes);
        else
            zeroed_pages_touch(start, bytes);
        const Residency r = residency(start, bytes);
        EXPECT_EQ(r.in_memory, r.pages) << asked;
        EXPECT_TRUE(all_zero(block.base, block.size)) << asked;
        zeroed_block_release(block);
    }
}
#endif

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// Runs in a child process: caps the address space, then asks for more than the cap allows.
void resize_beyond_the_address_space_limit() {
    tt_resize(uint64_t{MB});
    tt_store(0x0123456700000040ULL, SCORE_EXACT, 7, 55, 44, 0x0208);
    TranspositionCluster* const before = transposition_table.clusters;
    transposition_table.generation = 3;

    const rlim_t in_use = statm_bytes(0);
    const rlimit limit = {in_use + (rlim_t{64} << 20), in_use + (rlim_t{64} << 20)};
    if (in_use == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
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
    // In this style the child starts the test program anew and runs only this test up to the exit
    // statement, so the lowered limit never applies to the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(resize_beyond_the_address_space_limit(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(OneClusterTable, StoreWritesEveryFieldAndTheBoundRidesInTheLowBits) {
    // The low word ends in binary 1000, so bits 0 and 1 are free and the stored word is simply the
    // key combined with the bound.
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
    // Takes entry 0 of the empty cluster. The next key then goes to entry 1, whose depth 0 is
    // below the depth 1 stored here.
    tt_store(other, SCORE_EXACT, 1, 1, 1, 0x0001);
    tt_store(key, SCORE_EXACT, 12, 300, 200, 0x0abc);
    transposition_table.generation = 4;
    // The key is already in entry 1, so that entry is overwritten although the new depth 2 is less
    // than its 12. Without a new move the old one stays, as it still belongs to this position.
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

// The expected victims agree with one pass that starts at entry 0 and lets entries 1 to 3
// challenge in turn. In the first row entry 1 takes over by depth, 1 against 20; entry 2 then
// takes over because it is older and inexact, despite its depth 30; entry 3 is current and cannot
// displace an older one.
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
        // Must follow the clear, which sets the generation back to 0.
        transposition_table.generation = now;
        for (int i = 0; i < 4; ++i) {
            TranspositionEntry& e = entries()[i];
            // The shift keeps the key part clear of the two bound bits. The entries are written
            // directly because tt_store would choose the slots itself.
            e.key_low = (static_cast<uint32_t>(i + 1) << 2) | (c.slots[i].exact ? SCORE_EXACT : SCORE_AT_MOST);
            e.key_high = 0x1000u + i;
            e.generation = c.slots[i].current ? now : now - 1;
            e.depth = static_cast<int8_t>(c.slots[i].depth);
            e.move = 0x0111;
        }
        // Matches none of the four keys, so the store has to pick a victim.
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
    // The generation is one byte, so the step from 255 arrives at 0 again, the value the four
    // entries carry. Entry 1 gives way as the first of the two with depth 3.
    transposition_table.generation = 255;
    ++transposition_table.generation;
    EXPECT_EQ(transposition_table.generation, 0);
    tt_store(key_of(0x600, 0x400), SCORE_AT_MOST, 1, 0, 0, 0x0002);
    EXPECT_EQ(tt_probe(key_of(0x600, 0x400)), &entries()[1]);
}

TEST_F(TranspositionTableUse, KeysMapToClusterByTheirLowBits) {
    ASSERT_TRUE(tt_resize(4 * 64));
    tt_clear();
    // With four clusters the index is key & 3, so 6 goes to cluster 2. These are the two bits that
    // the match ignores; here the choice of cluster accounts for them.
    const uint64_t key = key_of(0x77, 0x00000006);  // low bits 0b110: cluster 2
    tt_store(key, SCORE_EXACT, 1, 2, 3, 0x0004);
    EXPECT_EQ(tt_probe(key), &transposition_table.clusters[2].entries[0]);
    EXPECT_EQ(tt_cluster(key), &transposition_table.clusters[2]);
}

TEST_F(TranspositionTableUse, ClearEmptiesEveryClusterAndKeepsTheSize) {
    // Below and above the size that takes large pages; the larger one filled to its last byte.
    for (uint64_t bytes : {uint64_t{MB}, 4 * uint64_t{MB}}) {
        ASSERT_TRUE(tt_resize(bytes));
        const uint32_t total = transposition_table.cluster_total;
        // Starts at 1 because key 0 has the same key words as an empty entry. The multiplier is
        // odd, so the products stay distinct even when they wrap at 64 bits.
        for (uint64_t i = 1; i <= 1000; ++i)
            tt_store(i * 0x9e3779b97f4a7c15ULL, SCORE_EXACT, 4, 1, 1, 0x0004);
        if (bytes > MB)
            std::memset(static_cast<void*>(transposition_table.clusters), 0xa5, size_t{total} * sizeof(TranspositionCluster));
        transposition_table.generation = 12;
        tt_clear();
        EXPECT_EQ(transposition_table.cluster_total, total) << bytes;
        EXPECT_EQ(transposition_table.generation, 0) << bytes;
        EXPECT_TRUE(table_is_zero()) << bytes;
        int hits = 0;
        for (uint64_t i = 1; i <= 1000; ++i)
            hits += tt_probe(i * 0x9e3779b97f4a7c15ULL) != nullptr;
        EXPECT_EQ(hits, 0) << bytes;

        // The cleared table takes entries again.
        tt_store(0x00000abc00000100ULL, SCORE_AT_MOST, 6, -7, 8, 0x0009);
        const TranspositionEntry* e = tt_probe(0x00000abc00000100ULL);
        ASSERT_NE(e, nullptr) << bytes;
        EXPECT_EQ(e->score, -7) << bytes;
    }
}

// The memory under the table: zero from the start, zero again after a clear, the start aligned
// inside what the system gave; a block that cannot be had leaves the one passed in alone.
TEST(ZeroedBlock, TakeClearAndRefusal) {
    struct Case {
        size_t bytes;
        size_t alignment;
    };
    const Case cases[] = {{64, 64}, {100, 64}, {size_t{1} << 20, 64}, {size_t{3} << 20, size_t{1} << 21}};
    for (const Case& c : cases) {
        ZeroedBlock block;
        void* start = zeroed_block_take(block, c.bytes, c.alignment);
        ASSERT_NE(start, nullptr) << c.bytes;
        const uintptr_t at = reinterpret_cast<uintptr_t>(start);
        const uintptr_t base = reinterpret_cast<uintptr_t>(block.base);
        EXPECT_EQ(at % c.alignment, 0u) << c.bytes;
        EXPECT_GE(at, base) << c.bytes;
        EXPECT_LE(at + c.bytes, base + block.size) << c.bytes;
        EXPECT_TRUE(all_zero(block.base, block.size)) << c.bytes;

        std::memset(block.base, 0x5a, block.size);
        start = zeroed_block_clear(block, c.bytes, c.alignment);
        ASSERT_NE(start, nullptr) << c.bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % c.alignment, 0u) << c.bytes;
        EXPECT_TRUE(all_zero(block.base, block.size)) << c.bytes;

        zeroed_block_release(block);
        EXPECT_EQ(block.base, nullptr);
        EXPECT_EQ(block.size, 0u);
    }

    ZeroedBlock held;
    ASSERT_NE(zeroed_block_take(held, 64, 64), nullptr);
    const ZeroedBlock copy = held;
    for (size_t bytes : {SIZE_MAX - 10, SIZE_MAX / 16 * 15}) {
        EXPECT_EQ(zeroed_block_take(held, bytes, 64), nullptr) << bytes;
        EXPECT_EQ(held.base, copy.base);
        EXPECT_EQ(held.size, copy.size);
    }
    zeroed_block_release(held);
}

#if defined(__linux__)
// A page out of memory may be one that was used and then swapped out: the clear must make it
// zero too, without reading it in. This machine may have no swap, so the test says which pages
// are out. Those it names are dropped (and read as zero); the others are written in place and
// stay in memory.
TEST(ZeroedBlock, ClearZeroesPagesThatAreOutOfMemoryWithoutReadingThemIn) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Runs of each kind, the first and the last page included; the last page is only partly used.
    const unsigned char said_resident[] = {0, 1, 1, 0, 0, 0, 1, 0, 1, 0};
    const size_t pages = sizeof said_resident;
    const size_t bytes = (pages - 1) * page + 100;
    ZeroedBlock block;
    ASSERT_NE(zeroed_block_take(block, bytes, 64), nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block.base) % page, 0u);
    std::memset(block.base, 0x5a, block.size);

    zeroed_pages_clear(block.base, block.size, page, said_resident);
    // Asked before the pages are read: a read maps the zero page in.
    unsigned char resident[pages] = {};
    ASSERT_EQ(mincore(block.base, block.size, resident), 0);
    for (size_t i = 0; i < pages; ++i)
        EXPECT_EQ(resident[i] & 1, said_resident[i]) << "page " << i;
    EXPECT_TRUE(all_zero(block.base, block.size));
    zeroed_block_release(block);
}
#endif

}  // namespace
