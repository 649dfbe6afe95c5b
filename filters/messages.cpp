// `comment`, `message` and `str`: filters that make text of a list of
// arguments. Each takes one argument, or a parenthesised list of arguments
// separated by white space; a `(` right after the keyword (or after `quiet`)
// always opens a list. Every argument is read by Parser::parseMessageArgument,
// so a tag filter stands for its text, and a Piece variable keeps its Piece
// value instead of turning into a square set.

#include <string>

#include "ast/messages.h"
#include "filters/families.h"
#include "frontend/arguments.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// One argument, appended to the node's list; false after an error.
bool appendArgument(Parser& parser, ArgumentListNode& node) {
    std::unique_ptr<ZOLNode> argument = parser.parseMessageArgument();
    if (!argument) return false;
    unwrapPieceIdConversion(argument);
    node.arguments.push_back(std::move(argument));
    return true;
}

// The arguments of `comment` and `message`: a list whose `(` is directly
// followed by `)` is reported at the `)`, which stays unread.
bool readOutputArguments(Parser& parser, const Token& keyword, ArgumentListNode& node) {
    if (parser.peek().kind != TokenKind::LeftParen) return appendArgument(parser, node);
    parser.next();
    const Token first = parser.peek();
    if (first.kind == TokenKind::RightParen) {
        parser.report(first.begin, "No argument specified for '" + keyword.text + "' filter");
        return false;
    }
    do {
        if (!appendArgument(parser, node)) return false;
    } while (parser.peek().kind != TokenKind::RightParen);
    parser.expect(TokenKind::RightParen);
    return true;
}

class CommentHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<CommentNode>(token);
        if (!readOutputArguments(*parser, token, *node)) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

class MessageHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<MessageNode>(token);
        if (parser->peek().kind == TokenKind::KwQuiet) {
            parser->next();
            node->quiet = true;
        }
        if (!readOutputArguments(*parser, token, *node)) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

class StrHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<StrNode>(token);
        if (parser->peek().kind != TokenKind::LeftParen) {
            if (!appendArgument(*parser, *node)) return nullptr;
        } else {
            parser->next();
            while (parser->peek().kind != TokenKind::RightParen) {
                if (!appendArgument(*parser, *node)) {
                    parser->report(token.begin, "Missing closing parenthesis for 'str' filter");
                    return nullptr;
                }
            }
            parser->expect(TokenKind::RightParen);
        }
        if (node->arguments.empty()) {
            parser->report(token.begin, "The parentheses of the 'str' filter must enclose at least one filter");
            return nullptr;
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerMessageHandlers() {
    registerPrefix<CommentHandler>(TokenKind::KwComment);
    registerPrefix<MessageHandler>(TokenKind::KwMessage);
    registerPrefix<StrHandler>    (TokenKind::KwStr);
}

}  // namespace orvanta::zol
