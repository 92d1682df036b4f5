#include "search/zeroed_block.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include "search/windows_api.h"
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define VOMTARN_ANONYMOUS_MAP 1
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
// From Linux 5.14; older headers lack the name, older kernels refuse it with EINVAL.
#define MADV_POPULATE_WRITE 23
#endif

namespace {

void* system_take(size_t size) {
#if defined(_WIN32)
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#elif defined(VOMTARN_ANONYMOUS_MAP)
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#else
    return std::calloc(1, size);
#endif
}

void system_release(void* base, size_t size) {
#if defined(_WIN32)
    (void)size;
    VirtualFree(base, 0, MEM_RELEASE);
#elif defined(VOMTARN_ANONYMOUS_MAP)
    munmap(base, size);
#else
    (void)size;
    std::free(base);
#endif
}

void* aligned_start(void* base, size_t alignment) {
    const uintptr_t mask = static_cast<uintptr_t>(alignment - 1);
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(base) + mask) & ~mask);
}

#if defined(__linux__)
// False when residency cannot be asked.
bool clear_by_what_is_in_memory(ZeroedBlock& block) {
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0)
        return false;
    const size_t page = static_cast<size_t>(page_size);
    const size_t pages = block.size / page + (block.size % page != 0);
    unsigned char* resident = static_cast<unsigned char*>(std::malloc(pages));
    if (!resident)
        return false;
    const bool known = mincore(block.base, block.size, resident) == 0;
    if (known)
        zeroed_pages_clear(block.base, block.size, page, resident);
    std::free(resident);
    return known;
}
#endif

// The smallest page of the systems built for: a write at this stride reaches every page.
constexpr size_t SMALLEST_PAGE = 4096;

} // namespace

void zeroed_pages_touch(void* start, size_t bytes) {
    volatile char* const p = static_cast<volatile char*>(start);
    for (size_t at = 0; at < bytes; at += SMALLEST_PAGE)
        p[at] = 0;
    // The start need not be a page's: the stride can step over the last page.
    if (bytes != 0)
        p[bytes - 1] = 0;
}

void zeroed_block_bring_in(void* start, size_t bytes) {
    if (bytes == 0)
        return;
#if defined(__linux__)
    // The kernel fills the range without a fault per page; when memory runs out, what it filled stays.
    const uintptr_t page_mask = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~page_mask;
    const size_t length = bytes + (reinterpret_cast<uintptr_t>(start) - from);
    int result;
    do
        result = madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE);
    while (result != 0 && errno == EINTR);
    if (result == 0 || errno != EINVAL)
        return;
#endif
    zeroed_pages_touch(start, bytes);
}

#if defined(__linux__)
void zeroed_pages_clear(void* base, size_t size, size_t page, const unsigned char* resident) {
    char* const start = static_cast<char*>(base);
    const size_t pages = size / page + (size % page != 0);
    for (size_t i = 0; i < pages;) {
        const bool in_memory = resident[i] & 1;
        const size_t first = i;
        while (i < pages && static_cast<bool>(resident[i] & 1) == in_memory)
            ++i;
        const size_t from = first * page;
        const size_t to = i * page < size ? i * page : size;
        // Pages in memory are written, not dropped, so that the next search does not fault them
        // back in. The others may be swapped out with old entries in them: a private anonymous
        // page dropped reads as zero, and is not read in to be dropped.
        if (in_memory || madvise(start + from, to - from, MADV_DONTNEED) != 0)
            std::memset(start + from, 0, to - from);
    }
}
#endif

void* zeroed_block_take(ZeroedBlock& block, size_t bytes, size_t alignment) {
    if (bytes > SIZE_MAX - (alignment - 1))
        return nullptr;
    const size_t size = bytes + (alignment - 1);
    void* base = system_take(size);
    if (!base)
        return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Tables are probed anywhere; large pages spare most of the address-translation misses.
    madvise(base, size, MADV_HUGEPAGE);
#endif
    block.base = base;
    block.size = size;
    return aligned_start(base, alignment);
}

void* zeroed_block_clear(ZeroedBlock& block, size_t bytes, size_t alignment) {
#if defined(_WIN32)
    // Decommitting would zero in place, but the commit back could fail and leave no table.
    ZeroedBlock fresh;
    if (void* start = zeroed_block_take(fresh, bytes, alignment)) {
        zeroed_block_release(block);
        block = fresh;
        zeroed_block_bring_in(start, bytes);
        return start;
    }
#elif defined(__linux__)
    (void)bytes;
    if (clear_by_what_is_in_memory(block))
        return aligned_start(block.base, alignment);
#else
    (void)bytes;
#endif
    std::memset(block.base, 0, block.size);
    return aligned_start(block.base, alignment);
}

void zeroed_block_release(ZeroedBlock& block) {
    if (block.base)
        system_release(block.base, block.size);
    block = ZeroedBlock();
}
