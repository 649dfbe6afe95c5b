// The evaluation of a `line` filter, installed into the evaluator's dispatch
// by registerLineHandlers.
#pragma once

#include "ast/node.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/value.h"

namespace orvanta::zol {

// At the current position: the length of the best line found (a Numeric), or
// with `lastposition` its last position; Empty when there is none or its
// length is outside the filter's range. `node` is a LineNode.
void evaluateLine(Value& out, EvalContext& context, const ZOLNode& node, Game& game);

}  // namespace orvanta::zol
