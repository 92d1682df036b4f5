#pragma once

#include <memory>
#include <string>

#include "board/position.h"
#include "eval/eval_context.h"

// A position is too large for the test frames; each test owns one on the heap.
inline std::unique_ptr<Position> position_from(const std::string& fen) {
    auto pos = std::make_unique<Position>();
    pos->load_fen(fen);
    return pos;
}

// A working record pointed at one side, both scores at zero, as a single term sees it.
inline EvalContext context_for(Position& pos, Side us) {
    EvalContext ctx;
    ctx.pos = &pos;
    ctx.score[WHITE] = {0, 0};
    ctx.score[BLACK] = {0, 0};
    set_eval_side(ctx, us);
    return ctx;
}
