#include "uci/move_reader.h"

#include "board/move_text.h"
#include "board/movegen.h"

Move read_move(const Position& pos, const std::string& text) {
    // Anything but four or five characters cannot be move text; spare the generator.
    if (text.size() != 4 && text.size() != 5)
        return NO_MOVE;
    Move moves[MOVE_LIST_CAPACITY];
    const Move* end = generate_legal_moves(pos, moves);
    for (const Move* m = moves; m != end; ++m)
        if (move_to_string(*m) == text)
            return *m;
    return NO_MOVE;
}
