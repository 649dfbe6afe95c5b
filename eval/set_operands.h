// Reading square-set operands: the board filters evaluate an operand and go on
// only when it is a square set, and several want a set of exactly one square.
#pragma once

#include "ast/node.h"
#include "chess/types.h"
#include "eval/evaluate.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/value.h"

namespace orvanta::zol {

// Evaluates `node` into `set`; false, with `set` empty, when it yields
// anything but a square set.
inline bool evaluateSet(EvalContext& context, const ZOLNode& node, Game& game, Bitboard& set) {
    Value value;
    evaluate(value, context, node, game);
    set = value.type() == ValueType::Set ? value.asSet() : 0;
    return value.type() == ValueType::Set;
}

// Evaluates `node`; true when it yields a set of exactly one square, which is
// stored in `square`.
inline bool evaluateSingleSquare(EvalContext& context, const ZOLNode& node, Game& game, Square& square) {
    Bitboard set = 0;
    if (!evaluateSet(context, node, game, set) || !isSingle(set)) return false;
    square = lowestSquare(set);
    return true;
}

}  // namespace orvanta::zol
