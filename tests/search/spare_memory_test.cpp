/*
 * Checks, on Linux only, how much memory control groups and the machine leave to a process. The
 * fixture's test writes made-up cgroup files into a temporary directory and passes their paths in,
 * so exact byte counts can be expected. The last test asks the real machine, whose figures are
 * unknown beforehand, and so checks only how the answers relate to each other.
 */
#include <gtest/gtest.h>

#if defined(__linux__)
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "search/spare_memory.h"

namespace {

namespace fs = std::filesystem;

// A made-up control-group tree: the process's cgroup file and the two mounts below it.
class CgroupTree : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's tree.
    fs::path root = fs::temp_directory_path() / ("vomtarn-cgroups-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(root); }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& relative, const std::string& text) {
        const fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // spare() reads it.
        std::ofstream(p) << text;
    }
    uint64_t spare() {
        return cgroup_spare_bytes((root / "self").c_str(), (root / "v1").c_str(), (root / "v2").c_str());
    }
};

TEST_F(CgroupTree, TheTightestLimitOnTheWayUpBinds) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // Limit less usage, the smallest over all groups that count: 1000 - 300 = 700, but a
        // parent with 500 - 350 = 150 wins. Usage above the limit gives 0 instead of wrapping, and
        // UINT64_MAX means no limit was found.
        uint64_t spare;
    };
    const Case cases[] = {
        {"no cgroup file", {}, UINT64_MAX},
        {"v2 without a limit",
         {{"self", "0::/a/b\n"}, {"v2/a/b/memory.max", "max\n"}, {"v2/a/b/memory.current", "100\n"}},
         UINT64_MAX},
        {"v2 limit of the group",
         {{"self", "0::/a/b\n"}, {"v2/a/b/memory.max", "1000\n"}, {"v2/a/b/memory.current", "300\n"}},
         700},
        {"v2 parent tighter than the group",
         {{"self", "0::/a/b\n"},
          {"v2/a/b/memory.max", "1000\n"},
          {"v2/a/b/memory.current", "300\n"},
          {"v2/a/memory.max", "500\n"},
          {"v2/a/memory.current", "350\n"}},
         150},
        {"v1 memory among other controllers, over its limit",
         {{"self", "5:cpu,cpuacct:/x\n4:memory:/x\n0::/\n"},
          {"v1/x/memory.limit_in_bytes", "4096\n"},
          {"v1/x/memory.usage_in_bytes", "5000\n"}},
         0},
        // A container that sees its own group as the mount's root, under a path of the host.
        {"v1 path not below the mount",
         {{"self", "4:memory:/docker/abc\n"},
          {"v1/memory.limit_in_bytes", "262144000\n"},
          {"v1/memory.usage_in_bytes", "1000\n"}},
         262143000},
        {"v1 and v2 both limiting",
         {{"self", "4:memory:/p\n0::/q\n"},
          {"v1/p/memory.limit_in_bytes", "9000\n"},
          {"v1/p/memory.usage_in_bytes", "1000\n"},
          {"v2/q/memory.max", "6000\n"},
          {"v2/q/memory.current", "1000\n"}},
         5000},
        {"lines that are no cgroup line", {{"self", "garbage\n\n1:\n"}}, UINT64_MAX},
    };
    for (const Case& c : cases) {
        // Files left from the case before could still set a limit, so each case starts with an
        // empty tree.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& [file, text] : c.files)
            write(file, text);
        EXPECT_EQ(spare(), c.spare) << c.what;
    }
}

// What is spare, less the eighth left to others; memory given back first counts as spare.
TEST(SpareMemory, IsKnownNoMoreThanTheMachineHasAndBoundsWhatFits) {
    const uint64_t total = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t spare = spare_memory_bytes();
    // With nothing spare, the refusal expected below for a request of `spare` bytes would be a
    // request for 0, which fits.
    ASSERT_GT(spare, uint64_t{1} << 20);
    EXPECT_LE(spare, total);
    EXPECT_TRUE(fits_in_spare_memory(0, 0));
    EXPECT_TRUE(fits_in_spare_memory(spare / 2, 0));
    EXPECT_FALSE(fits_in_spare_memory(spare, 0));
    // With 800 spare, 800 alone exceeds the 700 left after the eighth; giving back 800 first makes
    // room.
    EXPECT_TRUE(fits_in_spare_memory(spare, spare));
    EXPECT_FALSE(fits_in_spare_memory(2 * spare, 0));
    // Spare plus UINT64_MAX would wrap to spare - 1 in 64 bits and refuse this request; the sum
    // must not wrap.
    EXPECT_TRUE(fits_in_spare_memory(UINT64_MAX / 2, UINT64_MAX));
}

} // namespace
#endif
