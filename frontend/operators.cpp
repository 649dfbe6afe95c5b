// Infix handlers of the arithmetic operators + - * / %, the logical operators
// `and` and `or`, the set operators & and |, the membership operator `in`, the
// position context `:` and the attack relations `attacks`, `attacked by` and
// `attackedby`.
//
// A left operand of the wrong type is backed off (Parser::deferError, the
// operand handed back, the operator left unread), so that an enclosing level
// may offer the operator a larger operand; a wrong right operand is an error
// at once. `+` and `*` try their right operand quietly and decline when none
// follows, leaving the operator to the `line` filter as a repetition mark;
// `+` also backs off when its two operands differ in type.

#include <string>
#include <type_traits>
#include <utility>

#include "ast/operators.h"
#include "frontend/handler_registry.h"
#include "frontend/operators.h"
#include "frontend/parser.h"
#include "frontend/type_set.h"

namespace orvanta::zol {

namespace {

// Sets Parser::quietOperands for one right operand and puts the old value
// back however the parse ends: a flag left set would silence the token errors
// of the rest of the query.
class QuietOperands {
public:
    explicit QuietOperands(Parser& parser) : parser_(parser), old_(parser.quietOperands) {
        parser.quietOperands = true;
    }
    QuietOperands(const QuietOperands&) = delete;
    QuietOperands& operator=(const QuietOperands&) = delete;
    ~QuietOperands() { parser_.quietOperands = old_; }

private:
    Parser& parser_;
    bool old_;
};

// The right operand of + and *: none, without a message, when no filter
// follows, so that the operator can decline.
std::unique_ptr<ZOLNode> parseQuietOperand(Parser& parser, BindingPower precedence) {
    const QuietOperands quiet(parser);
    return parser.parseExpression(precedence);
}

SourceRange rangeOf(const ZOLNode& node) { return {node.begin, node.end}; }

// `message` with "{}" replaced by the operator as written.
std::string withOperator(std::string_view message, const Token& op) {
    std::string text(message);
    if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, op.text);
    return text;
}

// The node of an operator over its two operands: at the operator, covering
// both operands.
template <class Node>
std::unique_ptr<ZOLNode> joinOperands(std::unique_ptr<ZOLNode> left, std::unique_ptr<ZOLNode> right,
                                      const Token& op, ValueType type) {
    auto node = std::make_unique<Node>();
    node->location = op.begin;
    node->begin = left->begin;
    node->end = right->end;
    node->valueType = type;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
}

// The operand rules of an operator that checks both sides. "{}" in a message
// stands for the operator as written.
struct OperandRules {
    TypeSet left;
    TypeSet right;   // a right operand of another type is the right-operand error
    bool sameType;   // then the right operand must have the left one's type
    bool mismatchMarksBoth;  // the mismatch highlights both operands, not just the right one
    ValueType result;
    std::string_view leftMessage;
    std::string_view rightMessage;
    std::string_view mismatchMessage;
};

constexpr OperandRules arithmetic{
    {ValueType::Numeric}, {ValueType::Numeric}, false, false, ValueType::Numeric,
    "Left operand to operator '{}' must be a numeric filter",
    "Right operand to operator '{}' must be a numeric filter", {}};
constexpr OperandRules bitAnd{
    {ValueType::Set, ValueType::Position}, {ValueType::Set, ValueType::Position}, true, true, ValueType::Set,
    "Left operand to bitwise AND must be a set or position filter",
    "Right operand to bitwise AND must be a set or position filter",
    "The operands to bitwise AND must both be set filters or position filters"};
constexpr OperandRules bitOr{
    {ValueType::Set}, {ValueType::Set}, false, false, ValueType::Set,
    "Left operand to bitwise OR must be a set filter", "Right operand to bitwise OR must be a set filter", {}};
constexpr OperandRules membership{
    {ValueType::Set, ValueType::String}, TypeSet::any(), true, false, ValueType::Boolean,
    "Left operand to 'in' filter must be a set or string filter", {},
    "The operands to the 'in' filter must both be set or string filters"};
constexpr OperandRules attacks{
    {ValueType::Set}, {ValueType::Set}, false, false, ValueType::Set,
    "Left operand to 'attacks' filter must be a set filter",
    "Right operand to 'attacks' filter must be a set filter", {}};
constexpr OperandRules attackedBy{
    {ValueType::Set}, {ValueType::Set}, false, false, ValueType::Set,
    "Left operand to 'attackedby' filter must be a set filter",
    "Right operand to 'attackedby' filter must be a set filter", {}};

// The checked operators: back off from a wrong left operand, parse the right
// one at the operator's precedence, reject a wrong right operand.
template <class Node>
std::unique_ptr<ZOLNode> parseChecked(Parser& parser, BindingPower precedence, const OperandRules& rules,
                                      std::unique_ptr<ZOLNode> left, const Token& op) {
    if (!rules.left.contains(left->valueType)) {
        parser.deferError(withOperator(rules.leftMessage, op));
        return left;
    }
    std::unique_ptr<ZOLNode> right = parser.parseExpression(precedence);
    if (!right) return nullptr;
    if (!rules.right.contains(right->valueType)) {
        parser.report(op.begin, withOperator(rules.rightMessage, op), Severity::Error, rangeOf(*right));
        return nullptr;
    }
    if (rules.sameType && right->valueType != left->valueType) {
        const SourceRange both[] = {rangeOf(*left), rangeOf(*right)};
        const std::span<const SourceRange> marked =
            rules.mismatchMarksBoth ? std::span<const SourceRange>(both) : std::span<const SourceRange>(both + 1, 1);
        parser.report(op.begin, rules.mismatchMessage, Severity::Error, marked);
        return nullptr;
    }
    return joinOperands<Node>(std::move(left), std::move(right), op, rules.result);
}

template <class Node, const OperandRules& rules>
class CheckedOperatorHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        return parseChecked<Node>(*parser, precedence, rules, std::move(left), op);
    }
};

using SubtractHandler = CheckedOperatorHandler<SubtractNode, arithmetic>;
using DivideHandler = CheckedOperatorHandler<DivideNode, arithmetic>;
using ModulusHandler = CheckedOperatorHandler<ModulusNode, arithmetic>;
using BitAndHandler = CheckedOperatorHandler<BitAndNode, bitAnd>;
using BitOrHandler = CheckedOperatorHandler<BitOrNode, bitOr>;
using InHandler = CheckedOperatorHandler<InNode, membership>;
using AttacksHandler = CheckedOperatorHandler<AttacksNode, attacks>;

// `attackedby`, and `attacked` followed by `by`.
class AttackedByHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        if (op.kind == TokenKind::KwAttacked && parser->next().kind != TokenKind::KwBy) {
            parser->report(op.begin, "Missing 'by' keyword after 'attacked'");
            return nullptr;
        }
        return parseChecked<AttackedByNode>(*parser, precedence, attackedBy, std::move(left), op);
    }
};

class AddHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        const ValueType type = left->valueType;
        if (type != ValueType::Numeric && type != ValueType::String) {
            parser->deferError("Left operand to operator '" + op.text + "' must be a numeric or string filter");
            return left;
        }
        const ParserState afterOperator = parser->saveState();
        std::unique_ptr<ZOLNode> right = parseQuietOperand(*parser, precedence);
        if (!right) {
            parser->operatorDeclined = true;
            return left;
        }
        if (right->valueType != type) {
            parser->restoreState(afterOperator, true);
            parser->deferError("the operands to operator '" + op.text + "' must both be a numeric or string filter");
            return left;
        }
        return joinOperands<AddNode>(std::move(left), std::move(right), op, type);
    }
};

class MultiplyHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        if (left->valueType != ValueType::Numeric) {
            parser->deferError(withOperator(arithmetic.leftMessage, op));
            return left;
        }
        std::unique_ptr<ZOLNode> right = parseQuietOperand(*parser, precedence);
        if (!right) {
            parser->operatorDeclined = true;
            return left;
        }
        if (right->valueType != ValueType::Numeric) {
            parser->report(op.begin, withOperator(arithmetic.rightMessage, op), Severity::Error,
                           rangeOf(*right));
            return nullptr;
        }
        return joinOperands<MultiplyNode>(std::move(left), std::move(right), op, ValueType::Numeric);
    }
};

// `and` and `or` take operands of any type.
template <class Node>
class LogicalHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        std::unique_ptr<ZOLNode> right = parser->parseExpression(precedence);
        if (!right) return nullptr;
        // `and` alone stands in for a missing offset of an operand with its own.
        const bool fillsGaps = std::is_same_v<Node, AndNode>;
        const auto begin = fillsGaps && !left->begin ? op.begin : left->begin;
        const auto end = fillsGaps && !right->end ? op.begin : right->end;
        auto node = joinOperands<Node>(std::move(left), std::move(right), op, ValueType::Boolean);
        node->begin = begin;
        node->end = end;
        return node;
    }
};

using AndHandler = LogicalHandler<AndNode>;
using OrHandler = LogicalHandler<OrNode>;

// `position : filter` evaluates the filter at the position; any filter will
// do, and gives the node its type.
class ColonHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        if (left->valueType != ValueType::Position) {
            parser->deferError("Left operand to operator '" + op.text + "' must be a position filter");
            return left;
        }
        // A move filter inside the right operand does not make the whole
        // expression one, for the `line` filter.
        const bool moveFilterParsed = parser->moveFilterParsed;
        std::unique_ptr<ZOLNode> right = parser->parseExpression(precedence);
        parser->moveFilterParsed = moveFilterParsed;
        if (!right) return nullptr;
        const ValueType type = right->valueType;
        return joinOperands<ColonNode>(std::move(left), std::move(right), op, type);
    }
};

}  // namespace

void registerOperatorHandlers() {
    registerInfix<OrHandler>        (TokenKind::KwOr);
    registerInfix<AndHandler>       (TokenKind::KwAnd);
    registerInfix<InHandler>        (TokenKind::KwIn);
    registerInfix<AddHandler>       (TokenKind::Plus);
    registerInfix<SubtractHandler>  (TokenKind::Minus);
    registerInfix<MultiplyHandler>  (TokenKind::Star);
    registerInfix<DivideHandler>    (TokenKind::Slash);
    registerInfix<ModulusHandler>   (TokenKind::Percent);
    registerInfix<BitOrHandler>     (TokenKind::BitOr);
    registerInfix<BitAndHandler>    (TokenKind::BitAnd);
    registerInfix<AttacksHandler>   (TokenKind::KwAttacks);
    registerInfix<AttackedByHandler>(TokenKind::KwAttackedby);
    registerInfix<AttackedByHandler>(TokenKind::KwAttacked);
    registerInfix<ColonHandler>     (TokenKind::Colon);
}

}  // namespace orvanta::zol
