#pragma once

// The built-in positions the bench searches, ended by a null pointer.
extern const char* const bench_fens[21];

// Searches every built-in position to depth 12 and prints the node total as a signature.
void bench();
