#pragma once

// Shared by the dialogue tests: the start position, move texts of a FEN worked out in this
// process, and short conversations with the program.

#include <memory>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine_process.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

inline std::unique_ptr<Position> position_of(const std::string& fen) {
    auto pos = std::make_unique<Position>();
    pos->load_fen(fen);
    return pos;
}

inline std::vector<std::string> legal_move_texts(const Position& pos) {
    Move moves[MOVE_LIST_CAPACITY];
    const Move* end = generate_legal_moves(pos, moves);
    std::vector<std::string> texts;
    for (const Move* m = moves; m != end; ++m)
        texts.push_back(move_to_string(*m));
    return texts;
}

inline bool is_legal_text(const std::string& fen, const std::string& text) {
    for (const std::string& t : legal_move_texts(*position_of(fen)))
        if (t == text)
            return true;
    return false;
}

// The FEN line of the engine's "eval" output: the line before "eval = ".
inline std::string engine_fen(EngineProcess& engine, std::vector<std::string>* seen = nullptr) {
    std::vector<std::string> lines;
    engine.send("eval");
    if (!engine.read_until("eval = ", &lines) || lines.size() < 2)
        return "(no eval output)";
    if (seen)
        seen->insert(seen->end(), lines.begin(), lines.end());
    return lines[lines.size() - 2];
}

// Sends the line and reads up to its "bestmove"; the move text, or "(none)".
inline std::string search_reply(EngineProcess& engine, const std::string& go_line,
                                std::vector<std::string>* seen = nullptr) {
    std::vector<std::string> lines;
    engine.send(go_line);
    if (!engine.read_until("bestmove ", &lines))
        return "(none)";
    if (seen)
        *seen = lines;
    return lines.back().substr(9);
}

inline std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (starts_with(l, prefix))
            found.push_back(l);
    return found;
}

// Number of moves in the " pv" part of an "info" line.
inline int pv_length(const std::string& info) {
    const size_t at = info.find(" pv");
    if (at == std::string::npos)
        return -1;
    int n = 0;
    for (size_t i = at + 3; i < info.size(); ++i)
        if (info[i] == ' ')
            ++n;
    return n;
}

// A legal game from the initial position, longer than the record stack: twelve pawn pushes by
// each side, each pair followed by 24 rounds of knights out and back (96 plies, so the halfmove
// clock stays below 100). Ends with the knights at home, white to move, halfmove clock 96.
// Shorter games stop after fewer pairs of pushes, or fewer rounds after the last pair.
inline std::vector<std::string> long_game_moves(size_t pairs = 12, int last_rounds = 24) {
    const std::vector<std::string> white = {"a2a3", "a3a4", "b2b3", "b3b4", "c2c3", "c3c4",
                                            "d2d3", "d3d4", "e2e3", "e3e4", "h2h3", "h3h4"};
    const std::vector<std::string> black = {"a7a6", "a6a5", "b7b6", "b6b5", "c7c6", "c6c5",
                                            "d7d6", "d6d5", "e7e6", "e6e5", "h7h6", "h6h5"};
    std::vector<std::string> moves;
    for (size_t i = 0; i < pairs && i < white.size(); ++i) {
        moves.push_back(white[i]);
        moves.push_back(black[i]);
        for (int round = 0; round < (i + 1 == pairs ? last_rounds : 24); ++round)
            for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"})
                moves.push_back(m);
    }
    return moves;
}

constexpr const char* LONG_GAME_FEN = "rnbqkbnr/5pp1/8/ppppp2p/PPPPP2P/8/5PP1/RNBQKBNR w KQkq - 96 589";

inline std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += " " + w;
    return text;
}
