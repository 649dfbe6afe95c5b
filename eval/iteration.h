// The loop shared by the `piece` and `square` iterators.
#pragma once

#include "ast/board.h"
#include "chess/types.h"
#include "eval/evaluate.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/value.h"

namespace orvanta::zol {

// Runs the iterator's body once for each square of `squares`, in ascending
// order, after bind(slot, square) has stored the iteration value into the
// variable's slot; a square for which bind returns false is skipped. Without
// `all` the result is the set of squares whose body was true; with `all` it
// is false at the first false body (later squares are not visited) and true
// otherwise. The slot is looked up afresh for every square: the body may
// grow the local slots.
template <class Bind>
void iterateSquares(Value& out, EvalContext& context, const IteratorNode& node, Game& game, Bitboard squares,
                    Bind bind) {
    Bitboard matched = 0;
    for (; squares; squares &= squares - 1) {
        const Square square = lowestSquare(squares);
        if (!bind(context.variables.valueSlot(node.variable->slot), square)) continue;
        Value body;
        if (evaluate(body, context, *node.body, game).isTruthy()) {
            matched |= squareBit(square);
        } else if (node.all) {
            out = Value::makeBoolean(false);
            return;
        }
    }
    out = node.all ? Value::makeBoolean(true) : Value::makeSet(matched);
}

}  // namespace orvanta::zol
