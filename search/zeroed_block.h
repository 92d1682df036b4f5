#pragma once

#include <cstddef>

// Memory straight from the system, which hands it out zeroed: a large table then costs
// nothing until its pages are first touched, and clearing it need not write pages never used.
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

// Gives the block back; an empty one is fine.
void zeroed_block_release(ZeroedBlock& block);
