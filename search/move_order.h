#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/search_ply.h"

// Move ordering: the per-node move queue and the memories that feed its scores.

struct QueuedMove {
    Move move;
    int score;
    int see_score;
};

// Marks a see_score that has not been computed yet.
constexpr int SEE_UNKNOWN = -32767;

enum PickMode : int {
    PICK_ALL = 0,
    PICK_TACTICAL_AND_CHECKS = 1,
    PICK_TACTICAL = 2,
};

struct ReplyEntry {
    uint64_t key : 48;
    uint64_t move : 16;
};

extern ReplyEntry reply_table[65536];
extern int history_table[2][6][64];

// By kind; both have an EMPTY entry of 0 so a lookup on an empty square stays in the table.
extern const int victim_weight[7];
extern const int attacker_weight[7];

// Tactical: captures (en passant included) and promotions; everything else, castling too, is quiet.
inline bool is_tactical(const Position& pos, Move m) {
    return pos.kind_on_square[move_to(m)] != EMPTY || move_kind(m) == KIND_EN_PASSANT ||
           move_kind(m) == KIND_PROMOTION;
}

class MoveQueue {
public:
    Position* pos;
    PickMode mode;
    SearchPly* search_ply;
    NodeType node_type;
    int* history;
    ReplyEntry* replies;
    Move reply;
    QueuedMove moves[MOVE_LIST_CAPACITY];
    int index;
    int count;
    int depth;

    MoveQueue(Position* pos, int depth, SearchPly* search_ply, NodeType node_type, int* history,
              ReplyEntry* replies);
    MoveQueue(const MoveQueue&) = delete;
    MoveQueue& operator=(const MoveQueue&) = delete;

    // The best remaining move, its exchange value in *see_out; NO_MOVE when none is left.
    Move next_move(int* see_out);

private:
    int score_move(Move m, int* see_score) const;
};

// Difference of the plain keys of this position and the one two plies before (0 at the root).
uint64_t reply_key(const Position* pos);
Move find_reply(const Position* pos);

// After a node whose best move is quiet: killers, history of the moves handed out, reply table.
void update_move_ordering(Position* pos, SearchPly* search_ply, MoveQueue& queue, int depth,
                          Bitboard threatened);
