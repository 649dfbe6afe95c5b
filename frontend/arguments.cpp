// Argument helpers shared by several filters: the arguments of `comment`,
// `message` and `str`, unwrapping a Piece variable's conversion, and reading
// constant ranges.

#include "frontend/arguments.h"

#include <utility>
#include <vector>

#include "ast/structure.h"
#include "ast/unary.h"
#include "ast/variables.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// The tag filters that yield their text, not a test, as a message argument.
bool isTagFilter(NodeKind kind) {
    switch (kind) {
    case NodeKind::Date:
    case NodeKind::Eco:
    case NodeKind::Event:
    case NodeKind::Eventdate:
    case NodeKind::Player:
    case NodeKind::Site:
    case NodeKind::YORV: return true;
    default: return false;
    }
}

}  // namespace

// A tag filter cannot know whether it stands as an argument until it has been
// parsed, so it is parsed once as usual and, when it is one not enclosed in
// parentheses or braces, parsed again in messageArgumentMode. The mode is
// cleared after each use, not restored: it covers exactly one parse.
std::unique_ptr<ZOLNode> Parser::parseMessageArgument() {
    const auto inMessageArgumentMode = [this] {
        messageArgumentMode = true;
        std::unique_ptr<ZOLNode> argument = parseExpression(0);
        messageArgumentMode = false;
        return argument;
    };
    if (peek(0).kind == TokenKind::KwFen && peek(1).kind == TokenKind::StringLiteral)
        return inMessageArgumentMode();
    const ParserState saved = saveState();
    std::unique_ptr<ZOLNode> first = parseExpression(0);
    if (!first || !isTagFilter(first->kind) || first->enclosed) return first;
    restoreState(saved, true);
    first.reset();
    return inMessageArgumentMode();
}

void unwrapPieceIdConversion(std::unique_ptr<ZOLNode>& node) {
    std::vector<ZOLNode*> wrappers;
    std::unique_ptr<ZOLNode>* slot = &node;
    while (*slot) {
        ZOLNode& current = **slot;
        if (current.kind == NodeKind::Paren) {
            slot = &static_cast<ParenNode&>(current).operand;
        } else if (current.kind == NodeKind::Compound &&
                   static_cast<CompoundNode&>(current).filters.size() == 1 &&
                   !static_cast<CompoundNode&>(current).definitionDropped) {
            slot = &static_cast<CompoundNode&>(current).filters.front();
        } else {
            break;
        }
        wrappers.push_back(&current);
    }
    if (!*slot || (*slot)->kind != NodeKind::PieceIDToSetConversion) return;
    std::unique_ptr<ZOLNode> reference = std::move(static_cast<PieceIDToSetConversionNode&>(**slot).operand);
    *slot = std::move(reference);
    for (ZOLNode* wrapper : wrappers) wrapper->valueType = ValueType::Piece;
}

namespace {

// An integer, or with variables allowed a Numeric variable.
bool isPlainBound(const ZOLNode& node, bool allowVariables) {
    if (node.kind == NodeKind::Integer) return true;
    return allowVariables && node.kind == NodeKind::Identifier && node.valueType == ValueType::Numeric;
}

// A plain bound, perhaps under one `-` or backquote.
bool isBound(const ZOLNode& node, bool allowVariables) {
    if (node.kind == NodeKind::Negate || node.kind == NodeKind::Identity) {
        const ZOLNode* operand = static_cast<const OperandNode&>(node).operand.get();
        return operand != nullptr && isPlainBound(*operand, allowVariables);
    }
    return isPlainBound(node, allowVariables);
}

}  // namespace

// Each bound is parsed in lookahead (nothing reported) and in range mode,
// where any operator after it makes the parse fail: `3 + 4` and `3 -4` are no
// range at all, rather than a range of one sum.
std::unique_ptr<RangeNode> Parser::parseConstantRange(bool allowVariables) {
    const auto parseBound = [this, allowVariables]() -> std::unique_ptr<ZOLNode> {
        ++lookaheadDepth;
        const bool outerRangeMode = std::exchange(rangeMode, true);
        std::unique_ptr<ZOLNode> bound = parseExpression(0);
        rangeMode = outerRangeMode;
        --lookaheadDepth;
        if (bound && !isBound(*bound, allowVariables)) bound.reset();
        return bound;
    };
    const ParserState start = saveState();
    std::unique_ptr<ZOLNode> low = parseBound();
    if (!low) {
        restoreState(start, true);
        return nullptr;
    }
    auto range = std::make_unique<RangeNode>();
    range->location = low->location;
    range->begin = low->location;
    range->end = low->end;
    range->low = std::move(low);
    const ParserState afterLow = saveState();
    std::unique_ptr<ZOLNode> high = parseBound();
    if (!high) {
        restoreState(afterLow, true);
        return range;
    }
    range->end = high->end;
    range->high = std::move(high);
    return range;
}

}  // namespace orvanta::zol
