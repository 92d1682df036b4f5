/*
 * Move generation is checked in two ways: by calling perft directly on small positions, and by
 * running the program's perft mode and parsing all it prints. The parser walks the output in step
 * with perft_cases, turning each FEN and its tab-separated move counts into a PrintedRow. Rows are
 * then compared two by two, using mirrored_fen and mirrored_move to turn one side's position and
 * moves into the other's, so a rule that treats the colours differently shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "uci/perft.h"

namespace {

TEST(Perft, ShallowDepthsCountMoves) {
    Position pos;
    pos.load_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(perft(pos, 1), 20u);
    // Depths below 1 count as depth 1, so 0 and -3 also give the 20 first moves.
    EXPECT_EQ(perft(pos, 0), 20u);
    EXPECT_EQ(perft(pos, -3), 20u);
    EXPECT_EQ(perft(pos, 3), 8902u);
    // Black is checkmated: the queen on g7 is guarded by its king. With no root move the count is
    // 0 at any depth.
    pos.load_fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(perft(pos, 1), 0u);
    EXPECT_EQ(perft(pos, 3), 0u);
}

// Returns no lines if the command cannot be started; the caller checks for that. A last line
// without a newline is kept too.
std::vector<std::string> run_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    std::string line;
    // An int, so that EOF stays distinct from a byte of value 255.
    int c;
    while ((c = fgetc(p)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    pclose(p);
    return lines;
}

// Digits and '-' come back unchanged, so the counts of empty squares in a FEN survive. The cast is
// needed because the ctype functions are undefined for negative values other than EOF.
char other_case(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
}

// A FEN seen from the other side: the board turned upside down with the colours swapped, the
// other side to move, and the castling rights and en-passant square mirrored with it.
std::string mirrored_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling, en_passant, numbers;
    in >> board >> side >> castling >> en_passant;
    // Takes the rest of the line with its leading space, which is why no space is added before it
    // at the end.
    std::getline(in, numbers);

    std::vector<std::string> ranks;
    std::istringstream board_in(board);
    for (std::string rank; std::getline(board_in, rank, '/');)
        ranks.push_back(rank);
    std::string flipped;
    // Only the ranks are reversed, the files stay: "4k3/8/8/8/8/8/8/4K2R w K - 0 1" becomes
    // "4k2r/8/8/8/8/8/8/4K3 b k - 0 1".
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        if (!flipped.empty())
            flipped += '/';
        for (const char c : *r)
            flipped += other_case(c);
    }

    std::string rights;
    // Going through "KQkq" keeps the usual order of the letters: "Kq" becomes "Qk", not "kQ".
    for (const char c : std::string("KQkq"))
        if (castling.find(other_case(c)) != std::string::npos)
            rights += c;
    if (rights.empty())
        rights = "-";
    // Rank 6 becomes rank 3 and the reverse, so d6 turns into d3.
    if (en_passant != "-")
        en_passant[1] = static_cast<char>('1' + '8' - en_passant[1]);
    return flipped + (side == "w" ? " b " : " w ") + rights + " " + en_passant + numbers;
}

// e2e4 becomes e7e5; a promotion keeps its letter.
std::string mirrored_move(std::string move) {
    move[1] = static_cast<char>('1' + '8' - move[1]);
    move[3] = static_cast<char>('1' + '8' - move[3]);
    return move;
}

struct PrintedRow {
    std::string fen;
    std::vector<std::pair<std::string, uint64_t>> counts;  // in the order printed
};

// The whole output of the perft mode: every row's FEN, its root moves in generation order with
// their counts, then the speed line. The rows come in colour-mirrored pairs, so each row's counts
// must be its twin's, move by mirrored move.
TEST(PerftMode, PrintsEveryRowAndTheSpeed) {
    // stderr is joined in, so a stray message there breaks the line-by-line match as well.
    const std::vector<std::string> lines = run_lines(std::string(VOMTARN_BINARY) + " perft 2>&1");
    ASSERT_FALSE(lines.empty());

    std::vector<PrintedRow> rows;
    size_t at = 0;
    // The table ends at an entry with a null FEN. The index "at" moves through the output
    // alongside it.
    for (const PerftCase* row = perft_cases; row->fen; ++row) {
        ASSERT_LT(at, lines.size());
        ASSERT_EQ(lines[at], row->fen);
        PrintedRow printed{lines[at++], {}};
        // Only move lines hold a tab, so the next FEN or the speed line ends the row.
        while (at < lines.size() && lines[at].find('\t') != std::string::npos) {
            const std::string& line = lines[at++];
            const size_t tab = line.find('\t');
            printed.counts.emplace_back(line.substr(0, tab), std::stoull(line.substr(tab + 1)));
        }
        uint64_t total = 0;
        for (const auto& count : printed.counts)
            total += count.second;
        EXPECT_EQ(total, row->expected) << row->fen;
        rows.push_back(printed);
    }
    // Exactly one line, the speed, may be left over.
    ASSERT_EQ(at + 1, lines.size());
    const std::string& speed = lines.back();
    EXPECT_EQ(speed.rfind("speed: ", 0), 0u) << speed;
    EXPECT_EQ(speed.substr(speed.size() - 9), " leaf/sec") << speed;
    EXPECT_GT(std::stoll(speed.substr(7)), 0);

    ASSERT_EQ(rows.size() % 2, 0u);
    for (size_t i = 0; i < rows.size(); i += 2) {
        const PrintedRow& row = rows[i];
        const PrintedRow& twin = rows[i + 1];
        ASSERT_EQ(mirrored_fen(row.fen), twin.fen);
        // Mirroring back must give the first text again, which also catches castling letters in an
        // unusual order.
        ASSERT_EQ(mirrored_fen(twin.fen), row.fen);
        EXPECT_EQ(perft_cases[i].depth, perft_cases[i + 1].depth) << row.fen;
        std::map<std::string, uint64_t> twin_counts(twin.counts.begin(), twin.counts.end());
        // The map drops repeated keys, so a smaller size means a duplicate move.
        ASSERT_EQ(twin_counts.size(), twin.counts.size()) << twin.fen << ": a move printed twice";
        ASSERT_EQ(row.counts.size(), twin.counts.size()) << row.fen;
        for (const auto& count : row.counts) {
            // Looked up by text, as the twin may generate its moves in another order.
            const auto found = twin_counts.find(mirrored_move(count.first));
            ASSERT_NE(found, twin_counts.end()) << row.fen << " " << count.first;
            EXPECT_EQ(found->second, count.second) << row.fen << " " << count.first;
        }
    }

    // Row 4's root moves, in the order of generation.
    const char* const row4[] = {"e1g1", "h1f1", "h1g1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6",
                                "h1h7", "h1h8", "e1d1", "e1f1", "e1d2", "e1e2", "e1f2"};
    ASSERT_EQ(rows[4].fen, "5k2/8/8/8/8/8/8/4K2R w K - 0 1");
    // One castling move, nine rook moves and five king steps.
    ASSERT_EQ(rows[4].counts.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(rows[4].counts[i].first, row4[i]);
}

}  // namespace
