#pragma once

#include "board/types.h"

extern uint64_t zobrist_piece[2][6][64];
extern uint64_t zobrist_turn;
extern uint64_t zobrist_castling[16];
extern uint64_t zobrist_en_passant[64];

// The fixed-seed generator the keys are drawn from; exists only while the keys are made.
struct KeyGenerator {
    uint64_t a, b, c, d;
};

uint64_t next_key(KeyGenerator& g);

void init_zobrist_keys();
