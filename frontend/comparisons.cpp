// Infix handlers of the comparisons == != < <= > >=, the operand check they
// share and the conversion they put around a set compared with a number.
//
// Comparisons compare numbers, square sets, positions and strings; a set
// compared with a number stands for its number of squares, and two sets can
// only be tested for (in)equality. A comparison takes the static type of its
// left operand (except `!=` and `==` between sets, which are Boolean) and
// groups to the right, so that `1 <= x <= 5` reads as `1 <= (x <= 5)`, whose
// inner comparison is a valid Numeric operand of the outer one.

#include <string>
#include <utility>

#include "ast/operators.h"
#include "ast/unary.h"
#include "frontend/handler_registry.h"
#include "frontend/operators.h"
#include "frontend/parser.h"
#include "frontend/type_set.h"

namespace orvanta::zol {

namespace {

constexpr TypeSet comparableTypes{ValueType::Numeric, ValueType::Set, ValueType::Position, ValueType::String};

// How a comparison's static type follows from its left operand (after the
// conversion).
enum class TypeRule {
    LeftOperand,  // Position or String when the left operand is; Numeric otherwise
    EqualTo,      // as LeftOperand, but Boolean between two sets
    Boolean,
};

ValueType comparisonType(TypeRule rule, ValueType left) {
    if (rule == TypeRule::Boolean || (rule == TypeRule::EqualTo && left == ValueType::Set))
        return ValueType::Boolean;
    if (left == ValueType::Position || left == ValueType::String) return left;
    return ValueType::Numeric;
}

template <class Node, TypeRule rule>
class ComparisonHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        // The operator as the node prints it, without its blanks.
        const std::string_view text = infixOperatorText(Node::staticKind);
        const std::string_view symbol = text.substr(1, text.size() - 2);
        if (!comparableTypes.contains(left->valueType)) {
            parser->deferError("Left operand to '" + op.text +
                               "' must be a set, numeric, string, or position filter");
            return left;
        }
        std::unique_ptr<ZOLNode> right = parser->parseExpression(precedence);
        if (!right) return nullptr;
        if (!checkComparisonOperands(*left, *right, *parser, symbol, op.begin)) return nullptr;
        insertSetToNumericConversion(left, right);
        auto node = std::make_unique<Node>();
        node->location = op.begin;
        node->begin = left->begin;
        node->end = right->end;
        node->valueType = comparisonType(rule, left->valueType);
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }
};

using EqualToHandler = ComparisonHandler<EqualToNode, TypeRule::EqualTo>;
using NotEqualHandler = ComparisonHandler<NotEqualNode, TypeRule::Boolean>;
using LessThanHandler = ComparisonHandler<LessThanNode, TypeRule::LeftOperand>;
using LessEqualHandler = ComparisonHandler<LessEqualNode, TypeRule::LeftOperand>;
using GreaterThanHandler = ComparisonHandler<GreaterThanNode, TypeRule::LeftOperand>;
using GreaterEqualHandler = ComparisonHandler<GreaterEqualNode, TypeRule::LeftOperand>;

// "Left operand to '<' is a position but right operand is not", or the same
// from the right, when exactly one side has `type`; empty otherwise.
std::string oneSided(ValueType type, std::string_view typeName, ValueType left, ValueType right,
                     std::string_view op) {
    if ((left == type) == (right == type)) return {};
    const char* side = left == type ? "Left" : "Right";
    const char* other = left == type ? "right" : "left";
    return std::string(side) + " operand to '" + std::string(op) + "' is a " + std::string(typeName) +
           " but " + other + " operand is not";
}

}  // namespace

bool checkComparisonOperands(const ZOLNode& left, const ZOLNode& right, Parser& parser,
                             std::string_view op, std::optional<std::uint64_t> caret) {
    const SourceRange both[] = {{left.begin, left.end}, {right.begin, right.end}};
    bool accepted = true;
    const auto fail = [&](const std::string& message, std::span<const SourceRange> marked) {
        parser.report(caret, message, Severity::Error, marked);
        accepted = false;
    };
    if (!comparableTypes.contains(right.valueType))
        fail("Right operand to '" + std::string(op) + "' must be a set, numeric, string, or position filter",
             {both + 1, 1});
    if (const std::string message = oneSided(ValueType::Position, "position", left.valueType, right.valueType, op);
        !message.empty())
        fail(message, both);
    if (const std::string message = oneSided(ValueType::String, "string", left.valueType, right.valueType, op);
        !message.empty())
        fail(message, both);
    if (left.valueType == ValueType::Set && right.valueType == ValueType::Set && op != "==" && op != "!=")
        fail("Sets cannot be compared using the '" + std::string(op) + "' filter", both);
    return accepted;
}

void insertSetToNumericConversion(std::unique_ptr<ZOLNode>& left, std::unique_ptr<ZOLNode>& right) {
    if (left->valueType == ValueType::Numeric && right->valueType == ValueType::Set)
        right = convertSetToNumeric(std::move(right));
    else if (left->valueType == ValueType::Set && right->valueType == ValueType::Numeric)
        left = convertSetToNumeric(std::move(left));
}

void registerComparisonHandlers() {
    registerInfix<EqualToHandler>     (TokenKind::EqualEqual);
    registerInfix<NotEqualHandler>    (TokenKind::NotEqual);
    registerInfix<LessThanHandler>    (TokenKind::LessThan);
    registerInfix<LessEqualHandler>   (TokenKind::LessEqual);
    registerInfix<GreaterThanHandler> (TokenKind::GreaterThan);
    registerInfix<GreaterEqualHandler>(TokenKind::GreaterEqual);
}

}  // namespace orvanta::zol
