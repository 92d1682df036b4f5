#pragma once

// UCI option values; the search reads Contempt.
extern int option_hash;
extern int option_contempt;
extern bool option_limit_strength;
extern int option_elo;
