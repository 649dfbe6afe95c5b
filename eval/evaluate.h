// evaluate: the value of one syntax-tree node at the context's current
// position. The tree is walked directly, once per position; every node kind
// has one case, and every case runs inside the same frame (see evaluate.cpp).
#pragma once

#include "ast/node.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/value.h"

namespace orvanta::zol {

// Writes the node's value into `out` (Empty when it yields none) and returns
// `out`. Children are evaluated by calling evaluate again.
Value& evaluate(Value& out, EvalContext& context, const ZOLNode& node, Game& game);

// The `line` filter is evaluated by the layer above this one, which installs
// its function once before any evaluation; the function receives LineNodes
// only. Evaluating a line filter without
// one stops the program.
using LineEvaluator = void (*)(Value& out, EvalContext& context, const ZOLNode& line, Game& game);
void installLineEvaluator(LineEvaluator evaluator);

}  // namespace orvanta::zol
