#include "uci/fen_check.h"

namespace {

constexpr Bitboard FIRST_AND_EIGHTH_RANKS = 0xff000000000000ffULL;
// Any pieces up to this many a side: the move lists and the material signature's counts of 15
// of a kind are sized for it.
constexpr int MOST_PIECES = 16;

const char* const SIDE_NAMES[2] = {"white", "black"};

int count(const Position& pos, Side side, PieceKind kind) {
    return popcount(pos.side_squares[side] & pos.type_squares[kind]);
}

// A scratch board for checking: too large for the stack of every "position" command.
Position& scratch_position() {
    static Position scratch;
    return scratch;
}

} // namespace

std::string fen_fault(const Position& pos) {
    for (Side side = WHITE; side <= BLACK; ++side) {
        const std::string name = SIDE_NAMES[side];
        const int kings = count(pos, side, KING);
        if (kings != 1)
            return name + " has " + std::to_string(kings) + " kings";
        if (popcount(pos.side_squares[side]) > MOST_PIECES)
            return name + " has more than 16 pieces";
    }
    if (pos.type_squares[PAWN] & FIRST_AND_EIGHTH_RANKS)
        return "a pawn stands on the first or eighth rank";
    if (pos.state->attacks[pos.turn][6] & square_bit(pos.king_location[pos.turn ^ 1]))
        return "the side not to move is in check";
    if (pos.state->halfmove_clock < 0 || pos.state->halfmove_clock > FEN_NUMBER_LIMIT)
        return "the halfmove clock is out of range";
    if (pos.move_number < 0 || pos.move_number > FEN_NUMBER_LIMIT)
        return "the move number is out of range";
    return std::string();
}

int fitting_castling_rights(const Position& pos) {
    int rights = 0;
    for (Side side = WHITE; side <= BLACK; ++side) {
        const Square home = side == WHITE ? 4 : 60;
        if (pos.king_location[side] != home || !(pos.side_squares[side] & pos.type_squares[KING] & square_bit(home)))
            continue;
        const Bitboard rooks = pos.side_squares[side] & pos.type_squares[ROOK];
        if (rooks & square_bit(home + 3))
            rights |= CASTLE_KING_SIDE << (2 * side);
        if (rooks & square_bit(home - 4))
            rights |= CASTLE_QUEEN_SIDE << (2 * side);
    }
    return pos.state->castling & rights;
}

Square fitting_en_passant_square(const Position& pos) {
    const Square ep = pos.state->en_passant_square;
    if (ep < 0 || ep > 63)
        return NO_SQUARE;
    const Side pusher = pos.turn ^ 1;
    // The square the pawn passed over, the one it came from and the one it stands on.
    const int target_rank = pusher == WHITE ? 2 : 5;
    const Square origin = pusher == WHITE ? ep - 8 : ep + 8;
    const Square landing = pusher == WHITE ? ep + 8 : ep - 8;
    if (rank_of(ep) != target_rank)
        return NO_SQUARE;
    if (pos.state->occupied & (square_bit(ep) | square_bit(origin)))
        return NO_SQUARE;
    if (!(pos.side_squares[pusher] & pos.type_squares[PAWN] & square_bit(landing)))
        return NO_SQUARE;
    return ep;
}

std::string load_checked_fen(Position& pos, const std::string& text) {
    Position& scratch = scratch_position();
    scratch.load_fen(text);
    std::string fault = fen_fault(scratch);
    if (!fault.empty())
        return fault;
    pos.load_fen(text);
    // Neither enters the key nor the derived state, so they can be corrected in place.
    pos.state->castling = fitting_castling_rights(pos);
    pos.state->en_passant_square = fitting_en_passant_square(pos);
    return std::string();
}
