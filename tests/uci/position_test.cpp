#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "uci/bench.h"
#include "uci/fen_check.h"
#include "uci/game_history.h"
#include "uci/move_reader.h"
#include "uci/perft.h"
#include "support/data_fens.h"
#include "uci_support.h"

namespace {

const std::string BASE_FEN = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

TEST(PositionCommand, InitialPositionBeforeAnyPositionCommand) {
    EngineProcess engine;
    EXPECT_EQ(engine_fen(engine), START_FEN);
    const std::string move = search_reply(engine, "go depth 2");
    EXPECT_TRUE(is_legal_text(START_FEN, move)) << move;
}

// Each command follows a "position fen" of BASE_FEN; the FEN the engine then holds.
TEST(PositionCommand, SetsThePositionAsTheWordsSay) {
    struct Case {
        std::string command;
        std::string fen;
    };
    const std::vector<Case> cases = {
        {"position startpos", START_FEN},
        {"position startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
        // The word after "startpos" is skipped whatever it is.
        {"position startpos e2e4", START_FEN},
        {"position fen 4k3/8/8/8/8/8/8/4K3 b - - 3 40", "4k3/8/8/8/8/8/8/4K3 b - - 3 40"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 3 40 moves e1d2", "4k3/8/8/8/8/8/3K4/8 b - - 4 40"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 3 40 moves", "4k3/8/8/8/8/8/8/4K3 w - - 3 40"},
        // Neither "startpos" nor "fen": nothing changes.
        {"position", BASE_FEN},
        {"position startfen", BASE_FEN},
        {"position moves e1e2", BASE_FEN},
        // Castling, promotion and en passant by their move text.
        {"position fen " + BASE_FEN + " moves e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"position fen " + BASE_FEN + " moves e1c1 e8g8", "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2"},
        // The rook on d1 covers d8: no castling through it.
        {"position fen " + BASE_FEN + " moves e1c1 e8c8", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
        {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8q", "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n", "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        engine.send("position fen " + BASE_FEN);
        engine.send(c.command);
        EXPECT_EQ(engine_fen(engine), c.fen) << c.command;
    }
}

// At the first move that is not the text of a legal move, it and the rest are ignored.
TEST(PositionCommand, StopsAtTheFirstMoveThatIsNotLegal) {
    const std::string after_e2e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    const std::vector<std::string> bad = {
        "e2e4", "e7e4", "e7e5x", "e7", "e7e", "E7E5", "e7e5q", "e8g8", "e8c8", "a1a1", "i9i9",
        "0000", "e7e5e7e5", "b8d7",
    };
    EngineProcess engine;
    for (const std::string& m : bad) {
        std::vector<std::string> lines;
        engine.send("position startpos moves e2e4 " + m + " d7d5");
        const std::string fen = engine_fen(engine, &lines);
        EXPECT_EQ(fen, after_e2e4) << m;
        EXPECT_EQ(lines.front(), "info string illegal move " + m + ", it and the moves after it are ignored");
    }
    // A word that is not text is shown as far as a GUI can take it.
    struct Shown {
        std::string word;
        std::string shown;
    };
    for (const Shown& w : {Shown{std::string("\x01\xff\x7f\x80", 4), "????"},
                           Shown{std::string(40, 'e'), std::string(16, 'e') + "..."}}) {
        std::vector<std::string> lines;
        engine.send("position startpos moves e2e4 " + w.word);
        EXPECT_EQ(engine_fen(engine, &lines), after_e2e4);
        EXPECT_EQ(lines.front(), "info string illegal move " + w.shown + ", it and the moves after it are ignored");
    }

    // Promotions need the right letter; a pawn that does not promote takes none.
    engine.send("position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8");
    EXPECT_EQ(engine_fen(engine), "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    engine.send("position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8k");
    EXPECT_EQ(engine_fen(engine), "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    engine.send("position fen 4k3/8/8/8/8/8/1P6/4K3 w - - 0 1 moves b2b3q");
    EXPECT_EQ(engine_fen(engine), "4k3/8/8/8/8/8/1P6/4K3 w - - 0 1");
}

TEST(PositionCommand, RefusesAFenThatCannotBePlayedFrom) {
    struct Case {
        std::string fen;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"", "white has 0 kings"},
        {"8/8/8/8/8/8/8/k7 w - - 0 1", "white has 0 kings"},
        {"k7/8/8/8/8/8/8/K6K w - - 0 1", "white has 2 kings"},
        {"k6k/8/8/8/8/8/8/K7 w - - 0 1", "black has 2 kings"},
        {"K7/8/8/8/8/8/8/8 w - - 0 1", "black has 0 kings"},
        {"rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "white has more than 16 pieces"},
        {"k7/8/8/QQQQQQQQ/QQQQQQQQ/8/8/7K w - - 0 1", "white has more than 16 pieces"},
        {"rnbqkbnr/pppppppp/p7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "black has more than 16 pieces"},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or eighth rank"},
        {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "a pawn stands on the first or eighth rank"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
        {"8/8/8/8/8/3k4/3K4/8 w - - 0 1", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "the halfmove clock is out of range"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999", "the move number is out of range"},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        engine.send("position startpos");
        std::vector<std::string> lines;
        engine.send("position fen " + c.fen + " moves e1e2");
        EXPECT_EQ(engine_fen(engine, &lines), START_FEN) << c.fen;
        EXPECT_EQ(lines.front(), "info string invalid FEN, position unchanged: " + c.why) << c.fen;
    }
}

// The engine's answer is a legal move of the position, or "a1a1" when it has none.
void expect_answer_fits(const std::string& fen, const std::string& move) {
    const std::vector<std::string> legal = legal_move_texts(*position_of(fen));
    if (legal.empty())
        EXPECT_EQ(move, "a1a1") << fen;
    else
        EXPECT_TRUE(std::find(legal.begin(), legal.end(), move) != legal.end()) << fen << " " << move;
}

// Boards no game can reach but which can be played from: any pieces up to 16 a side. Each is held
// as it reads, evaluated, and searched to a legal move (or to none where there is none), with
// every score inside the mate scores.
TEST(PositionCommand, TakesAnyMixOfPiecesUpToSixteenASide) {
    const std::vector<std::string> fens = {
        "4k3/8/8/8/8/QQQ5/PPPPPPP1/4K3 w - - 0 1",
        "4k3/pppppppp/p7/8/8/8/8/4K3 b - - 0 1",
        "KRRBBQQQ/PPPPPPPP/8/6p1/3b4/7k/8/8 w - - 0 1",
        // Fifteen queens with 226 moves; with black to move, black is stalemated.
        "1QQ1QQ2/7k/Q7/Q5Q1/3Q3K/1Q3Q2/Q6Q/2Q1QQ2 w - - 0 1",
        "1QQ1QQ2/7k/Q7/Q5Q1/3Q3K/1Q3Q2/Q6Q/2Q1QQ2 b - - 0 1",
        "qqqqqqqk/pppppppp/8/8/8/8/PPPPPPPP/QQQQQQQK w - - 0 1",
        "8/PPPPPPPP/PPPPPPP1/8/8/8/8/K6k w - - 0 1",
        "k6K/8/8/8/8/1ppppppp/pppppppp/8 b - - 0 1",
        "4k3/8/8/8/8/8/NNNNNNNN/NNNNNNNK w - - 0 1",
        "7k/8/8/8/B1B1B1B1/1B1B1B1B/B1B1B1B1/1B1B1B1K w - - 0 1",
        "rrrrrrrk/nnnnnnnn/8/8/8/8/BBBBBBBB/BBBBBBBK b - - 0 1",
        // Queens all round a king: left unbounded, the evaluation would pass the mate scores.
        "3q1qq1/2qq1Qq1/qq1Q1Qqq/qQQ3QQ/qQ2k3/qQQ3Q1/1q1Q1Q2/2qQ1Q1K b - - 0 1",
    };
    EngineProcess engine;
    for (const std::string& fen : fens) {
        std::vector<std::string> lines;
        engine.send("position fen " + fen);
        EXPECT_EQ(engine_fen(engine, &lines), fen);
        const int eval = evaluate(position_of(fen).get());
        EXPECT_EQ(lines.back(), "eval = " + std::to_string(eval)) << fen;
        EXPECT_LT(std::abs(eval), MATE_BOUND) << fen;
        const std::string move = search_reply(engine, "go depth 3", &lines);
        expect_answer_fits(fen, move);
        for (const std::string& info : lines_starting(lines, "info score cp "))
            EXPECT_LE(std::abs(std::stoi(info.substr(14))), MATE_SCORE) << fen << ": " << info;
    }
}

// Every position of the shared test files.
std::vector<std::string> data_file_fens() {
    std::vector<std::string> fens;
    for (const auto& entry : std::filesystem::directory_iterator(VOMTARN_DATA_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".fen" && extension != ".epd")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (const std::string fen = fen_of_data_line(line); !fen.empty())
                fens.push_back(fen);
    }
    return fens;
}

TEST(PositionCommand, EveryPositionOfTheTestDataLoadsAndSearches) {
    const std::vector<std::string> fens = data_file_fens();
    // The files hold some 4,860 positions: far fewer means they were not all read.
    ASSERT_GT(fens.size(), 4800u);
    EngineProcess engine;
    for (const std::string& fen : fens) {
        std::vector<std::string> lines;
        engine.send("position fen " + fen);
        const std::string move = search_reply(engine, "go depth 1", &lines);
        EXPECT_TRUE(lines_starting(lines, "info string").empty()) << fen << ": " << lines.front();
        expect_answer_fits(fen, move);
    }
}

TEST(PositionCommand, DropsCastlingRightsAndEnPassantSquaresThatDoNotFit) {
    struct Case {
        std::string given;
        std::string held;
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
        {"r3k3/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/R4K1R w q - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"rn2k2r/8/8/8/8/8/8/1R2K2R b KQkq - 0 1", "rn2k2r/8/8/8/8/8/8/1R2K2R b Kkq - 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1"},
        {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/3p4/8/3pP3/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d4 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1"},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        engine.send("position fen " + c.given);
        EXPECT_EQ(engine_fen(engine, &lines), c.held) << c.given;
        EXPECT_EQ(lines.size(), 10u) << "no info string for a dropped right: " << c.given;
    }
    // A dropped right is not castled with.
    engine.send("position fen 4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1 moves e1c1");
    EXPECT_EQ(engine_fen(engine), "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
}

// The bench's and the perft test's texts rely on the tolerant reader: the checks must let each of
// them through exactly as it reads.
TEST(PositionCommand, BuiltInTextsLoadAsTheyRead) {
    std::vector<std::string> texts;
    for (int i = 0; bench_fens[i]; ++i)
        texts.push_back(bench_fens[i]);
    for (const PerftCase& c : perft_cases)
        if (c.fen)
            texts.push_back(c.fen);
    EngineProcess engine;
    for (const std::string& text : texts) {
        engine.send("position fen " + text);
        EXPECT_EQ(engine_fen(engine), position_of(text)->to_fen()) << text;
    }
}

TEST(PositionCommand, PlaysGamesLongerThanTheRecordStack) {
    EngineProcess engine;
    engine.send("position startpos moves" + joined(long_game_moves()));
    EXPECT_EQ(engine_fen(engine), LONG_GAME_FEN);
    std::string move = search_reply(engine, "go depth 3");
    EXPECT_TRUE(is_legal_text(LONG_GAME_FEN, move)) << move;

    // Thousands of plies with no pawn move or capture.
    std::vector<std::string> shuffle;
    for (int i = 0; i < 1000; ++i)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"})
            shuffle.push_back(m);
    engine.send("position startpos moves" + joined(shuffle));
    EXPECT_EQ(engine_fen(engine), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4000 2001");
    move = search_reply(engine, "go depth 3");
    EXPECT_TRUE(is_legal_text(START_FEN, move)) << move;
    // The search gives the position back as it was.
    EXPECT_EQ(engine_fen(engine), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4000 2001");
}

// The repetition test reads the game's earlier records: after about as many plies as the stack
// holds, a position that came twice before the search's root, 24 and 48 plies back, is still
// drawn, wherever in those plies the records had to be moved down.
TEST(GameHistory, KeepsWhatTheRepetitionTestReads) {
    // White's knight tours four squares, black's six: both are home together only every 12
    // moves, so the position repeats every 24 plies and at no ply between.
    const std::vector<std::string> white_tour = {"g1f3", "f3g5", "g5h3", "h3g1"};
    const std::vector<std::string> black_tour = {"g8h6", "h6g4", "g4e3", "e3f5", "f5e7", "e7g8"};
    int windows_with_a_move_down = 0;
    // Ten pairs of pushes leave the squares of both tours free.
    for (int rounds = 0; rounds <= 24; ++rounds) {
        auto pos = position_of(START_FEN);
        std::vector<std::string> moves = long_game_moves(10, rounds);
        // A pawn move each to start the count afresh.
        moves.push_back("g2g3");
        moves.push_back("g7g6");
        int deepest = 0;
        for (const std::string& text : moves) {
            const Move m = read_move(*pos, text);
            ASSERT_NE(m, NO_MOVE) << text;
            play_game_move(*pos, m);
            deepest = std::max(deepest, static_cast<int>(pos->state - pos->states));
        }
        EXPECT_LE(deepest, GAME_HISTORY_LIMIT);

        bool moved_down = false;
        for (int cycle = 0; cycle < 2; ++cycle) {
            for (int i = 0; i < 12; ++i) {
                const PlyState* before = pos->state;
                for (const std::string& text : {white_tour[i % 4], black_tour[i % 6]}) {
                    const Move m = read_move(*pos, text);
                    ASSERT_NE(m, NO_MOVE) << text;
                    play_game_move(*pos, m);
                }
                moved_down = moved_down || pos->state <= before;
                pos->root_state = pos->state;
                // One earlier occurrence before the root is not yet a draw.
                EXPECT_EQ(pos->is_draw(), cycle == 1 && i == 11) << rounds << " " << cycle << " " << i;
            }
        }
        EXPECT_EQ(pos->state->halfmove_clock, 48);
        windows_with_a_move_down += moved_down;
    }
    // The records were moved down in the middle of the repetitions at least once.
    EXPECT_GT(windows_with_a_move_down, 0);
}

TEST(EvalCommand, PrintsDiagramFenAndScore) {
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    EngineProcess engine;
    engine.send("position startpos moves e2e4");
    std::vector<std::string> lines;
    engine_fen(engine, &lines);
    const std::vector<std::string> expected = {
        " r n b q k b n r",
        " p p p p p p p p",
        " . . . . . . . .",
        " . . . . . . . .",
        " . . . . P . . .",
        " . . . . * . . .",
        " P P P P . P P P",
        " R N B Q K B N R",
        fen,
        "eval = " + std::to_string(evaluate(position_of(fen).get())),
    };
    EXPECT_EQ(lines, expected);

    // The score is the evaluation's, from the side to move's point of view.
    const std::string other = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
    engine.send("position fen " + other);
    lines.clear();
    engine_fen(engine, &lines);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[9], "eval = " + std::to_string(evaluate(position_of(other).get())));
}

} // namespace
