/*
 * Makes a child cgroup below the process's own, writes its memory limit and moves processes in by
 * pid. The constructor sets dir_ only after the limit is written, so a failure at any step leaves
 * it empty and add() returns false.
 */
#include "memory_group.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

#include "search/spare_memory.h"

namespace {

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // A value the kernel refuses fails at the write itself, so the buffer must go out before the
    // stream's state is read.
    out.flush();
    return static_cast<bool>(out);
}

// The memory group this process is in, as a directory: v1's memory controller or else v2's.
std::string own_group_dir() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    std::string controllers;
    std::string path;
    std::string v2;
    while (std::getline(in, line)) {
        if (!read_cgroup_line(line, controllers, path))
            continue;
        if (names_memory_controller(controllers))
            return "/sys/fs/cgroup/memory" + path;
        // Only a fallback: a later line that names the v1 memory controller still wins.
        if (controllers.empty())
            v2 = "/sys/fs/cgroup" + path;
    }
    return v2;
}

} // namespace

MemoryGroup::MemoryGroup(uint64_t limit_bytes) {
    const std::string parent = own_group_dir();
    if (parent.empty())
        return;
    const std::string dir = parent + "/vomtarn-test-" + std::to_string(getpid());
    if (mkdir(dir.c_str(), 0755) != 0)
        return;
    const bool v1 = access((dir + "/memory.limit_in_bytes").c_str(), F_OK) == 0;
    const std::string limit_file = dir + (v1 ? "/memory.limit_in_bytes" : "/memory.max");
    if (!write_file(limit_file, std::to_string(limit_bytes))) {
        rmdir(dir.c_str());
        return;
    }
    dir_ = dir;
}

MemoryGroup::~MemoryGroup() {
    // The kernel removes only a group without processes, so those added must have ended by now.
    if (made())
        rmdir(dir_.c_str());
}

bool MemoryGroup::add(pid_t pid) const {
    return made() && write_file(dir_ + "/cgroup.procs", std::to_string(pid));
}

uint64_t resident_bytes(pid_t pid) {
    uint64_t pages[2] = {0, 0};
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    statm >> pages[0] >> pages[1];
    // The second count is resident pages: 2560 pages of 4096 bytes give 10 MiB.
    return pages[1] * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}
