/*
 * Declares the attack tables and answers attack queries from them inline. Slider queries read the
 * slices that init_magic_tables fills, so they return empty sets before it has run. Results
 * include occupied squares of both colours; the caller masks out its own.
 */
#pragma once

#include "board/types.h"

// Attack tables, built once at start and read-only afterwards.

extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_attacks[2][64];

extern const Bitboard rook_mask[64];
extern const Bitboard bishop_mask[64];
extern const uint64_t rook_magic[64];
extern const uint64_t bishop_magic[64];
extern const int rook_shift[64];
extern const int bishop_shift[64];
extern Bitboard* const rook_attack_start[64];
extern Bitboard* const bishop_attack_start[64];

extern Bitboard rook_attack_table[102400];
extern Bitboard bishop_attack_table[5248];
extern const int bit_scan_table[64];

extern Bitboard rook_empty_attacks[64];
extern Bitboard bishop_empty_attacks[64];
extern Bitboard segment[64][64];
extern Bitboard ray[64][64];

// Masking first drops pieces that cannot matter, so that the product lands on a slot fill_slice
// has written. On a1 the shift of 52 leaves an index from 0 to 4095.
inline Bitboard rook_attacks(Square s, Bitboard occupancy) {
    return rook_attack_start[s][((occupancy & rook_mask[s]) * rook_magic[s]) >> rook_shift[s]];
}

inline Bitboard bishop_attacks(Square s, Bitboard occupancy) {
    return bishop_attack_start[s][((occupancy & bishop_mask[s]) * bishop_magic[s]) >> bishop_shift[s]];
}

inline Bitboard piece_attacks(PieceKind kind, Square s, Bitboard occupancy) {
    switch (kind) {
    case KNIGHT: return knight_attacks[s];
    case BISHOP: return bishop_attacks(s, occupancy);
    case ROOK: return rook_attacks(s, occupancy);
    case QUEEN: return bishop_attacks(s, occupancy) | rook_attacks(s, occupancy);
    case KING: return king_attacks[s];
    // Pawns end up here, since their attacks depend on a side this function is not given.
    default: return 0;
    }
}

void init_magic_tables();
void init_attack_tables();
void init_segments_and_rays();
