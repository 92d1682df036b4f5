/*
 * Works out a capture sequence on one square without making any move on the position. Both sides
 * recapture with their cheapest attacker, and gain[k] holds the balance for the side making
 * capture k. Sliders join the attackers as the pieces in front of them are lifted from a local
 * occupancy. A final backward pass lets either side stop where going on would cost it.
 */
#include "search/see.h"

#include "board/attacks.h"

const int see_value[7] = {80, 330, 330, 545, 1000, 20000, 0};

namespace {

constexpr Bitboard last_rank[2] = {0xff00000000000000ULL, 0xffULL};

// Stands for the last entry when a king would recapture into an attack.
constexpr int KING_LOST = 20000;

} // namespace

int see(const Position& pos, Move m) {
    const PlyState& st = *pos.state;
    const Square from = move_from(m);
    const Square to = move_to(m);
    const int kind = move_kind(m);
    const Side us = (pos.side_squares[WHITE] & square_bit(from)) ? WHITE : BLACK;

    // The mover leaves its square at once, so a slider behind it already counts as an attacker.
    Bitboard occupied = st.occupied & ~square_bit(from);
    // Room for every piece a board can hold, not only the 32 of a legal game.
    int gain[66];
    int on_target;

    // The captured pawn is not on the target: for white taking on d6 (43) it stands on d5 (35),
    // and lifting it can open further lines.
    if (kind == KIND_EN_PASSANT) {
        const Square victim = us == WHITE ? to - 8 : to + 8;
        occupied &= ~square_bit(victim);
        gain[0] = see_value[PAWN];
        on_target = PAWN;
    } else if (kind == KIND_PROMOTION) {
        // Capturing a rook while queening gives 545 + 1000 - 80 = 1465; queening on an empty
        // square gives 920.
        gain[0] = see_value[pos.kind_on_square[to]] + see_value[move_promotion(m)] - see_value[PAWN];
        on_target = QUEEN;
    } else {
        gain[0] = see_value[pos.kind_on_square[to]];
        on_target = pos.kind_on_square[from];
    }

    if (!(st.enemy_attacks & square_bit(to)))
        return gain[0];

    // Only the sliders on the target's lines matter; with none there, their lookups are skipped.
    const Bitboard queens = pos.type_squares[QUEEN];
    const Bitboard diagonal_sliders = (pos.type_squares[BISHOP] | queens) & bishop_empty_attacks[to] & occupied;
    const Bitboard line_sliders = (pos.type_squares[ROOK] | queens) & rook_empty_attacks[to] & occupied;

    // Pawn lookups are reversed: black pawns attacking the target stand where a white pawn on it
    // would attack.
    Bitboard attackers = (pos.type_squares[KING] & king_attacks[to]) |
                         (pos.type_squares[KNIGHT] & knight_attacks[to]) |
                         (pos.type_squares[PAWN] & pos.side_squares[BLACK] & pawn_attacks[WHITE][to]) |
                         (pos.type_squares[PAWN] & pos.side_squares[WHITE] & pawn_attacks[BLACK][to]);
    if (diagonal_sliders)
        attackers |= diagonal_sliders & bishop_attacks(to, occupied);
    if (line_sliders)
        attackers |= line_sliders & rook_attacks(to, occupied);
    attackers &= occupied;

    Side stm = us ^ 1;
    if (!(attackers & pos.side_squares[stm]))
        return gain[0];

    int last = 0;
    for (int k = 1;; ++k) {
        const Bitboard mine = attackers & pos.side_squares[stm];
        int capturer = PAWN;
        // This ends only because stm has an attacker, which is checked before the loop and again
        // at the end of each pass.
        while (!(mine & pos.type_squares[capturer]))
            ++capturer;
        const Square from_square = lowest_square(mine & pos.type_squares[capturer]);

        // Lifting the capturer can only open the line it stood on; knights stand on none.
        const Bitboard lifted = square_bit(from_square);
        occupied &= ~lifted;
        if (lifted & bishop_empty_attacks[to]) {
            if (diagonal_sliders & occupied)
                attackers |= diagonal_sliders & bishop_attacks(to, occupied);
        } else if (lifted & rook_empty_attacks[to]) {
            if (line_sliders & occupied)
                attackers |= line_sliders & rook_attacks(to, occupied);
        }
        attackers &= occupied;

        // A rook takes a pawn guarded by a pawn: gain[0] is 80, gain[1] is 545 - 80 = 465, and the
        // backward pass makes the result -465.
        gain[k] = see_value[on_target] - gain[k - 1];
        if (capturer == PAWN && (last_rank[stm] & square_bit(to))) {
            gain[k] += see_value[QUEEN] - see_value[PAWN];
            capturer = QUEEN;
        }

        stm ^= 1;
        if (!(attackers & pos.side_squares[stm])) {
            last = k;
            break;
        }
        // The other side still attacks the square, so the king could be taken. The huge extra
        // entry turns gain[k] into -20000, and the backward pass then treats the king's capture as
        // declined.
        if (capturer == KING) {
            gain[k + 1] = KING_LOST;
            last = k + 1;
            break;
        }
        on_target = capturer;
    }

    // Each entry becomes the smaller of itself and the negated reply, as the opponent replies only
    // when that lowers it.
    for (int i = last; i > 0; --i)
        if (-gain[i] < gain[i - 1])
            gain[i - 1] = -gain[i];
    return gain[0];
}
