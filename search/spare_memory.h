#pragma once

#include <cstdint>

// Bytes of memory the system can still give this process without taking it from another: what
// is free or can be freed, within every memory limit set on the process. UINT64_MAX when the
// system does not tell.
uint64_t spare_memory_bytes();

// Whether `bytes` can be brought into memory once `released` bytes are given back, leaving an
// eighth of what is spare to the system and the other programs.
bool fits_in_spare_memory(uint64_t bytes, uint64_t released);

#if defined(__linux__)
#include <string>

// One line of /proc/self/cgroup, "id:controllers:path" (v2 names no controllers); false for a
// line of another shape.
bool read_cgroup_line(const std::string& line, std::string& controllers, std::string& path);

// Whether a v1 line's controllers (a comma-separated list) include the memory controller.
bool names_memory_controller(const std::string& controllers);

// The same for the control groups that hold the process, read from below `mount` (v1 memory
// controller or v2 unified); UINT64_MAX when none limits it. Apart so that a test can point it
// at a tree of its own.
uint64_t cgroup_spare_bytes(const char* self_cgroup_file, const char* v1_mount, const char* v2_mount);
#endif
