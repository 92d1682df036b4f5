#pragma once

#include <cstdint>
#include <istream>

// Numbers in commands are read one word at a time: an optional sign, then digits, and whatever
// follows the digits in the word is ignored, as a stream would. A number past the field's range
// reads as the nearer end of it, and the words after it are still read. When the word does not
// start like a number, nothing is stored and the result is false.

bool read_int_word(std::istream& in, int low, int high, int& value);

// A count: below 0 reads as 0.
bool read_count_word(std::istream& in, uint64_t& value);
