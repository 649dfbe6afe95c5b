// Piece designators: the squares of the current board that match.

#include "ast/ast.h"
#include "eval/cases.h"
#include "frontend/designator.h"

namespace orvanta::zol {

void evaluatePieceDesignator(Value& out, const EvalContext& context, const PieceDesignatorNode& node) {
    out = evaluateDesignator(node.designator, context.currentBoard());
}

}  // namespace orvanta::zol
