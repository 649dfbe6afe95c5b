// `find` and `echo`: filters that evaluate a body at other positions of the
// game. A move filter in their body is not a move filter of an enclosing
// `line` constituent, so both put the parser's moveFilterParsed flag back
// after their body.

#include "ast/find_echo.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// The body of `find` binds tighter than an assignment: `find x = 1` would
// otherwise take the whole assignment.
constexpr BindingPower findBodyPower = 15;

// echo [quiet] (source target) [in all] body
class EchoHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<EchoNode>(keyword);
        node->quiet = acceptToken(*parser, TokenKind::KwQuiet);
        if (!acceptToken(*parser, TokenKind::LeftParen)) {
            parser->report(parser->peek().begin, "Missing opening parenthesis for 'echo' filter");
            return nullptr;
        }
        const Token source = parser->next();
        if (source.kind != TokenKind::Identifier) {
            parser->report(source.begin, "Expected source variable name for 'echo' filter");
            return nullptr;
        }
        const Token target = parser->next();
        if (target.kind != TokenKind::Identifier) {
            parser->report(target.begin, "Expected target variable name for 'echo' filter");
            return nullptr;
        }
        if (source.text == target.text) {
            const SourceRange both[] = {{source.begin, source.end}, {target.begin, target.end}};
            parser->report(keyword.begin,
                           "The source and target variables for 'echo' must be distinct",
                           Severity::Error, both);
            return nullptr;
        }
        if (!acceptToken(*parser, TokenKind::RightParen)) {
            parser->report(parser->peek().begin, "Missing closing parenthesis for 'echo' filter");
            return nullptr;
        }
        if (acceptToken(*parser, TokenKind::KwIn)) {
            const Token all = parser->next();
            if (all.kind != TokenKind::KwAll) {
                parser->report(all.begin, "Expected 'all' to follow 'in' for 'echo' filter");
                return nullptr;
            }
            node->inAll = true;
        }
        {
            const ScopeGuard scope(parser->symbols);
            node->source = declarePosition(source.text);
            node->target = declarePosition(target.text);
            const FlagRestorer moveFilterParsed(parser->moveFilterParsed);
            node->body = parser->parseExpression(0);
        }
        if (!node->body) return nullptr;
        if (node->body->valueType == ValueType::Numeric) node->valueType = ValueType::Numeric;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // A new local Position variable of the innermost scope, and its reference.
    std::unique_ptr<IdentifierNode> declarePosition(const std::string& name) {
        const Symbol& symbol = parser->symbols.declare(name, ValueType::Position, false, true,
                                                       false, MergeStrategy::None);
        return std::make_unique<IdentifierNode>(name, symbol.slot, ValueType::Position);
    }
};

// find [quiet] [<--] [all] [range] body; the options only in this order.
class FindHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<FindNode>(keyword);
        node->quiet = acceptToken(*parser, TokenKind::KwQuiet);
        node->backward = acceptToken(*parser, TokenKind::BackwardArrow);
        node->all = acceptToken(*parser, TokenKind::KwAll);
        node->range = parser->parseConstantRange(true);
        if (node->all && node->range) {
            parser->report(node->range->location,
                           "Cannot use 'all' and a range with 'find' filter, use one or the other");
            return nullptr;
        }
        {
            const FlagRestorer moveFilterParsed(parser->moveFilterParsed);
            node->body = parser->parseExpression(findBodyPower);
        }
        if (!node->body) return nullptr;
        if (node->all || node->range) node->valueType = ValueType::Numeric;
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerFindEchoHandlers() {
    registerPrefix<EchoHandler>(TokenKind::KwEcho);
    registerPrefix<FindHandler>(TokenKind::KwFind);
}

}  // namespace orvanta::zol
