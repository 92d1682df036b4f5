#include "eval/kpk.h"

#include <cstdint>
#include <vector>

#include "board/attacks.h"
#include "board/masks.h"
#include "eval/eval_context.h"

uint64_t kpk_wins[3072];

namespace {

// Single bits, so that the values of several successors can be or-ed together.
constexpr uint8_t KPK_INVALID = 0;
constexpr uint8_t KPK_UNDECIDED = 1;
constexpr uint8_t KPK_DRAW = 2;
constexpr uint8_t KPK_WIN = 4;

constexpr int KPK_POSITIONS = 196608;
constexpr int KPK_DEFENDER_TO_MOVE = 1 << 12;
constexpr int KPK_PAWN_RANK_STEP = 1 << 15;  // one rank forward lowers the rank field by one
constexpr int KPK_STRONG_KING_BITS = 63;
constexpr int KPK_WEAK_KING_BITS = 63 << 6;

inline Square strong_king_of(int i) { return i & 63; }
inline Square weak_king_of(int i) { return (i >> 6) & 63; }
inline bool defender_to_move(int i) { return (i & KPK_DEFENDER_TO_MOVE) != 0; }
inline Square pawn_of(int i) { return ((i >> 13) & 3) + 8 * (6 - (i >> 15)); }

uint8_t classify(int i) {
    const Square s = strong_king_of(i);
    const Square d = weak_king_of(i);
    const Square p = pawn_of(i);
    const Bitboard pawn = square_bit(p);

    if (king_steps[s][d] <= 1 || s == p || d == p)
        return KPK_INVALID;

    if (defender_to_move(i)) {
        if (!(king_attacks[d] & ~(pawn_attacks[WHITE][p] | king_attacks[s])))
            return KPK_DRAW;  // stalemate
        if ((king_attacks[d] & pawn) && !(king_attacks[s] & pawn))
            return KPK_DRAW;  // the pawn falls
        return KPK_UNDECIDED;
    }

    if (pawn_attacks[WHITE][p] & square_bit(d))
        return KPK_INVALID;
    if (rank_of(p) != 6)
        return KPK_UNDECIDED;
    const Square t = p + 8;
    const Bitboard promotion = square_bit(t);
    if (s == t || d == t)
        return KPK_UNDECIDED;
    if ((king_attacks[d] & promotion) && !(king_attacks[s] & promotion))
        return KPK_UNDECIDED;
    return KPK_WIN;
}

uint8_t successors_of(const std::vector<uint8_t>& work, int i) {
    const Square s = strong_king_of(i);
    const Square d = weak_king_of(i);
    uint8_t r = 0;
    if (!defender_to_move(i)) {
        const int next = i | KPK_DEFENDER_TO_MOVE;
        for (Bitboard b = king_attacks[s]; b;)
            r |= work[(next & ~KPK_STRONG_KING_BITS) | pop_lowest(b)];
        const Square p = pawn_of(i);
        // A king on the square ahead makes the successor invalid, which adds nothing.
        if (p <= 47)
            r |= work[next - KPK_PAWN_RANK_STEP];
        if (rank_of(p) == 1 && s != p + 8 && d != p + 8)
            r |= work[next - 2 * KPK_PAWN_RANK_STEP];
    } else {
        const int next = i & ~KPK_DEFENDER_TO_MOVE;
        for (Bitboard b = king_attacks[d]; b;)
            r |= work[(next & ~KPK_WEAK_KING_BITS) | (pop_lowest(b) << 6)];
    }
    return r;
}

}  // namespace

void build_kpk_wins() {
    std::vector<uint8_t> work(KPK_POSITIONS);
    for (int i = 0; i < KPK_POSITIONS; ++i)
        work[i] = classify(i);

    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < KPK_POSITIONS; ++i) {
            if (work[i] != KPK_UNDECIDED)
                continue;
            const uint8_t r = successors_of(work, i);
            // The side to move picks its best successor: a win for the pawn side needs one
            // winning move of its own, or every move of the defender to lose.
            const uint8_t good = defender_to_move(i) ? KPK_DRAW : KPK_WIN;
            const uint8_t bad = defender_to_move(i) ? KPK_WIN : KPK_DRAW;
            const uint8_t value = (r & good) ? good : (r & KPK_UNDECIDED) ? KPK_UNDECIDED : bad;
            if (value != KPK_UNDECIDED) {
                work[i] = value;
                changed = true;
            }
        }
    }

    for (int i = 0; i < KPK_POSITIONS; ++i)
        if (work[i] == KPK_WIN)
            kpk_wins[i >> 6] |= uint64_t{1} << (i & 63);
}

bool kpk_pawn_side_wins(const Position& pos) {
    const Bitboard pawns = pos.type_squares[PAWN];
    const Side strong = (pawns & pos.side_squares[WHITE]) ? WHITE : BLACK;
    Square k = pos.king_location[strong];
    Square w = pos.king_location[strong ^ 1];
    Side t = pos.turn;
    // No pawn at all, or one on its first or last rank, is not a position the table knows:
    // leave it to the general evaluation.
    if (!pawns)
        return true;
    Square p = lowest_square(pawns);
    if (rank_of(p) == 0 || rank_of(p) == 7)
        return true;
    if (strong == BLACK) {
        k ^= 56;
        w ^= 56;
        p ^= 56;
        t ^= 1;
    }
    if ((p & 7) > 3) {
        k ^= 7;
        w ^= 7;
        p ^= 7;
    }
    const int i = kpk_index(k, w, p, t);
    return (kpk_wins[i >> 6] >> (i & 63)) & 1;
}
