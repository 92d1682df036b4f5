/*
 * Holds a long, seeded dialogue with the engine process and checks the moves it answers. LineMaker
 * writes the lines, using this process's own position reader and move generator for its move
 * lists. The test sends them in batches, records each go with ReplyChecker beforehand, and hands
 * over the output in the order it came. ReplyChecker pairs each bestmove with the oldest go still
 * waiting and looks the move up in the position last shown by an eval.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "uci/bench.h"
#include "uci/perft.h"
#include "uci_support.h"

namespace {

// Thousands of random and malformed lines, sent as a GUI gone mad would send them. Whatever
// comes in, the program must not crash or hang, must keep answering "isready", and every move
// it plays must be legal in the position it holds (each "go" is preceded by an "eval" that
// shows that position). With the sanitizer build, any undefined behaviour fails the run too.

constexpr int BATCHES = 400;
// 400 batches of 20 make 8000 lines, before the eval and stop added around each go.
constexpr int LINES_PER_BATCH = 20;

// One generator drives all choices, so the seed and the order of the pick calls fix the whole run.
// An added or removed call changes the lines that follow it.
class LineMaker {
public:
    explicit LineMaker(uint64_t seed) : rng_(seed) {
        // The bench list ends with a null pointer, while a null fen in a perft case is only
        // skipped.
        for (int i = 0; bench_fens[i]; ++i)
            fens_.push_back(bench_fens[i]);
        for (const PerftCase& c : perft_cases)
            if (c.fen)
                fens_.push_back(c.fen);
        // Positions for the edges of the rules: mate, stalemate, a king whose only move is a
        // capture, promotions, en passant, castling with the half-move clock one short of 100, and
        // a board without kings.
        fens_.insert(fens_.end(), {
            "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
            "k7/8/8/8/8/8/1r6/K7 w - - 0 1",
            "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
            "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
            "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 99 80",
            "8/8/8/8/8/8/8/8 w - - 0 1",
            "",
        });
    }

    std::string line() {
        switch (pick(10)) {
        case 0: return random_bytes();
        case 1: return random_words();
        case 2: return cut(structured());
        default: return structured();
        }
    }

private:
    std::mt19937_64 rng_;
    std::vector<std::string> fens_;

    // Gives 0 to n - 1. n must be positive, as a zero would divide by zero.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

    // The list must not be empty. The result refers into it, so a caller that passes a temporary
    // list has to copy the string within the same expression.
    template <typename T>
    const T& one_of(const std::vector<T>& items) { return items[pick(static_cast<int>(items.size()))]; }

    std::string number() {
        // Includes values on both sides of the 32-bit signed and 64-bit unsigned limits, such as
        // 2147483647 and 2147483648, along with words that are not plain numbers.
        static const std::vector<std::string> numbers = {
            "0", "1", "-1", "2", "3", "7", "10", "50", "100", "256", "1000", "-300", "2147483647",
            "2147483648", "-2147483648", "-2147483649", "4294967296", "18446744073709551615",
            "18446744073709551616", "99999999999999999999999", "-99999999999999999999", "1e3", "0x10",
            "+5", "--3", "abc", "", "3.5", "007",
        };
        return one_of(numbers);
    }

    // Small depths keep the suite fast: deeper searches end by the "stop" that follows.
    std::string go() {
        static const std::vector<std::string> words = {
            "wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes",
        };
        std::string text = "go";
        const int n = pick(5);
        for (int i = 0; i < n; ++i) {
            const int k = pick(12);
            // k also serves as the index into words, so this bound must match the list's eight
            // entries.
            if (k < 8) {
                text += " " + words[k] + " ";
                // Half of the depths are drawn from -1 to 3, and the rest take whatever number()
                // gives.
                text += (words[k] == "depth" && pick(2)) ? std::to_string(pick(5) - 1) : number();
            } else if (k == 8) {
                text += " infinite";
            } else if (k == 9) {
                text += " ponder";
            } else if (k == 10) {
                text += " searchmoves e2e4 a7a8q h1h1";
            } else {
                text += " mate " + number();
            }
        }
        return text;
    }

    std::string mutated(std::string fen) {
        const int edits = pick(4);
        // Up to three edits. The loop stops at an empty text because pick cannot take a length of
        // 0.
        for (int i = 0; i < edits && !fen.empty(); ++i) {
            const size_t at = static_cast<size_t>(pick(static_cast<int>(fen.size())));
            switch (pick(3)) {
            // The argument of pick is the length of the character set, 27 here and 23 for the
            // insertion below, and must change with it.
            case 0: fen[at] = "KQRBNPkqrbnp12345678/ -wbx9"[pick(27)]; break;
            case 1: fen.erase(at, 1); break;
            default: fen.insert(at, 1, "KQRBNPkqrbnp12345678/ -"[pick(23)]); break;
            }
        }
        return fen;
    }

    // Legal moves from the position, then now and then a broken one.
    std::string moves_from(const std::string& fen) {
        auto pos = position_of(fen);
        std::string text;
        // One list in three may run to 149 moves, the others to 11 at most.
        const int n = pick(3) == 0 ? pick(150) : pick(12);
        for (int i = 0; i < n; ++i) {
            const std::vector<std::string> legal = legal_move_texts(*pos);
            if (legal.empty())
                break;
            Move moves[MOVE_LIST_CAPACITY];
            generate_legal_moves(*pos, moves);
            // The same index picks the text and the move, so legal_move_texts and
            // generate_legal_moves must list the moves in the same order. Otherwise the position
            // here would part from the text being sent.
            const int k = pick(static_cast<int>(legal.size()));
            text += " " + legal[k];
            pos->make_move(moves[k]);
        }
        if (pick(3) == 0) {
            static const std::vector<std::string> bad = {
                "e2e5", "e1g1", "e7e8q", "a1a1", "0000", "e2", "e2e4e", "E2E4", "z9z9", "e2e4\x01", "moves",
            };
            text += " " + one_of(bad);
            // Well-formed moves after the broken one try how the rest of the list is handled.
            if (pick(2))
                text += " e2e4 d7d5";
        }
        return text;
    }

    std::string position() {
        const int k = pick(6);
        if (k == 0)
            return "position startpos moves" + moves_from(START_FEN);
        if (k == 1)
            return "position startpos" + std::string(pick(2) ? " e2e4" : "");
        const std::string& fen = one_of(fens_);
        // The edited FEN may not describe a usable position, so a fixed move is sent instead of
        // one worked out from it.
        if (k == 2)
            return "position fen " + mutated(fen) + " moves e2e4";
        if (k == 3)
            return "position " + one_of(std::vector<std::string>{"", "fen", "banana", "moves e2e4", "fen moves"});
        // The tolerant reader's position, from this process, gives the legal moves.
        return "position fen " + fen + (pick(4) ? " moves" + moves_from(fen) : "");
    }

    // The table is never made large: the fuzzing is about the words, not the memory.
    std::string setoption() {
        static const std::vector<std::string> names = {"Contempt", "UCI_Elo", "UCI_LimitStrength", "Hash",
                                                       "Clear Hash", "ClearHash", "Bogus", "hash", ""};
        const std::string& name = one_of(names);
        std::string value = number();
        if (name == "UCI_LimitStrength")
            value = one_of(std::vector<std::string>{"true", "false", "TRUE", "1", ""});
        // number() can give values in the billions, so this option draws from a short list of its
        // own.
        if (name == "Hash")
            value = one_of(std::vector<std::string>{"1", "2", "0", "-5", "abc", "", "4"});
        switch (pick(5)) {
        case 0: return "setoption name " + name;
        case 1: return "setoption " + name + " value " + value;
        default: return "setoption name " + name + " value " + value;
        }
    }

    std::string structured() {
        switch (pick(9)) {
        case 0:
        case 1: return position();
        case 2:
        case 3: return go();
        case 4: return setoption();
        case 5: return one_of(std::vector<std::string>{"uci", "ucinewgame", "isready", "eval", "stop", "debug on",
                                                       "ponderhit", "register later"});
        // Blanks and tabs before, between and after the words. Two of these are still go commands
        // and must be counted as such.
        case 6: return one_of(std::vector<std::string>{" isready", "isready ", "stop ", "\tuci", "eval extra words",
                                                       "  go depth 1", "go\tdepth\t2", "position\tstartpos"});
        case 7: return std::string(pick(2) ? "" : "   ");
        default: return random_words();
        }
    }

    std::string random_words() {
        static const std::vector<std::string> vocabulary = {
            "uci", "isready", "ucinewgame", "position", "startpos", "fen", "moves", "go", "setoption", "name",
            "value", "eval", "stop", "infinite", "depth", "nodes", "wtime", "btime", "movetime", "e2e4", "e7e5",
            "e1g1", "a7a8q", "w", "b", "KQkq", "-", "8/8/8/8/8/8/8/8", "Contempt", "UCI_Elo", "Clear", "\r", "",
        };
        std::string text;
        const int n = 1 + pick(10);
        // An empty vocabulary word leaves two blanks in a row. The line may begin with "go", so
        // the test looks at the first word of every line, whichever function made it.
        for (int i = 0; i < n; ++i)
            text += (i ? " " : "") + (pick(4) ? one_of(vocabulary) : number());
        return text;
    }

    std::string random_bytes() {
        std::string text;
        // One line in five is 2000 to 21999 bytes long, the others at most 79.
        const int n = pick(5) == 0 ? 2000 + pick(20000) : pick(80);
        for (int i = 0; i < n; ++i) {
            char c = static_cast<char>(pick(256));
            // A line feed would split the line in two, and a go in the second half would be
            // answered without having been recorded.
            if (c == '\n')
                c = ' ';
            text += c;
        }
        return text;
    }

    std::string cut(const std::string& text) {
        // The length runs from 0 to the whole text. The added 1 also keeps the argument of pick
        // positive when the text is empty.
        return text.substr(0, static_cast<size_t>(pick(static_cast<int>(text.size()) + 1)));
    }
};

// Skips leading blanks and tabs, so "  go depth 1" gives "go". An empty or blank line gives an
// empty word.
std::string first_word(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word;
}

// Reads the engine's output as it comes and checks every move it plays.
class ReplyChecker {
public:
    // Must be called in the order the lines are sent, since answers are matched to searches from
    // the front of the queue.
    void expect_search(const std::string& go_line) { searches_.push_back(go_line); }

    void take(const std::string& line) {
        if (starts_with(line, "eval = ")) {
            // The line just before "eval = " is taken as the FEN of the position, and it holds for
            // the bestmoves up to the next eval.
            fen_ = previous_;
        } else if (starts_with(line, "bestmove ")) {
            // A failed assertion leaves only this function, so the test asks HasFatalFailure after
            // each batch. It also keeps front() from being called on an empty queue.
            ASSERT_FALSE(searches_.empty()) << "a bestmove without its go: " << line;
            const std::string go = searches_.front();
            searches_.pop_front();
            ++bestmoves_;
            // "bestmove " has nine characters, and all that follows must equal the text of a legal
            // move.
            check_move(line.substr(9), go);
        }
        // Stored last, because the eval branch above needs the line before this one.
        previous_ = line;
    }

    size_t searches_waiting() const { return searches_.size(); }
    int bestmoves() const { return bestmoves_; }

private:
    std::deque<std::string> searches_;
    std::string fen_;
    std::string previous_;
    int bestmoves_ = 0;

    void check_move(const std::string& move, const std::string& go) {
        const std::vector<std::string> legal = legal_move_texts(*position_of(fen_));
        for (const std::string& m : legal)
            if (m == move)
                return;
        // No move to give: none is legal, or the go line asked for a negative depth.
        const bool nothing_asked = go.find("depth -") != std::string::npos;
        EXPECT_TRUE(move == "a1a1" && (legal.empty() || nothing_asked))
            << "bestmove " << move << " after \"" << go << "\" in " << fen_;
    }
};

TEST(Fuzz, MalformedLinesNeverBreakTheDialogue) {
    // The fixed seed gives the same choices on every run, so a failure can be repeated.
    LineMaker maker(20240611);
    ReplyChecker checker;
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    int sent = 0;

    for (int batch = 0; batch < BATCHES; ++batch) {
        std::string input;
        for (int i = 0; i < LINES_PER_BATCH; ++i) {
            std::string line = maker.line();
            const std::string word = first_word(line);
            // "quit" would end the run early; it is tried at the end.
            if (word == "quit")
                continue;
            if (word == "go") {
                checker.expect_search(line);
                // The eval makes the engine show the position the search starts from, and the stop
                // ends a search that has no limit of its own.
                input += "eval\n" + line + "\nstop\n";
                sent += 3;
            } else {
                // About one line in seven ends in a carriage return and a line feed. In batch 0
                // these are the lines with i at 0, 7 and 14.
                input += line + ((batch + i) % 7 == 0 ? "\r\n" : "\n");
                ++sent;
            }
        }
        engine.send_raw(input);
        std::vector<std::string> lines;
        // An isready inside the batch can be answered first, and sync returns at that readyok. The
        // replies behind it stay queued for the next sync or the final read_to_end, still in
        // order.
        const bool ready = engine.sync(&lines);
        // Checked before the assertion on ready, so a wrong move is reported even when the engine
        // hangs later in the batch.
        for (const std::string& l : lines)
            checker.take(l);
        ASSERT_TRUE(ready) << "no readyok after batch " << batch << ":\n" << input;
        if (HasFatalFailure())
            return;
    }

    engine.send("stop");
    engine.send("quit");
    // Also collects replies that an early readyok left unread, so the count of waiting searches is
    // final only after this loop.
    for (const std::string& l : engine.read_to_end())
        checker.take(l);
    EXPECT_EQ(engine.wait_exit(), 0);
    // Every "go" got its move, the ones still waiting at "quit" included.
    EXPECT_EQ(checker.searches_waiting(), 0u);
    // Keeps the test from passing when the line maker has come to produce hardly any searches.
    EXPECT_GT(checker.bestmoves(), 100);

    EXPECT_GT(sent, 3000);
}

} // namespace
