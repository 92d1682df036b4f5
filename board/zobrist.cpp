#include "board/zobrist.h"

uint64_t zobrist_piece[2][6][64];
uint64_t zobrist_turn;
uint64_t zobrist_castling[16];
uint64_t zobrist_en_passant[64];

namespace {

inline uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

uint64_t next_key(KeyGenerator& g) {
    const uint64_t e = g.a - rotl(g.b, 7);
    g.a = g.b ^ rotl(g.c, 13);
    g.b = g.c + rotl(g.d, 37);
    g.c = g.d + e;
    g.d = e + g.a;
    return g.d;
}

// The keys steer transposition-table placement and so every node count; the seed and the
// draw order must never change.
void init_zobrist_keys() {
    KeyGenerator g{0x46dd577ff603b540ULL, 0xc4077bddfacf987bULL, 0xbbf4d93b7200e858ULL, 0xd3e075cfd449bb1eULL};
    for (int side = WHITE; side <= BLACK; ++side)
        for (PieceKind kind = PAWN; kind <= KING; ++kind)
            for (Square s = 0; s < 64; ++s)
                zobrist_piece[side][kind][s] = next_key(g);
    zobrist_turn = next_key(g);
    for (uint64_t& key : zobrist_castling)
        key = next_key(g);
    for (uint64_t& key : zobrist_en_passant)
        key = next_key(g);
}
