// Piece designators, the squares of the current board that match, and the
// `square` iterator over a set of squares.

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/iteration.h"
#include "eval/set_operands.h"
#include "frontend/designator.h"

namespace orvanta::zol {

void evaluatePieceDesignator(Value& out, const EvalContext& context, const PieceDesignatorNode& node) {
    out = evaluateDesignator(node.designator, context.currentBoard());
}

void evaluateSquareIterator(Value& out, EvalContext& context, const SquareNode& node, Game& game) {
    Bitboard range = 0;
    if (!evaluateSet(context, *node.inSet, game, range)) return;
    iterateSquares(out, context, node, game, range, [](Value& slot, Square square) {
        slot = Value::makeSet(squareBit(square));
        return true;
    });
}

}  // namespace orvanta::zol
