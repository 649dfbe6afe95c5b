// Control filters: `if` chooses between two filters, `loop` repeats a body,
// `while (condition) body` repeats the body while the condition holds.
//
// When a `while` condition is a `~~` match written directly between the
// parentheses, the loop runs the body once per match instead: the match
// node's subject, compiled pattern and pattern text move into a
// StringIteratorNode, and the emptied match node is destroyed. A match in
// further parentheses or braces stays an ordinary condition.

#include <utility>

#include "ast/control.h"
#include "ast/strings.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// The type an `if` with both branches takes: theirs when they agree on one
// that has a value; Boolean otherwise.
ValueType commonBranchType(const ZOLNode& thenBranch, const ZOLNode& elseBranch) {
    const ValueType type = thenBranch.valueType;
    if (type != elseBranch.valueType) return ValueType::Boolean;
    switch (type) {
    case ValueType::Numeric:
    case ValueType::Set:
    case ValueType::Position:
    case ValueType::String: return type;
    default: return ValueType::Boolean;
    }
}

// if condition [then] branch [else branch]
class IfHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        std::unique_ptr<ZOLNode> condition = parser->parseExpression(0);
        if (!condition) {
            parser->report(keyword.begin, "Missing condition for 'if' filter");
            return nullptr;
        }
        const bool thenWritten = parser->peek().kind == TokenKind::KwThen;
        if (thenWritten) parser->next();
        std::unique_ptr<ZOLNode> thenBranch = parser->parseExpression(0);
        if (!thenBranch) {
            const SourceRange written{keyword.begin, parser->currentToken.end};
            parser->report(keyword.begin, "Missing 'then' clause in 'if' filter", Severity::Error,
                           {&written, 1});
            return nullptr;
        }
        auto node = makeNodeAt<IfNode>(keyword);
        node->condition = std::move(condition);
        node->thenBranch = std::move(thenBranch);
        node->thenWritten = thenWritten;
        if (parser->peek().kind == TokenKind::KwElse) {
            const Token elseKeyword = parser->next();
            node->elseBranch = parser->parseExpression(0);
            if (!node->elseBranch) {
                parser->report(elseKeyword.begin, "Missing 'else' clause in 'if' filter");
                return nullptr;
            }
            node->valueType = commonBranchType(*node->thenBranch, *node->elseBranch);
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

// loop body; the body's declarations are local to it.
class LoopHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        std::unique_ptr<ZOLNode> body;
        {
            const ScopeGuard scope(parser->symbols);
            body = parser->parseExpression(0);
        }
        if (!body) return nullptr;
        auto node = makeNodeAt<LoopNode>(keyword);
        node->body = std::move(body);
        node->end = parser->currentToken.end;
        return node;
    }
};

std::unique_ptr<ZOLNode> iterateMatches(std::unique_ptr<ZOLNode> condition, std::unique_ptr<ZOLNode> body) {
    auto& match = static_cast<PatternMatchNode&>(*condition);
    auto node = std::make_unique<StringIteratorNode>();
    node->target = std::move(match.target);
    node->compiledPattern = std::move(match.compiledPattern);
    node->pattern = std::move(match.pattern);
    node->body = std::move(body);
    return node;
}

// while (condition) body
class WhileHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(keyword.begin, "Missing open parenthesis after 'while'");
            return nullptr;
        }
        parser->next();
        std::unique_ptr<ZOLNode> condition = parser->parseExpression(0);
        if (!condition) return nullptr;
        if (parser->peek().kind != TokenKind::RightParen) {
            parser->report(keyword.begin, "Missing closing parenthesis after 'while' filter");
            return nullptr;
        }
        parser->next();
        std::unique_ptr<ZOLNode> body = parser->parseExpression(0);
        if (!body) return nullptr;

        std::unique_ptr<ZOLNode> node;
        if (condition->kind == NodeKind::PatternMatch && !condition->enclosed) {
            node = iterateMatches(std::move(condition), std::move(body));
        } else {
            auto loop = std::make_unique<WhileNode>();
            loop->condition = std::move(condition);
            loop->body = std::move(body);
            node = std::move(loop);
        }
        node->location = keyword.begin;
        node->begin = keyword.begin;
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerControlHandlers() {
    registerPrefix<IfHandler>   (TokenKind::KwIf);
    registerPrefix<LoopHandler> (TokenKind::KwLoop);
    registerPrefix<WhileHandler>(TokenKind::KwWhile);
}

}  // namespace orvanta::zol
