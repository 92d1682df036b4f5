/*
 * Holds the option values, starting at their defaults, and caps the hash size by address space.
 */
#include "uci/options.h"

#include <cstddef>
#include <cstdint>

int option_hash = 16;
int option_contempt = 25;
bool option_limit_strength = false;
int option_elo = 1400;

int largest_hash_megabytes() {
    // With a 32-bit ptrdiff_t this gives 2047.
    const uint64_t addressable = static_cast<uint64_t>(PTRDIFF_MAX) >> 20;
    return addressable < HASH_MAX ? static_cast<int>(addressable) : HASH_MAX;
}
