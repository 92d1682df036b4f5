#pragma once

#include <cstdint>

// UCI option values; the search reads Contempt.
extern int option_hash;
extern int option_contempt;
extern bool option_limit_strength;
extern int option_elo;

// The ranges the "uci" reply prints; values set by "setoption" are kept inside them.
constexpr int HASH_MIN = 1;
constexpr int HASH_MAX = 8192;
constexpr int CONTEMPT_MIN = 0;
constexpr int CONTEMPT_MAX = 100;
constexpr int ELO_MIN = 1400;
constexpr int ELO_MAX = 2600;

// The most megabytes of table this build can address (less than HASH_MAX on 32-bit builds).
int largest_hash_megabytes();
