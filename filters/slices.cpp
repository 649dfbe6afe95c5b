// The `[` operator: a slice of a string (`s[i]`, `s[a:b]` with either index
// left out), the assignment to a slice of a String variable (`s[a:b] = t`),
// and, after a dictionary, the access to an entry (filters/dictionaries.cpp).
// After an operand of any other type it backs off.
//
// Indexes are parsed at binding power 0, so any expression fits between the
// brackets. In `s[1:]` the `:` operator is offered the index first; it backs
// off (its left operand must be a position), and the slice takes the colon.

#include <memory>
#include <string>
#include <utility>

#include "ast/slices.h"
#include "ast/variables.h"
#include "filters/dictionaries.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

SourceRange rangeOf(const ZOLNode& node) { return {node.begin, node.end}; }

// An index between the brackets; null after an error (reported).
std::unique_ptr<ZOLNode> parseIndex(Parser& parser, const Token& bracket) {
    std::unique_ptr<ZOLNode> index = parser.parseExpression(0);
    if (!index) return nullptr;
    if (index->valueType != ValueType::Numeric) {
        parser.report(bracket.begin, "Slicing index to operator '[' must be a numeric filter", Severity::Error,
                      rangeOf(*index));
        return nullptr;
    }
    return index;
}

// Takes the colon after an index, which the `:` operator has given back.
bool takeColon(Parser& parser) {
    if (parser.peek().kind != TokenKind::Colon) return false;
    parser.next();
    parser.pendingMessage.clear();
    parser.pendingRange = {};
    return true;
}

// `= value` after the brackets, with `base` still the caller's; false after
// an error.
bool parseSliceAssignment(Parser& parser, SliceNode& node, const ZOLNode& base) {
    const Token op = parser.next();
    std::unique_ptr<ZOLNode> value = parser.parseExpression(precedence::CompoundAssign);
    if (!value) return false;
    if (value->valueType != ValueType::String) {
        parser.report(op.begin, "Right operand of slice assignment filter must be a string filter",
                      Severity::Error, rangeOf(*value));
        return false;
    }
    if (base.kind != NodeKind::Identifier) {
        parser.report(op.begin, "Target of slice assignment filter must be a variable", Severity::Error,
                      rangeOf(base));
        return false;
    }
    const std::uint32_t slot = static_cast<const IdentifierNode&>(base).slot;
    if (!parser.atomicScopes.empty() && parser.atomicScopes.back().atomic) {
        parser.report(op.begin, "Atomic evaluation of slice assignment in 'line' constituent may be inefficient",
                      Severity::Warning, rangeOf(base));
    }
    node.atomicInducer = parser.noteModifiedVariable(slot);
    node.assignment = true;
    node.slot = slot;
    node.assignedValue = std::move(value);
    node.valueType = ValueType::Boolean;
    return true;
}

class SliceHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;

    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& bracket) override {
        switch (left->valueType) {
        case ValueType::Dictionary: return parseDictionaryAccess(std::move(left), bracket, *parser);
        case ValueType::String: return parseSlice(std::move(left), bracket);
        default:
            parser->deferError("Left operand to operator '" + bracket.text +
                               "' must be a string filter or dictionary");
            return left;
        }
    }

private:
    std::unique_ptr<ZOLNode> parseSlice(std::unique_ptr<ZOLNode> left, const Token& bracket) {
        auto node = makeNodeAt<SliceNode>(bracket);
        node->withColon = takeColon(*parser);
        if (!node->withColon) {
            node->rangeStart = parseIndex(*parser, bracket);
            if (!node->rangeStart) return nullptr;
            node->withColon = takeColon(*parser);
        }
        if (node->withColon && parser->peek().kind != TokenKind::RightBracket) {
            node->rangeEnd = parseIndex(*parser, bracket);
            if (!node->rangeEnd) return nullptr;
        }
        if (parser->peek().kind != TokenKind::RightBracket) {
            parser->report(bracket.begin, "Missing closing bracket for string slicing operator");
            return nullptr;
        }
        parser->next();
        if (parser->peek().kind == TokenKind::Assign && !parseSliceAssignment(*parser, *node, *left))
            return nullptr;
        node->begin = left->begin;
        node->end = parser->currentToken.end;
        node->base = std::move(left);
        return node;
    }
};

}  // namespace

void registerSliceHandlers() { registerInfix<SliceHandler>(TokenKind::LeftBracket); }

}  // namespace orvanta::zol
