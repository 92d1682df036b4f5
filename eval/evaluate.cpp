#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/masks.h"
#include "eval/eval_context.h"
#include "eval/kpk.h"

// Zero before main runs; filled on misses and never cleared.
PawnStructureEntry pawn_structure_cache[PAWN_STRUCTURE_CACHE_SIZE];

namespace {

// Material signatures (a 4-bit count per kind and side, kings included).
constexpr uint64_t KING_PAWN_KING_BLACK = 0x0000110000000010ULL;
constexpr uint64_t KING_PAWN_KING_WHITE = 0x0000110000000001ULL;
constexpr uint64_t KING_BISHOP_PAWN_KING_BLACK = 0x0000110000100010ULL;
constexpr uint64_t KING_BISHOP_PAWN_KING_WHITE = 0x0000110000010001ULL;
constexpr uint64_t ONE_BISHOP_EACH = 0x11;

// Both 32-bit halves of a square set share one colour pattern.
constexpr uint32_t LIGHT_SQUARES_HALF = 0x55aa55aa;
constexpr uint32_t DARK_SQUARES_HALF = 0xaa55aa55;

constexpr int PHASE_FULL = 1024;

// Crowded boards (fifteen queens a side) can score past the 16 bits the hash table keeps and into
// the mate scores; the limit leaves the search's margins (a capture and a promotion) below them.
constexpr int EVAL_LIMIT = MATE_BOUND - 2048;

inline int piece_count(uint64_t signature, PieceKind kind, Side side) {
    return static_cast<int>((signature >> (8 * kind + 4 * side)) & 0xf);
}

}  // namespace

bool wrong_rook_pawn_draw(const Position& pos) {
    const Bitboard pawns = pos.type_squares[PAWN];
    const Side strong = (pawns & pos.side_squares[WHITE]) ? WHITE : BLACK;
    const Bitboard bishops = pos.type_squares[BISHOP] & pos.side_squares[strong];
    if (!pawns || !bishops)
        return false;
    const Square pawn = lowest_square(pawns);
    if (file_of(pawn) != 0 && file_of(pawn) != 7)
        return false;
    const Square promotion = promotion_square(strong, pawn);
    // Square-number parity rather than square colour: the engine has always played it so,
    // and its node counts depend on it.
    if ((lowest_square(bishops) & 1) == (promotion & 1))
        return false;
    const int strong_distance = king_steps[pos.king_location[strong]][promotion] - (pos.turn == strong ? 1 : 0);
    if (strong_distance <= king_steps[pos.king_location[strong ^ 1]][promotion])
        return false;
    const int weak_distance = king_steps[pos.king_location[strong ^ 1]][promotion] - (pos.turn != strong ? 1 : 0);
    return weak_distance <= king_steps[pawn][promotion];
}

Bitboard evaluate_pawn_structure(EvalContext& ctx) {
    ctx.score[WHITE] = {0, 0};
    ctx.score[BLACK] = {0, 0};
    const uint64_t key = ctx.pos->state->pawn_king_key;
    PawnStructureEntry& entry = pawn_structure_cache[key & (PAWN_STRUCTURE_CACHE_SIZE - 1)];
    // Later terms see the two sides only through their difference, so the stored difference
    // gives the same result as recomputing.
    if (entry.key == key) {
        ctx.score[WHITE].opening += entry.score.opening;
        ctx.score[WHITE].endgame += entry.score.endgame;
        return entry.passed;
    }
    set_eval_side(ctx, WHITE);
    Bitboard passed = ctx.evaluate_pawns();
    set_eval_side(ctx, BLACK);
    passed |= ctx.evaluate_pawns();
    entry.key = key;
    entry.score.opening = ctx.score[WHITE].opening - ctx.score[BLACK].opening;
    entry.score.endgame = ctx.score[WHITE].endgame - ctx.score[BLACK].endgame;
    entry.passed = passed;
    return passed;
}

void add_passed_pawns(EvalContext& ctx, Bitboard passed) {
    const Position& pos = *ctx.pos;
    const PlyState& st = *pos.state;
    const Bitboard line_pieces = pos.type_squares[ROOK] | pos.type_squares[QUEEN];
    while (passed) {
        const Square s = pop_lowest(passed);
        const Bitboard bit = square_bit(s);
        const Side us = (pos.side_squares[BLACK] & bit) ? BLACK : WHITE;
        const Side them = us ^ 1;
        int& endgame = ctx.score[us].endgame;

        // Against a bare king the pawn runs when the king is outside its square.
        if (st.piece_material[them] == 0) {
            const Square promotion = promotion_square(us, s);
            const int king_distance =
                king_steps[pos.king_location[them]][promotion] - (pos.turn == them ? 1 : 0);
            if (king_distance > king_steps[s][promotion]) {
                endgame += UNSTOPPABLE_PAWN_BONUS;
                continue;
            }
        }

        const int rel = relative_rank(us, s);
        const int q = (rel - 1) * (rel - 2);
        if (q == 0)
            continue;
        if (step_ahead(us, bit) & st.occupied)
            continue;

        const Bitboard path = file_ahead[us][s];
        const Bitboard hits = rook_attacks(s, st.occupied) & line_pieces & (FILE_A_SQUARES << file_of(s));
        Bitboard defended;
        Bitboard unsafe;
        if (hits & pos.side_squares[them]) {
            // An enemy rook or queen on the file covers the whole path.
            defended = path & st.attacks[us][ALL_ATTACKS];
            unsafe = path;
        } else {
            defended = (hits & pos.side_squares[us]) ? path : path & st.attacks[us][ALL_ATTACKS];
            unsafe = path & (pos.side_squares[them] | st.attacks[them][ALL_ATTACKS]);
        }
        int factor;
        if (!unsafe)
            factor = defended == path ? 7 : 6;
        else
            factor = (unsafe & ~defended) ? 2 : 4;
        endgame += factor * q;
    }
}

void evaluate_terms(EvalContext& ctx) {
    const Bitboard passed = evaluate_pawn_structure(ctx);
    add_passed_pawns(ctx, passed);
    set_eval_side(ctx, WHITE);
    add_piece_terms(ctx);
    set_eval_side(ctx, BLACK);
    add_piece_terms(ctx);
}

int scale_factor(const Position& pos, const PhaseScore score[2]) {
    const Side leading = score[BLACK].endgame > score[WHITE].endgame ? BLACK : WHITE;
    if (!(pos.type_squares[PAWN] & pos.side_squares[leading]))
        return 8;
    const uint64_t signature = pos.state->material_signature;
    if (((signature >> 16) & 0xff) != ONE_BISHOP_EACH)
        return 16;
    const Bitboard bishops = pos.type_squares[BISHOP];
    const uint32_t folded = static_cast<uint32_t>(bishops) | static_cast<uint32_t>(bishops >> 32);
    if (!(folded & LIGHT_SQUARES_HALF) || !(folded & DARK_SQUARES_HALF))
        return 16;
    // Opposite-coloured bishops: drawish, the more so with nothing else to play with.
    const bool other_pieces = piece_count(signature, KNIGHT, leading) || piece_count(signature, ROOK, leading) ||
                              piece_count(signature, QUEEN, leading);
    return other_pieces ? 12 : 8;
}

int game_phase(const PlyState& st) {
    // No clamp: extra queens push the phase past full.
    return ((st.piece_material[WHITE] + st.piece_material[BLACK]) * PHASE_FULL) / PHASE_TOTAL_MATERIAL;
}

EVAL_FLATTEN int evaluate(Position* pos) {
    const PlyState& st = *pos->state;
    const uint64_t signature = st.material_signature;
    if (signature == KING_PAWN_KING_BLACK || signature == KING_PAWN_KING_WHITE) {
        if (!kpk_pawn_side_wins(*pos))
            return 0;
    } else if (signature == KING_BISHOP_PAWN_KING_BLACK || signature == KING_BISHOP_PAWN_KING_WHITE) {
        if (wrong_rook_pawn_draw(*pos))
            return 0;
    }

    EvalContext ctx;
    ctx.pos = pos;
    evaluate_terms(ctx);

    const int scale = scale_factor(*pos, ctx.score);
    const int phase = game_phase(st);
    const Side t = pos->turn;
    const Side o = t ^ 1;
    const int v = ((ctx.score[t].opening - ctx.score[o].opening) * phase +
                   (PHASE_FULL - phase) * (ctx.score[t].endgame - ctx.score[o].endgame)) /
                  PHASE_FULL;
    const int scaled = (v * scale) / 16;
    return scaled > EVAL_LIMIT ? EVAL_LIMIT : scaled < -EVAL_LIMIT ? -EVAL_LIMIT : scaled;
}
