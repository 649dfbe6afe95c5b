// Control filters: `while`.
//
// `while (condition) body` repeats the body while the condition holds. When
// the condition is a `~~` match written directly between the parentheses,
// the loop runs the body once per match instead: the match node's subject,
// compiled pattern and pattern text move into a StringIteratorNode, and the
// emptied match node is destroyed. A match in further parentheses or braces
// stays an ordinary condition.

#include <utility>

#include "ast/control.h"
#include "ast/strings.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

std::unique_ptr<ZOLNode> iterateMatches(std::unique_ptr<ZOLNode> condition, std::unique_ptr<ZOLNode> body) {
    auto& match = static_cast<PatternMatchNode&>(*condition);
    auto node = std::make_unique<StringIteratorNode>();
    node->target = std::move(match.target);
    node->compiledPattern = std::move(match.compiledPattern);
    node->pattern = std::move(match.pattern);
    node->body = std::move(body);
    return node;
}

class WhileHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(token.begin, "Missing open parenthesis after 'while'");
            return nullptr;
        }
        parser->next();
        std::unique_ptr<ZOLNode> condition = parser->parseExpression(0);
        if (!condition) return nullptr;
        if (parser->peek().kind != TokenKind::RightParen) {
            parser->report(token.begin, "Missing closing parenthesis after 'while' filter");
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
        node->location = token.begin;
        node->begin = token.begin;
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerControlHandlers() {
    registerPrefix<WhileHandler>(TokenKind::KwWhile);
}

}  // namespace orvanta::zol
