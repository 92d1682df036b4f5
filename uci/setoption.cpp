/*
 * Parses one option command and changes the matching global, or clears the table at once; an
 * unknown name has no effect.
 */
#include "uci/setoption.h"

#include <string>

#include "search/transposition.h"
#include "uci/number_word.h"
#include "uci/options.h"

void run_setoption(std::istream& in) {
    std::string word;
    if (!(in >> word) || word != "name")
        return;
    std::string name;
    while (in >> word && word != "value")
        name += word;

    if (name == "Hash") {
        // Only the number is stored here; the table is resized when the UCI loop runs "isready".
        // On a 64-bit build 99999 is stored as 8192.
        read_int_word(in, HASH_MIN, largest_hash_megabytes(), option_hash);
    } else if (name == "ClearHash") {
        tt_clear();
    } else if (name == "Contempt") {
        read_int_word(in, CONTEMPT_MIN, CONTEMPT_MAX, option_contempt);
    } else if (name == "UCI_LimitStrength") {
        if (in >> word) {
            if (word == "true")
                option_limit_strength = true;
            else if (word == "false")
                option_limit_strength = false;
        }
    } else if (name == "UCI_Elo") {
        read_int_word(in, ELO_MIN, ELO_MAX, option_elo);
    }
}
