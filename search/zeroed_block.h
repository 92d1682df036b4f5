#pragma once

#include <cstddef>

// Memory straight from the system, which hands it out zeroed: a large table then costs
// nothing until its pages are first touched, and clearing it need not bring into memory the
// pages that are not there.
struct ZeroedBlock {
    // What the system gave, and gives back: the whole block, padding for the alignment included.
    void* base = nullptr;
    size_t size = 0;
};

// Takes a block holding `bytes` zero bytes from a multiple of `alignment` (a power of two)
// and gives that start. Null when the system has none; `block` is then left as it was.
void* zeroed_block_take(ZeroedBlock& block, size_t bytes, size_t alignment);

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
