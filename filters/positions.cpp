// Relations between positions of the game tree: `ancestor` and `descendant`
// (both deprecated in favour of comparing positions with `<` and `>`),
// `lca`, and `child`.

#include <string>

#include "ast/positions.h"
#include "ast/structure.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// Any kind besides ancestor and descendant builds an LCANode, so the handler registered for `lca`
// takes the default branch.
std::unique_ptr<PositionPairNode> makePair(const Token& keyword) {
    switch (keyword.kind) {
    case TokenKind::KwAncestor: return makeNodeAt<AncestorNode>(keyword);
    case TokenKind::KwDescendant: return makeNodeAt<DescendantNode>(keyword);
    default: return makeNodeAt<LCANode>(keyword);
    }
}

// The warning of a deprecated relation; empty for `lca`.
std::string deprecationWarning(TokenKind kind) {
    // The empty result is what the caller tests to skip the warning for `lca`.
    switch (kind) {
    case TokenKind::KwAncestor:
        return "The 'ancestor' filter is deprecated, 'ancestor(x y)' can now be written as 'x < y'";
    case TokenKind::KwDescendant:
        return "The 'descendant' filter is deprecated, 'descendant(x y)' can now be written as "
               "'x > y'";
    default: return {};
    }
}

// ancestor(first second), descendant(first second), lca(first second)
class PositionPairHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        // Here the parentheses are required. `child` makes them optional.
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(keyword.begin, "Missing open parenthesis after " + keyword.text + " filter");
            return nullptr;
        }
        parser->next();
        // Both operands are parsed at binding power 0 with no separator, so the first one ends
        // wherever its expression stops and the second starts right there.
        std::unique_ptr<PositionPairNode> node = makePair(keyword);
        node->first = parsePosition(keyword);
        if (!node->first) return nullptr;
        node->second = parsePosition(keyword);
        if (!node->second) return nullptr;
        // A missing `)` is reported, and the node is built all the same.
        parser->expect(TokenKind::RightParen);
        // The warning is given only after both operands parsed. A relation whose operands fail
        // gets the errors alone.
        if (const std::string warning = deprecationWarning(keyword.kind); !warning.empty())
            parser->report(keyword.begin, warning, Severity::Warning);
        // The end is taken after `)` is expected, so it covers the parenthesis when it is present.
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // A failed parse passes through as null, and the caller returns null without another report.
    std::unique_ptr<ZOLNode> parsePosition(const Token& keyword) {
        std::unique_ptr<ZOLNode> operand = parser->parseExpression(0);
        // The caret goes to the keyword, while the attached range spans the offending operand.
        if (operand && operand->valueType != ValueType::Position) {
            const SourceRange range = spanOf(*operand);
            parser->report(keyword.begin,
                           "The operands to the " + keyword.text + " filter must be position filters",
                           Severity::Error, {&range, 1});
            return nullptr;
        }
        return operand;
    }
};

// child, or child(index); without parentheses the index is an implicit 0.
class ChildHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        // The node is made before looking for `(`, so both forms share it.
        auto node = makeNodeAt<ChildNode>(keyword);
        // Without `(`, the index is an implicit integer 0, and the node ends at the last token
        // consumed, which is `child` itself.
        if (!acceptToken(*parser, TokenKind::LeftParen)) {
            node->index = std::make_unique<IntegerNode>(0);
            node->index->implicit = true;
            node->end = parser->currentToken.end;
            return node;
        }
        node->index = parser->parseExpression(0);
        if (!node->index) return nullptr;
        // The type is checked before the closing parenthesis, so a non-numeric index is reported
        // even when `)` is also missing.
        if (node->index->valueType != ValueType::Numeric) {
            const SourceRange range = spanOf(*node->index);
            parser->report(keyword.begin, "The operand to the child filter must be a numeric filter",
                           Severity::Error, {&range, 1});
            return nullptr;
        }
        if (!acceptToken(*parser, TokenKind::RightParen)) {
            // This error points at the index, not at the keyword.
            parser->report(node->index->location,
                           "Missing closing parenthesis after argument to child filter");
            return nullptr;
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

// The three relations share one handler, which picks its node and warning from the keyword's kind.
void registerPositionHandlers() {
    registerPrefix<PositionPairHandler>(TokenKind::KwAncestor);
    registerPrefix<ChildHandler>       (TokenKind::KwChild);
    registerPrefix<PositionPairHandler>(TokenKind::KwDescendant);
    registerPrefix<PositionPairHandler>(TokenKind::KwLca);
}

}  // namespace orvanta::zol
