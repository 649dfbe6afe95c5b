// Positions and the game tree: the ancestor test, the filters that name and
// relate positions, the colon operator, the counters of the current
// position, and saveposition.
//
// A game without variations in its table has all its positions on one line,
// where the ids grow along the line, so the ids decide without a walk up the
// tree. Every case reads one entry, node or board, by id, after its operands
// have been evaluated: saveposition may grow the table and reading other
// boards may make a board anew during any sub-evaluation, so no reference
// into the table or the boards is held across a call to evaluate.

#include "eval/positions.h"

#include <cstdint>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/context.h"
#include "eval/evaluate.h"
#include "pgn/game_tree.h"

namespace orvanta::zol {

namespace {

bool onOneLine(const EvalContext& context, const PositionEntry& a, const PositionEntry& b) {
    return !context.hasVariations && a.positionId <= context.lastPositionId &&
           b.positionId <= context.lastPositionId;
}

const AnnotatedGameTreeNode& currentNode(const EvalContext& context) { return *context.currentEntry().node; }

// The table entry of a tabled node, as a Position.
Value positionOf(const EvalContext& context, const AnnotatedGameTreeNode& node) {
    return Value::makePosition(context.positions[node.positionId]);
}

}  // namespace

PositionEntry commonAncestor(const EvalContext& context, const PositionEntry& a, const PositionEntry& b) {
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

void evaluatePositionPair(Value& out, EvalContext& context, const PositionPairNode& node, Game& game) {
    Value x;
    Value y;
    evaluate(x, context, *node.first, game);
    evaluate(y, context, *node.second, game);
    if (x.type() != ValueType::Position || y.type() != ValueType::Position) return;
    const PositionEntry& a = x.asPosition();
    const PositionEntry& b = y.asPosition();
    switch (node.kind) {
    case NodeKind::Ancestor: out = Value::makeBoolean(isProperAncestor(context, a, b)); break;
    case NodeKind::Descendant: out = Value::makeBoolean(isProperAncestor(context, b, a)); break;
    default: out = Value::makePosition(commonAncestor(context, a, b)); break;
    }
}

void evaluateChild(Value& out, EvalContext& context, const ChildNode& node, Game& game) {
    Value index;
    if (evaluate(index, context, *node.index, game).type() != ValueType::Numeric) return;
    const std::int64_t n = index.asNumeric();
    const AnnotatedGameTreeNode& current = currentNode(context);
    // Without variations in the table only the first child has an entry.
    if (n < 0 || n >= static_cast<std::int64_t>(current.children.size()) || (n >= 1 && !context.searchVariations))
        return;
    out = positionOf(context, *current.child(static_cast<std::uint32_t>(n)));
}

void evaluateNamedPosition(Value& out, EvalContext& context, const PositionNode& node, Game& game) {
    Value id;
    if (evaluate(id, context, *node.id, game).type() != ValueType::Numeric) return;
    const std::int64_t n = id.asNumeric();
    if (n < 0 || n >= static_cast<std::int64_t>(context.positions.size())) return;
    out = Value::makePosition(context.positions[static_cast<std::size_t>(n)]);
}

void evaluatePositionToNumeric(Value& out, EvalContext& context, const OperandNode& node, Game& game) {
    Value position;
    if (evaluate(position, context, *node.operand, game).type() != ValueType::Position) return;
    out = Value::makeNumeric(position.asPosition().positionId);
}

void evaluateColon(Value& out, EvalContext& context, const InfixNode& node, Game& game) {
    Value where;
    if (evaluate(where, context, *node.left, game).type() != ValueType::Position) return;
    const std::uint32_t saved = context.currentPositionId;
    context.currentPositionId = where.asPosition().positionId;
    evaluate(out, context, *node.right, game);
    context.currentPositionId = saved;
}

void evaluatePositionProperty(Value& out, const EvalContext& context, NodeKind kind) {
    const PositionEntry& entry = context.currentEntry();
    const Position& board = context.currentBoard();
    switch (kind) {
    case NodeKind::CurrentPosition: out = Value::makePosition(entry); break;
    case NodeKind::Initialposition: out = Value::makePosition(context.positions[0]); break;
    case NodeKind::Parent:
        if (const AnnotatedGameTreeNode* parent = entry.node->parent()) out = positionOf(context, *parent);
        break;
    case NodeKind::PositionID: out = Value::makeNumeric(context.currentPositionId); break;
    case NodeKind::Depth: out = Value::makeNumeric(entry.variationDepth); break;
    case NodeKind::Mainline: out = Value::makeBoolean(entry.variationDepth == 0); break;
    case NodeKind::Variation: out = Value::makeBoolean(entry.variationDepth != 0); break;
    case NodeKind::VirtualMainline: out = Value::makeBoolean(entry.virtualMainLine != 0); break;
    case NodeKind::Initial: out = Value::makeBoolean(entry.node->parent() == nullptr); break;
    case NodeKind::Terminal: out = Value::makeBoolean(entry.node->children.size() == 0); break;
    case NodeKind::Ply: out = Value::makeNumeric(board.plyCount); break;
    case NodeKind::MoveNumber: out = Value::makeNumeric(board.fullmoveNumber); break;
    case NodeKind::Halfmoveclock: out = Value::makeNumeric(board.halfmoveClock); break;
    case NodeKind::Gamenumber: out = Value::makeNumeric(context.gameNumber); break;
    default: break;
    }
}

void evaluateSavePosition(Value& out, EvalContext& context) {
    const std::uint32_t current = context.currentPositionId;
    if (context.boardSnapshots[current].undoStack.empty()) {
        out = Value::makePosition(context.positions[current]);
        return;
    }
    PositionEntry saved = context.positions[current];
    saved.positionId = static_cast<std::uint32_t>(context.positions.size());
    context.positions.push_back(saved);
    context.boardSnapshots.push_back(context.boardSnapshots[current]);
    const std::uint32_t nextPieceId = context.boardSnapshots[current].nextPieceId;
    if (nextPieceId > context.maxPieceId) context.maxPieceId = nextPieceId;
    out = Value::makePosition(saved);
}

}  // namespace orvanta::zol
