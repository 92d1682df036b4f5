#include "uci/number_word.h"

#include <string>

namespace {

struct NumberWord {
    bool negative = false;
    // Stops growing at the largest count; every range is inside it.
    uint64_t magnitude = 0;
};

bool read_number_word(std::istream& in, NumberWord& n) {
    std::string word;
    if (!(in >> word))
        return false;
    size_t i = 0;
    if (word[i] == '+' || word[i] == '-')
        n.negative = word[i++] == '-';
    if (i == word.size() || word[i] < '0' || word[i] > '9')
        return false;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(word[i] - '0');
        n.magnitude = n.magnitude > (UINT64_MAX - digit) / 10 ? UINT64_MAX : n.magnitude * 10 + digit;
    }
    return true;
}

} // namespace

bool read_int_word(std::istream& in, int low, int high, int& value) {
    NumberWord n;
    if (!read_number_word(in, n))
        return false;
    // Cut to a size beyond every int first, so the sign can go on in 64 bits.
    constexpr uint64_t BEYOND_INT = uint64_t{1} << 32;
    const int64_t m = static_cast<int64_t>(n.magnitude < BEYOND_INT ? n.magnitude : BEYOND_INT);
    const int64_t v = n.negative ? -m : m;
    value = v < low ? low : v > high ? high : static_cast<int>(v);
    return true;
}

bool read_count_word(std::istream& in, uint64_t& value) {
    NumberWord n;
    if (!read_number_word(in, n))
        return false;
    value = n.negative ? 0 : n.magnitude;
    return true;
}
