#pragma once

// A memory control group of the test's own, below the one the test runs in, so that the engine
// can be run with less memory than the machine has. Made only where the system lets this
// process make one (as root, with the memory controller mounted).

#include <cstdint>
#include <string>

#include <sys/types.h>

class MemoryGroup {
public:
    explicit MemoryGroup(uint64_t limit_bytes);
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    bool made() const { return !dir_.empty(); }
    // Moves the process into the group; false when the system refuses.
    bool add(pid_t pid) const;

private:
    std::string dir_;
};

// Resident memory of the process, from /proc; 0 when unreadable.
uint64_t resident_bytes(pid_t pid);
