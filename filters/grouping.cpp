// Literals and grouping: integers, strings, backslash escapes, parentheses
// around one filter and braces around a sequence of filters.
//
// Grouping carries the parser's elision settings. With them on (the run), the
// tree holds no ParenNode, braces around a single filter give way to that
// filter, and function definitions and query headers are dropped; a filter
// that stood in dropped parentheses or braces is marked `enclosed`. With them
// off (the first parse, and the printed one on request) the tree keeps
// everything as written.

#include <cassert>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "ast/structure.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// Digits only (the lexer sees to it); too large a number saturates.
std::int64_t integerValue(std::string_view digits) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (const char digit : digits) {
        const int d = digit - '0';
        if (value > (max - d) / 10) return max;
        value = value * 10 + d;
    }
    return value;
}

char escapedCharacter(char letter) {
    switch (letter) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    default: return letter;  // the double quote and the backslash stand for themselves
    }
}

// A group with nothing between its delimiters: reports `message` at the
// opening one, highlighting both, and returns true. The closing delimiter is
// left unread.
bool reportedEmptyGroup(Parser& parser, const Token& open, TokenKind close,
                        std::string_view message) {
    const Token first = parser.peek();
    if (first.kind != close) return false;
    const SourceRange both{open.begin, first.end};
    parser.report(open.begin, message, Severity::Error, both);
    return true;
}

class IntegerLiteralHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<IntegerNode>(token, integerValue(token.text));
        node->end = parser->currentToken.end;
        return node;
    }
};

class StringLiteralHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        assert(token.text.size() >= 2);  // both quotes
        const std::string_view text = token.text;
        auto node = makeNodeAt<StringNode>(token, ZolString::fromUtf8(text.substr(1, text.size() - 2)));
        node->end = parser->currentToken.end;
        return node;
    }
};

class BackslashLiteralHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        assert(token.text.size() == 2);
        auto node = makeNodeAt<BackslashLiteralNode>(
            token, std::string(1, escapedCharacter(token.text[1])), token.text);
        node->end = parser->currentToken.end;
        return node;
    }
};

class ParenHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& open) override {
        if (reportedEmptyGroup(*parser, open, TokenKind::RightParen,
                               "A parenthesized expression must enclose exactly one filter")) {
            parser->next();
            return nullptr;
        }
        std::unique_ptr<ZOLNode> filter = parser->parseExpression(0);
        if (!filter) return nullptr;
        const Token after = parser->peek();
        if (after.kind != TokenKind::RightParen && after.kind != TokenKind::Eof) {
            parser->report(after.begin,
                           "A parenthesized expression must enclose exactly one filter, use braces "
                           "to enclose multiple filters");
            return nullptr;
        }
        parser->expect(TokenKind::RightParen);
        if (parser->elideParentheses) {
            filter->elidedParentheses = true;
            filter->enclosed = true;
            return filter;
        }
        auto node = makeNodeAt<ParenNode>(open);
        node->valueType = filter->valueType;
        node->operand = std::move(filter);
        node->end = parser->currentToken.end;
        return node;
    }
};

class CompoundHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& open) override {
        if (reportedEmptyGroup(*parser, open, TokenKind::RightBrace,
                               "The braces of a compound expression must enclose at least one filter"))
            return nullptr;
        auto compound = makeNodeAt<CompoundNode>(open);
        while (parser->peek().kind != TokenKind::RightBrace) {
            std::unique_ptr<ZOLNode> filter = parser->parseExpression(0);
            if (!filter) return nullptr;
            compound->valueType = filter->valueType;
            if (parser->elideAuxNodes && isAuxiliaryNode(*filter)) {
                compound->lastItemDropped = true;
                compound->definitionDropped = true;
                continue;
            }
            compound->filters.push_back(std::move(filter));
            compound->lastItemDropped = false;
        }
        parser->next();
        if (compound->filters.size() == 1 && !compound->definitionDropped && parser->elideBraces) {
            std::unique_ptr<ZOLNode> only = std::move(compound->filters.front());
            only->elidedParentheses = false;
            only->enclosed = true;
            return only;
        }
        compound->end = parser->currentToken.end;
        return compound;
    }
};

}  // namespace

void registerGroupingHandlers() {
    registerPrefix<BackslashLiteralHandler>(TokenKind::BackslashLiteral);
    registerPrefix<CompoundHandler>        (TokenKind::LeftBrace);
    registerPrefix<IntegerLiteralHandler>  (TokenKind::IntegerLiteral);
    registerPrefix<ParenHandler>           (TokenKind::LeftParen);
    registerPrefix<StringLiteralHandler>   (TokenKind::StringLiteral);
}

}  // namespace orvanta::zol
