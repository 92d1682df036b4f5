#pragma once

#include <istream>

// Runs the words after "setoption": "name", the option name (its words joined with nothing
// between them), "value" and the value. Numbers are kept to the printed ranges; a value that
// is missing or does not read leaves the option as it was.
void run_setoption(std::istream& in);
