// find and echo: a sub-query evaluated at other positions of the game.
//
// Both only move the current position id and put it back before they
// return. The body may grow the position table (saveposition), so each case
// works on a copy of the entry it started from and reads every other entry
// by id after the body's evaluation; `find` keeps the positions it found on
// the context's scratch stack, read by index.

#include <cstdint>
#include <limits>
#include <string>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "eval/messages.h"
#include "eval/positions.h"
#include "pgn/game_tree.h"
#include "values/format.h"

namespace orvanta::zol {

namespace {

bool commentsWanted(const EvalContext& context, bool quiet) { return !quiet && !context.quiet; }

// Evaluates the body at `id` and notes the position when it holds. True
// when the visit ends there (the first position found, when not counting).
bool visitFound(EvalContext& context, const FindNode& node, Game& game, std::uint32_t id, bool counting,
                Value& body) {
    context.currentPositionId = id;
    if (!evaluate(body, context, *node.body, game).isTruthy()) return false;
    context.foundPositions.push_back(context.positions[id]);
    return !counting;
}

// Visits the start position and its subtree in preorder, which are the ids
// from the start up to the first node that is not deeper than the start's.
// A saved position (beyond the game's ids) has no subtree of its own.
void visitForward(EvalContext& context, const FindNode& node, Game& game, const PositionEntry& start,
                  bool counting, Value& body) {
    if (start.positionId > context.lastPositionId) return;
    const std::uint32_t depth = start.node->depth;
    for (std::uint32_t id = start.positionId; id <= context.lastPositionId; ++id) {
        if (id != start.positionId && context.positions[id].node->depth <= depth) return;
        if (visitFound(context, node, game, id, counting, body)) return;
    }
}

void visitBackward(EvalContext& context, const FindNode& node, Game& game, const PositionEntry& start,
                   bool counting, Value& body) {
    for (const AnnotatedGameTreeNode* at = start.node; at != nullptr; at = at->parent())
        if (visitFound(context, node, game, at->positionId, counting, body)) return;
}

// A bound of the range, or nothing when it is not a number.
bool rangeBound(EvalContext& context, const ZOLNode& bound, Game& game, std::int64_t& out) {
    Value value;
    if (evaluate(value, context, bound, game).type() != ValueType::Numeric) return false;
    out = value.asNumeric();
    return true;
}

// The value of a counting find: the count when it lies in the range (or,
// without one, is not 0).
bool countInRange(EvalContext& context, const FindNode& node, Game& game, std::int64_t count) {
    if (!node.range) return count != 0;
    std::int64_t low = 0;
    if (!rangeBound(context, *node.range->low, game, low)) return false;
    std::int64_t high = low;
    if (node.range->high && !rangeBound(context, *node.range->high, game, high)) return false;
    return low <= count && count <= high;
}

void commentFound(EvalContext& context, std::size_t from, bool counting) {
    const std::size_t count = context.foundPositions.size() - from;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = "Found";
        if (counting) text += " " + std::to_string(i + 1) + " of " + std::to_string(count);
        const PositionEntry where = context.foundPositions[from + i];
        addComment(context, FindComment, ZolString::fromUtf8(text), where);
    }
}

// "s <--move 4(wtm)": a variable's name, the arrow and the other position.
ZolString pairText(const EvalContext& context, const std::string& name, const char* arrow,
                   const PositionEntry& other) {
    ZolString text = ZolString::fromUtf8(name + arrow);
    text.append(formatValueAt(Value::makePosition(other), context));
    return text;
}

// The comments of a pair where echo's body held.
void commentPair(EvalContext& context, const EchoNode& node, const PositionEntry& source,
                 const PositionEntry& target) {
    addComment(context, EchoSourceComment, pairText(context, node.source->name, " <--", target), source);
    addComment(context, EchoTargetComment, pairText(context, node.target->name, " -->", source), target);
    if (source.variationDepth != 0) markPosition(context, source);
    if (target.variationDepth != 0) markPosition(context, target);
    const PositionEntry common = commonAncestor(context, source, target);
    if (common.node != source.node && common.node != target.node)
        addComment(context, EchoAncestorComment, ZolString::fromUtf8("LCA"), common);
}

}  // namespace

void evaluateFind(Value& out, EvalContext& context, const FindNode& node, Game& game) {
    const PositionEntry start = context.currentEntry();
    const bool counting = node.all || node.range;
    const std::size_t from = context.foundPositions.size();
    Value body;
    if (node.backward)
        visitBackward(context, node, game, start, counting, body);
    else
        visitForward(context, node, game, start, counting, body);
    context.currentPositionId = start.positionId;
    const std::size_t found = context.foundPositions.size() - from;
    if (!counting) {
        if (found != 0) out = Value::makePosition(context.foundPositions[from]);
    } else if (countInRange(context, node, game, static_cast<std::int64_t>(found))) {
        out = Value::makeNumeric(static_cast<std::int64_t>(found));
    }
    if (out.type() != ValueType::Empty && commentsWanted(context, node.quiet)) commentFound(context, from, counting);
    context.foundPositions.resize(from);
}

void evaluateEcho(Value& out, EvalContext& context, const EchoNode& node, Game& game) {
    const PositionEntry source = context.currentEntry();
    const bool numeric = node.valueType == ValueType::Numeric;
    const bool comments = commentsWanted(context, node.quiet);
    context.variables.valueSlot(node.source->slot) = Value::makePosition(source);
    std::uint64_t matches = 0;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    Value body;
    for (std::uint32_t id = 0; id <= context.lastPositionId; ++id) {
        if (id == source.positionId && !node.inAll) continue;
        const PositionEntry target = context.positions[id];
        context.currentPositionId = id;
        context.variables.valueSlot(node.target->slot) = Value::makePosition(target);
        if (!evaluate(body, context, *node.body, game).isTruthy()) continue;
        if (comments) commentPair(context, node, source, target);
        ++matches;
        if (numeric && body.type() == ValueType::Numeric && body.asNumeric() > largest) largest = body.asNumeric();
    }
    context.currentPositionId = source.positionId;
    if (matches == 0) return;
    out = numeric ? Value::makeNumeric(largest) : Value::makeBoolean(true);
}

}  // namespace orvanta::zol
