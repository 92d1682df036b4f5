#include "uci/setoption.h"

#include <cstdint>
#include <string>

#include "search/transposition.h"
#include "uci/options.h"

namespace {

// Whole numbers of any size read as the nearest one in the range; anything else reads nothing.
bool read_clamped(std::istream& in, int low, int high, int& value) {
    std::string word;
    if (!(in >> word))
        return false;
    size_t i = 0;
    bool negative = false;
    if (word[i] == '+' || word[i] == '-')
        negative = word[i++] == '-';
    if (i == word.size() || word[i] < '0' || word[i] > '9')
        return false;
    int64_t n = 0;
    // Digits after the first non-digit are ignored, as a stream would; the size saturates.
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        if (n <= high)
            n = n * 10 + (word[i] - '0');
    if (negative)
        n = -n;
    value = n < low ? low : n > high ? high : static_cast<int>(n);
    return true;
}

} // namespace

void run_setoption(std::istream& in) {
    std::string word;
    if (!(in >> word) || word != "name")
        return;
    std::string name;
    while (in >> word && word != "value")
        name += word;

    if (name == "Hash") {
        read_clamped(in, HASH_MIN, largest_hash_megabytes(), option_hash);
    } else if (name == "ClearHash") {
        tt_clear();
    } else if (name == "Contempt") {
        read_clamped(in, CONTEMPT_MIN, CONTEMPT_MAX, option_contempt);
    } else if (name == "UCI_LimitStrength") {
        if (in >> word) {
            if (word == "true")
                option_limit_strength = true;
            else if (word == "false")
                option_limit_strength = false;
        }
    } else if (name == "UCI_Elo") {
        read_clamped(in, ELO_MIN, ELO_MAX, option_elo);
    }
}
