/*
 * Estimates how much memory the process can still take and decides whether a request fits. One of
 * three platform branches supplies the estimate; UINT64_MAX means no known limit, so the smaller
 * of two figures is right even when one is unknown. On Linux the system-wide figure is combined
 * with the room in the process's memory control groups. Nothing is cached: each call reads the
 * figures anew.
 */
#include "search/spare_memory.h"

#if defined(_WIN32)
#include "search/windows_api.h"
#elif defined(__linux__)
#include <fstream>
#include <sstream>
#include <string>
#else
#include <unistd.h>
#endif

#if defined(__linux__)
namespace {

// False for a missing file or a word that is no number ("max" of a v2 group without a limit).
bool read_number(const std::string& path, uint64_t& value) {
    std::ifstream in(path);
    return static_cast<bool>(in >> value);
}

uint64_t meminfo_available() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t kilobytes = 0;
    std::string unit;
    while (in >> name >> kilobytes >> unit)
        if (name == "MemAvailable:")
            return kilobytes << 10;
    return UINT64_MAX;
}

// The tightest room left of a group and the groups above it: a parent's limit binds its children.
uint64_t spare_in_group(const std::string& mount, std::string path, const char* limit_file, const char* usage_file) {
    uint64_t spare = UINT64_MAX;
    for (;;) {
        // For "/a/b" the loop looks in "/a/b", then "/a", then the mount itself; "/" is left out
        // so that the slash is not doubled.
        const std::string dir = mount + (path == "/" ? "" : path) + "/";
        uint64_t limit = 0;
        uint64_t usage = 0;
        if (read_number(dir + limit_file, limit) && read_number(dir + usage_file, usage)) {
            // Usage can exceed the limit, and the unsigned difference would then wrap to a huge
            // room.
            const uint64_t room = limit > usage ? limit - usage : 0;
            if (room < spare)
                spare = room;
        }
        const size_t slash = path.find_last_of('/');
        if (path.empty() || path == "/" || slash == std::string::npos)
            return spare;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

} // namespace

bool read_cgroup_line(const std::string& line, std::string& controllers, std::string& path) {
    const size_t first = line.find(':');
    // The path is all that follows the second colon, so colons within it survive: "0::/a:b" gives
    // no controllers and "/a:b".
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    controllers = line.substr(first + 1, second - first - 1);
    path = line.substr(second + 1);
    return true;
}

bool names_memory_controller(const std::string& controllers) {
    std::istringstream names(controllers);
    std::string name;
    while (std::getline(names, name, ','))
        if (name == "memory")
            return true;
    return false;
}

uint64_t cgroup_spare_bytes(const char* self_cgroup_file, const char* v1_mount, const char* v2_mount) {
    std::ifstream in(self_cgroup_file);
    std::string line;
    std::string controllers;
    std::string path;
    uint64_t spare = UINT64_MAX;
    while (std::getline(in, line)) {
        if (!read_cgroup_line(line, controllers, path))
            continue;
        uint64_t room = UINT64_MAX;
        if (controllers.empty())
            room = spare_in_group(v2_mount, path, "memory.max", "memory.current");
        else if (names_memory_controller(controllers))
            room = spare_in_group(v1_mount, path, "memory.limit_in_bytes", "memory.usage_in_bytes");
        if (room < spare)
            spare = room;
    }
    return spare;
}

uint64_t spare_memory_bytes() {
    const uint64_t in_system = meminfo_available();
    const uint64_t in_groups = cgroup_spare_bytes("/proc/self/cgroup", "/sys/fs/cgroup/memory", "/sys/fs/cgroup");
    return in_system < in_groups ? in_system : in_groups;
}

#elif defined(_WIN32)

uint64_t spare_memory_bytes() {
    MEMORYSTATUSEX status;
    // The call fails unless the size is set beforehand.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : UINT64_MAX;
}

#else

uint64_t spare_memory_bytes() {
#if defined(_SC_AVPHYS_PAGES)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which the casts would turn into a huge count.
    if (pages > 0 && page > 0)
        return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
#endif
    return UINT64_MAX;
}

#endif

bool fits_in_spare_memory(uint64_t bytes, uint64_t released) {
    const uint64_t spare = spare_memory_bytes();
    // An unknown figure refuses nothing.
    if (spare == UINT64_MAX)
        return true;
    // The sum stops at UINT64_MAX instead of wrapping to a small room.
    const uint64_t room = released > UINT64_MAX - spare ? UINT64_MAX : spare + released;
    // With 800 bytes of room, up to 700 fit; dividing first avoids an overflow.
    return bytes <= room - room / 8;
}
