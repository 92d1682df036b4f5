/*
 * Runs a UCI conversation: each line becomes a word stream, its first word picks the branch, and
 * the branch reads the rest of the stream. One Dialogue lives as long as the loop, so the position
 * set by one command is what a later "go" or "eval" works on. Lines set aside while a finished
 * infinite search holds its result go into the same Dialogue, and the loop takes them before it
 * reads new input. Option values are globals, read when a command needs them, and a changed Hash
 * reaches the table at "isready".
 */
#include "uci/uci.h"

#include <cstdint>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>

#include "board/move_text.h"
#include "eval/evaluate.h"
#include "search/command_words.h"
#include "search/input.h"
#include "search/iterate.h"
#include "search/poll.h"
#include "search/transposition.h"
#include "uci/fen_check.h"
#include "uci/game_history.h"
#include "uci/go_command.h"
#include "uci/move_reader.h"
#include "uci/options.h"
#include "uci/setoption.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// 2^25 bytes, which is 32 MB; the table is first sized with this, not with option_hash.
constexpr uint64_t START_HASH_BYTES = uint64_t{1} << 25;

struct Dialogue {
    Position pos;
    // Lines read while a result waited for "stop", to be run next, in order.
    std::deque<std::string> pending;
};

// The product is formed in 64 bits so that a large table does not wrap, then rounded down to whole
// megabytes.
int table_megabytes() {
    return static_cast<int>((uint64_t{transposition_table.cluster_total} * sizeof(TranspositionCluster)) >> 20);
}

void size_table(uint64_t bytes) {
    if (!tt_resize(bytes))
        std::cout << "info string no memory for a table of " << (bytes >> 20) << " MB, keeping "
                  << table_megabytes() << " MB" << std::endl;
}

// The defaults printed are the current option values, so a second "uci" shows what has been set
// since. The check option prints as true or false only because uci_loop puts std::cout in
// boolalpha mode.
void print_uci_reply() {
    std::cout << "id name Vomtarn 4.2.1 ZQ\n"
              << "id author Oranwick\n"
              << "option name Hash type spin default " << option_hash << " min 1 max 8192\n"
              << "option name Clear Hash type button\n"
              << "option name Contempt type spin default " << option_contempt << " min 0 max 100\n"
              << "option name UCI_LimitStrength type check default " << option_limit_strength << '\n'
              << "option name UCI_Elo type spin default " << option_elo << " min " << 1400 << " max " << 2600
              << '\n'
              << "uciok" << std::endl;
}

// A word from the input as an "info string" can show it: short, and only printable characters.
std::string shown_word(const std::string& word) {
    constexpr size_t LONGEST = 16;
    std::string shown;
    // A 20-character word comes out as its first 16 characters and "...". Bytes above 126 become
    // '?' whether char is signed or not: they are either negative or too large.
    for (size_t i = 0; i < word.size() && i < LONGEST; ++i)
        shown += (word[i] > ' ' && word[i] < 127) ? word[i] : '?';
    if (word.size() > LONGEST)
        shown += "...";
    return shown;
}

void run_position(Position& pos, std::istream& in) {
    std::string word;
    if (!(in >> word))
        return;
    std::string fen;
    if (word == "startpos") {
        // Takes the word after "startpos", normally "moves", so that the loop below begins at the
        // first move.
        fen = START_FEN;
        in >> word;
    } else if (word == "fen") {
        // Stops at "moves" or at the end of the line; in the second case the stream has failed,
        // and the move loop below does not run.
        while (in >> word && word != "moves")
            fen += word + ' ';
    } else {
        return;
    }

    const std::string fault = load_checked_fen(pos, fen);
    if (!fault.empty()) {
        std::cout << "info string invalid FEN, position unchanged: " << fault << std::endl;
        return;
    }
    while (in >> word) {
        const Move m = read_move(pos, word);
        if (m == NO_MOVE) {
            std::cout << "info string illegal move " << shown_word(word) << ", it and the moves after it are ignored"
                      << std::endl;
            // Moves already played stay on the board, so the position is the one just before the
            // illegal move.
            return;
        }
        play_game_move(pos, m);
    }
}

// After a search that ended by itself, a "go infinite" holds its result until "stop" or "quit"
// (or the end of input); meanwhile lines are taken as while the search runs.
void hold_until_stop(Dialogue& d) {
    std::string line;
    while (read_input_line(line)) {
        switch (line_during_search(line)) {
        case SEARCH_LINE_STOP:
            return;
        case SEARCH_LINE_ISREADY:
            std::cout << "readyok" << std::endl;
            break;
        case SEARCH_LINE_QUIT:
            // Queued, not acted on here, so that run_go still prints its "bestmove" and lines kept
            // earlier run before the quit.
            d.pending.push_back(line);
            return;
        case SEARCH_LINE_KEEP:
            d.pending.push_back(line);
            break;
        case SEARCH_LINE_DROP:
            break;
        }
    }
}

void run_go(Dialogue& d, std::istream& in) {
    const GoCommand go = read_go_command(in, d.pos.turn, option_limit_strength, option_elo);
    // Cleared before the search starts, or a "stop" from an earlier search would make this one
    // skip the hold.
    stop_line_read = false;
    const Move m = iterative_deepening(d.pos, go.params);
    if (go.infinite && !stop_line_read)
        hold_until_stop(d);
    std::cout << "bestmove " << move_to_string(m) << std::endl;
}

void run_eval(Position& pos) {
    const int e = evaluate(&pos);
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            // Squares count from a1 = 0 along the ranks, so e4 is 4 + 8 * 3 = 28; rank 7 goes
            // first to put White at the bottom.
            const Square s = file + 8 * rank;
            char c = '.';
            if (pos.kind_on_square[s] != EMPTY)
                c = piece_letters[(pos.side_squares[WHITE] & square_bit(s)) ? WHITE : BLACK][pos.kind_on_square[s]];
            else if (s == pos.state->en_passant_square)
                c = '*';
            std::cout << ' ' << c;
        }
        std::cout << std::endl;
    }
    std::cout << pos.to_fen() << std::endl;
    std::cout << "eval = " << e << std::endl;
}

// A branch for each of LOOP_COMMANDS; the loop passes no other word.
void run_command(Dialogue& d, const std::string& command, std::istringstream& in) {
    if (command == "uci") {
        print_uci_reply();
    } else if (command == "ucinewgame") {
        tt_clear();
    } else if (command == "position") {
        run_position(d.pos, in);
    } else if (command == "go") {
        run_go(d, in);
    } else if (command == "isready") {
        // Widened before the shift because 8192 MB is 2^33 bytes, too many for an int. The resize
        // comes before "readyok", so the GUI hears the answer once the table work is over.
        size_table(uint64_t(option_hash) << 20);
        std::cout << "readyok" << std::endl;
    } else if (command == "setoption") {
        run_setoption(in);
    } else if (command == "eval") {
        run_eval(d.pos);
    }
}

bool next_line(Dialogue& d, std::string& line) {
    // New input is read only when the queue is empty, which keeps the lines in the order they
    // arrived.
    if (d.pending.empty())
        return read_input_line(line);
    line = d.pending.front();
    d.pending.pop_front();
    return true;
}

} // namespace

void uci_loop() {
    Dialogue d;
    // Gives "go" and "eval" a board even when no "position" came first.
    d.pos.load_fen(START_FEN);
    size_table(START_HASH_BYTES);
    std::cout << std::boolalpha;
    poll_input_mode = POLL_UCI_LINES;

    std::string command;
    std::string line;
    while (command != "quit") {
        // A bare "quit" leaves here, before the command filter sees it, as does the end of input.
        if (!next_line(d, line) || line == "quit")
            break;
        // Spares the parse of a line that does nothing, an empty one among them.
        if (!runs_as_command(line))
            continue;
        std::istringstream in(line);
        in >> std::boolalpha;
        in >> command;
        run_command(d, command, in);
    }
}
