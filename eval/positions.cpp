// Ancestors in the game tree. A game without variations in its table has all
// its positions on one line, where the ids grow along the line, so the ids
// decide without a walk up the tree.

#include "eval/positions.h"

#include "pgn/game_tree.h"

namespace orvanta::zol {

namespace {

bool onOneLine(const EvalContext& context, const PositionEntry& a, const PositionEntry& b) {
    return !context.hasVariations && a.positionId <= context.lastPositionId &&
           b.positionId <= context.lastPositionId;
}

}  // namespace

const PositionEntry& commonAncestor(const EvalContext& context, const PositionEntry& a,
                                    const PositionEntry& b) {
    if (onOneLine(context, a, b)) return a.positionId <= b.positionId ? a : b;
    const auto* lowest =
        static_cast<const AnnotatedGameTreeNode*>(lowestCommonAncestor(a.node, b.node));
    return context.positions[lowest->positionId];
}

bool isProperAncestor(const EvalContext& context, const PositionEntry& ancestor,
                      const PositionEntry& descendant) {
    if (ancestor.node == descendant.node) return false;
    return commonAncestor(context, ancestor, descendant).node == ancestor.node;
}

}  // namespace orvanta::zol
