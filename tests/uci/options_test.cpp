#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_group.h"
#include "uci/options.h"
#include "uci_support.h"

namespace {

std::vector<std::string> uci_reply(EngineProcess& engine) {
    std::vector<std::string> lines;
    engine.send("uci");
    engine.read_until("uciok", &lines);
    return lines;
}

std::vector<std::string> expected_reply(const std::string& hash, const std::string& contempt,
                                        const std::string& limit, const std::string& elo) {
    return {
        "id name Vomtarn 4.2.1 ZQ",
        "id author Oranwick",
        "option name Hash type spin default " + hash + " min 1 max 8192",
        "option name Clear Hash type button",
        "option name Contempt type spin default " + contempt + " min 0 max 100",
        "option name UCI_LimitStrength type check default " + limit,
        "option name UCI_Elo type spin default " + elo + " min 1400 max 2600",
        "uciok",
    };
}

TEST(UciReply, PrintsIdentityAndDefaults) {
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    EXPECT_EQ(uci_reply(engine), expected_reply("16", "25", "false", "1400"));
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(UciReply, ShowsValuesSetBefore) {
    EngineProcess engine;
    engine.send("setoption name Hash value 64");
    engine.send("setoption name Contempt value 0");
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value 2000");
    EXPECT_EQ(uci_reply(engine), expected_reply("64", "0", "true", "2000"));
    engine.send("setoption name UCI_LimitStrength value false");
    // Asked a second time in the same process, the listing must follow the later setoption: the
    // value can be switched back, not just on.
    EXPECT_EQ(uci_reply(engine)[5], "option name UCI_LimitStrength type check default false");
}

// Values outside the printed ranges are kept inside them; names are compared with their case;
// a value that is missing or does not read leaves the option alone.
TEST(UciReply, KeepsOptionValuesInTheirRanges) {
    struct Case {
        std::string setting;
        // Index into the reply, from 0, of the line that shows the option being set.
        int line;
        std::string shown;
    };
    // Numbers are clamped, not refused: -70 gives 1, and 99999999999999999999, too big for 64
    // bits, gives largest_hash_megabytes(). -2147483649 is one below the 32-bit minimum and must
    // not wrap to a positive number. Reading stops at the first character that is no digit, so
    // "1800x" sets 1800, while "many" has no digits and leaves 16.
    const std::vector<Case> cases = {
        {"setoption name Hash value 0", 2, "option name Hash type spin default 1 min 1 max 8192"},
        {"setoption name Hash value -70", 2, "option name Hash type spin default 1 min 1 max 8192"},
        {"setoption name Hash value 99999999999999999999", 2,
         "option name Hash type spin default " + std::to_string(largest_hash_megabytes()) + " min 1 max 8192"},
        {"setoption name Hash value 8192", 2, "option name Hash type spin default 8192 min 1 max 8192"},
        {"setoption name Hash value many", 2, "option name Hash type spin default 16 min 1 max 8192"},
        {"setoption name Hash value", 2, "option name Hash type spin default 16 min 1 max 8192"},
        {"setoption name hash value 64", 2, "option name Hash type spin default 16 min 1 max 8192"},
        {"setoption name Hash 64", 2, "option name Hash type spin default 16 min 1 max 8192"},
        {"setoption Hash value 64", 2, "option name Hash type spin default 16 min 1 max 8192"},
        {"setoption name Contempt value 101", 4, "option name Contempt type spin default 100 min 0 max 100"},
        {"setoption name Contempt value -1", 4, "option name Contempt type spin default 0 min 0 max 100"},
        {"setoption name Contempt value -2147483649", 4, "option name Contempt type spin default 0 min 0 max 100"},
        {"setoption name UCI_Elo value 1000", 6, "option name UCI_Elo type spin default 1400 min 1400 max 2600"},
        {"setoption name UCI_Elo value -5", 6, "option name UCI_Elo type spin default 1400 min 1400 max 2600"},
        {"setoption name UCI_Elo value 3000", 6, "option name UCI_Elo type spin default 2600 min 1400 max 2600"},
        {"setoption name UCI_Elo value 1800x", 6, "option name UCI_Elo type spin default 1800 min 1400 max 2600"},
        {"setoption name UCI_LimitStrength value yes", 5, "option name UCI_LimitStrength type check default false"},
        {"setoption name UCI_LimitStrength value", 5, "option name UCI_LimitStrength type check default false"},
    };
    for (const Case& c : cases) {
        // A new process for each case, so an ignored setting shows the built-in default and not
        // what an earlier case stored.
        EngineProcess engine;
        engine.send(c.setting);
        const std::vector<std::string> reply = uci_reply(engine);
        // Stops the test before a short reply is indexed out of range.
        ASSERT_EQ(reply.size(), 8u) << c.setting;
        EXPECT_EQ(reply[c.line], c.shown) << c.setting;
    }
}

// A depth-1 search reads its principal variation back from the table: a table that still holds
// a deeper search's entries makes it longer than the one move a fresh table gives.
int depth_one_pv_length(EngineProcess& engine) {
    // The last info line is the one measured. With no info line the result is -1, which fails both
    // the "> 1" and the "== 1" checks of the callers.
    std::vector<std::string> lines;
    search_reply(engine, "go depth 1", &lines);
    const std::vector<std::string> info = lines_starting(lines, "info ");
    return info.empty() ? -1 : pv_length(info.back());
}

// The first check shows that a kept table really gives a longer line; without it, a length of 1
// after clearing would prove nothing.
TEST(UciReply, ClearHashAndNewGameEmptyTheTable) {
    EngineProcess engine;
    search_reply(engine, "go depth 6");
    EXPECT_GT(depth_one_pv_length(engine), 1) << "the table should keep the deeper search";
    for (const std::string clear : {"setoption name Clear Hash", "setoption name ClearHash",
                                    "setoption name Clear Hash value anything", "ucinewgame"}) {
        // Fill the table again, since the previous round emptied it; otherwise the next command
        // would pass without doing anything.
        search_reply(engine, "go depth 6");
        engine.send(clear);
        EXPECT_EQ(depth_one_pv_length(engine), 1) << clear;
    }
}

TEST(UciReply, HashTakesEffectAtIsready) {
    EngineProcess engine;
    search_reply(engine, "go depth 6");
    engine.send("setoption name Hash value 64");
    // Not yet resized, so not cleared.
    EXPECT_GT(depth_one_pv_length(engine), 1);
    ASSERT_TRUE(engine.sync());
    // In memory by "readyok": the first searches do not wait for its pages.
    EXPECT_GE(resident_bytes(engine.pid()), uint64_t{64} << 20);
    EXPECT_EQ(depth_one_pv_length(engine), 1);
    // The same size again keeps the table.
    search_reply(engine, "go depth 6");
    ASSERT_TRUE(engine.sync());
    EXPECT_GT(depth_one_pv_length(engine), 1);
}

#if !defined(__SANITIZE_ADDRESS__)
// Where the system gives the address space of a table but not the memory, the size cannot be
// had: filled as the searches go, the table would have the engine killed when memory runs out.
TEST(UciReply, TableLargerThanTheMemoryAllowedKeepsTheOldOne) {
    const uint64_t limit = uint64_t{300} << 20;
    MemoryGroup group(limit);
    if (!group.made())
        GTEST_SKIP() << "no memory control group can be made here";
    EngineProcess engine;
    ASSERT_TRUE(group.add(engine.pid()));
    engine.send("setoption name Hash value 1024");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.sync(&lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"info string no memory for a table of 1024 MB, keeping 32 MB",
                                                "readyok"}));
    EXPECT_TRUE(is_legal_text(START_FEN, search_reply(engine, "go depth 14")));

    // A size that fits is taken, and in memory at once.
    engine.send("setoption name Hash value 128");
    lines.clear();
    ASSERT_TRUE(engine.sync(&lines));
    EXPECT_EQ(lines, std::vector<std::string>{"readyok"});
    EXPECT_GE(resident_bytes(engine.pid()), uint64_t{128} << 20);
    EXPECT_TRUE(is_legal_text(START_FEN, search_reply(engine, "go depth 14")));
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

// The sanitizer's shadow memory needs more address space than any limit that makes a table
// allocation fail, so this runs in the plain build only.
TEST(UciReply, TableThatCannotBeHadKeepsTheOldOne) {
    EngineProcess engine({}, uint64_t{1} << 30);
    engine.send("setoption name Hash value 4096");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.sync(&lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info string no memory for a table of 4096 MB, keeping 32 MB");
    const std::string move = search_reply(engine, "go depth 4");
    EXPECT_TRUE(is_legal_text(START_FEN, move)) << move;
    engine.send("setoption name Hash value 8");
    lines.clear();
    ASSERT_TRUE(engine.sync(&lines));
    EXPECT_EQ(lines, std::vector<std::string>{"readyok"});
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}
#endif

} // namespace
