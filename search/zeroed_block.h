#pragma once

#include <cstddef>

// Memory straight from the system, which hands it out zeroed: clearing it need not read back
// the pages the system has swapped out.
struct ZeroedBlock {
    // What the system gave, and gives back: the whole block, padding for the alignment included.
    void* base = nullptr;
    size_t size = 0;
};

// Takes a block holding `bytes` zero bytes from a multiple of `alignment` (a power of two)
// and gives that start. Null when the system has none; `block` is then left as it was.
void* zeroed_block_take(ZeroedBlock& block, size_t bytes, size_t alignment);

// Brings the `bytes` from `start` of a block just taken into memory, so that no search meets
// their first faults. Pages the system has no memory for stay for first use to bring in.
void zeroed_block_bring_in(void* start, size_t bytes);

// The way of systems that cannot be asked to do it: a write of zero to every page. Only for
// memory that is zero already. Apart so that a test can use it where the system can be asked.
void zeroed_pages_touch(void* start, size_t bytes);

// Makes every byte of the block zero again. The block may move, so the result is the new start
// of the `bytes` at `alignment` it was taken with.
void* zeroed_block_clear(ZeroedBlock& block, size_t bytes, size_t alignment);

#if defined(__linux__)
// The clear's step on Linux, given what mincore said of each page of the `size` bytes from
// `base` (page aligned, from mmap): bit 0 set for a page in memory. Apart so that a test can say
// a page is swapped out.
void zeroed_pages_clear(void* base, size_t size, size_t page, const unsigned char* resident);
#endif

// Gives the block back; an empty one is fine.
void zeroed_block_release(ZeroedBlock& block);
