// `max` and `min`: the greatest or least of a parenthesised list of two or
// more operands, all Numeric or all String. One handler serves both; the
// keyword decides the node and the name in the messages.

#include <string>

#include "ast/arithmetic.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// Only KwMin gives a MinNode. Every other keyword, KwMax among them, gives a MaxNode.
std::unique_ptr<ExtremumNode> makeExtremum(const Token& keyword) {
    if (keyword.kind == TokenKind::KwMin) return makeNodeAt<MinNode>(keyword);
    return makeNodeAt<MaxNode>(keyword);
}

class ExtremumHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        // The keyword as written, in quotes, such as "'max'", names the filter in every message.
        const std::string name = "'" + keyword.text + "'";
        std::unique_ptr<ExtremumNode> node = makeExtremum(keyword);
        if (!acceptToken(*parser, TokenKind::LeftParen)) {
            parser->report(keyword.begin, "Missing open parenthesis after " + name + " filter");
            return nullptr;
        }
        // Operands are read one after another until ')' is the next token. Each is parsed whole
        // before its type is checked.
        while (parser->peek().kind != TokenKind::RightParen) {
            std::unique_ptr<ZOLNode> operand = parser->parseExpression(0);
            // A failed operand, such as input that ends before the ')', is reported as a missing
            // parenthesis.
            if (!operand) {
                parser->report(keyword.begin, "Missing closing parenthesis for " + name + " filter");
                return nullptr;
            }
            // The check runs before the push, so inside acceptOperand the list's last element is
            // the previous operand.
            if (!acceptOperand(keyword, name, *node, *operand)) return nullptr;
            node->arguments.push_back(std::move(operand));
        }
        parser->expect(TokenKind::RightParen);
        // A list of one operand or none is rejected only after the ')' has been consumed.
        if (node->arguments.size() < 2) {
            parser->report(keyword.begin,
                           "The " + name + " filter requires at least two numeric arguments");
            return nullptr;
        }
        // The node ends at the ')' just consumed.
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // Reports why `operand` cannot join the list; the first operand sets the
    // node's type.
    bool acceptOperand(const Token& keyword, const std::string& name, ExtremumNode& node,
                       const ZOLNode& operand) {
        const SourceRange range = spanOf(operand);
        // Any type other than Numeric or String is refused, whether the operand comes first or
        // later.
        if (operand.valueType != ValueType::Numeric && operand.valueType != ValueType::String) {
            parser->report(keyword.begin,
                           "Invalid operand type '" + valueTypeName(operand.valueType) + "' for " +
                               name + " filter, operands must be all string or numeric filters",
                           Severity::Error, {&range, 1});
            return false;
        }
        // The first operand fixes the node's type, and each later operand must match it.
        if (node.arguments.empty()) {
            node.valueType = operand.valueType;
            return true;
        }
        if (operand.valueType == node.valueType) return true;
        // The previous operand has the node's type, so the error comes with two notes, one
        // pointing at each operand.
        const ZOLNode& previous = *node.arguments.back();
        const SourceRange previousRange = spanOf(previous);
        parser->report(keyword.begin,
                       "The operands to the " + name +
                           " filter must all be either numeric or string filters",
                       Severity::Error, {&range, 1});
        parser->report(operand.location,
                       "This operand has '" + valueTypeName(operand.valueType) + "' type",
                       Severity::Note, {&range, 1});
        parser->report(previous.location,
                       "The previous operand has '" + valueTypeName(previous.valueType) + "' type",
                       Severity::Note, {&previousRange, 1});
        return false;
    }
};

}  // namespace

// Both keywords share one handler class, and makeExtremum tells them apart.
void registerArithmeticHandlers() {
    registerPrefix<ExtremumHandler>(TokenKind::KwMax);
    registerPrefix<ExtremumHandler>(TokenKind::KwMin);
}

}  // namespace orvanta::zol
