// Tag filters: the header values (`date`, `eco`, `event`, `eventdate`,
// `site`, `player`), the comments of the input game (`originalcomment`,
// `hascomment`), `tag`, `removetag`, `settag` and `result`.
//
// A header value followed by a string literal is a test of the game's value
// against the literal; without one it is the value itself, a String. As an
// argument of `comment`, `message` or `str` it is always the value: the
// argument reader parses it again in messageArgumentMode, where the literal is
// left to be the next argument.

#include <cstdint>
#include <string>
#include <string_view>

#include "ast/tags.h"
#include "filters/families.h"
#include "filters/header.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "pgn/annotation.h"

namespace orvanta::zol {

namespace {

// Drops the first and last character, the quotes of a string-literal token, so the token text
// needs at least two characters.
std::string literalText(const Token& literal) {
    return literal.text.substr(1, literal.text.size() - 2);
}

// Steps shared by the header values: the test form takes the literal that
// follows; the value form (no literal, or an argument) is String.
void readHeaderText(Parser& parser, HeaderTextNode& node) {
    // In messageArgumentMode a following literal is left alone for the argument reader to take as
    // the next argument, so the node stays in value form even when a literal follows.
    if (!parser.messageArgumentMode && parser.peek().kind == TokenKind::StringLiteral)
        node.text = literalText(parser.next());
    else
        node.valueType = ValueType::String;
    // Set after the optional literal is consumed, so the node's span covers the literal when there
    // is one and only the keyword otherwise.
    node.end = parser.currentToken.end;
}

// One handler shape serves every header keyword whose node needs nothing besides the optional
// literal; `Node` must derive from HeaderTextNode for readHeaderText to accept it.
template <class Node>
class HeaderTextHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<Node>(token);
        readHeaderText(*parser, *node);
        return node;
    }
};

class PlayerHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<PlayerNode>(token);
        // The side word is optional; without it `side` keeps the node's default and only the
        // literal or value form follows.
        const TokenKind sideKind = parser->peek().kind;
        if (sideKind == TokenKind::KwWhite || sideKind == TokenKind::KwBlack) {
            parser->next();
            const bool black = sideKind == TokenKind::KwBlack;
            // Black and the color-flip parity are combined by inequality: black with even parity
            // gives 1, and black with odd parity gives 0, as does white with even parity.
            node->side = black != parser->colorFlipParity() ? 1 : 0;
        }
        readHeaderText(*parser, *node);
        return node;
    }
};

// "$" and one or more digits whose value stays within 0 to 255 at every step.
bool readNagNumber(std::string_view text, std::uint8_t& nag) {
    if (text.size() < 2 || text.front() != '$') return false;
    // The value is checked after every digit, so it never passes 255 and cannot overflow; "$256"
    // fails on its last digit, "$" alone fails on length, and "$007" gives 7.
    unsigned value = 0;
    for (const char c : text.substr(1)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return false;
    }
    nag = static_cast<std::uint8_t>(value);
    return true;
}

class OriginalcommentHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<OriginalcommentNode>(token);
        if (parser->peek().kind == TokenKind::StringLiteral) {
            const std::string text = literalText(parser->next());
            // A glyph name is tried first, then the "$n" form; any other literal is kept as
            // comment text to compare against.
            if (const PGN::AnnotationGlyph* glyph = PGN::findAnnotationGlyph(text)) {
                node->isNag = true;
                node->nag = glyph->nag;
            } else if (readNagNumber(text, node->nag)) {
                node->isNag = true;
            } else {
                node->text = text;
            }
        } else {
            // Without a literal the filter is the comment itself, a String; in the test forms the
            // node's value type is left as set by makeNodeAt.
            node->valueType = ValueType::String;
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

// `tag` and `removetag`: one String operand naming the tag, taken at 110.
template <class Node>
std::unique_ptr<ZOLNode> parseTagOperand(Parser& parser, const Token& token, std::string_view message) {
    auto node = makeNodeAt<Node>(token);
    // The name operand is parsed at binding power 110. A null result returns at once because the
    // operand's parse has already reported its error.
    std::unique_ptr<ZOLNode> name = parser.parseExpression(110);
    if (!name) return nullptr;
    if (name->valueType != ValueType::String) {
        parser.report(name->location, message);
        return nullptr;
    }
    node->name = std::move(name);
    node->end = parser.currentToken.end;
    return node;
}

class TagHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        return parseTagOperand<TagNode>(*parser, token,
                                        "The argument to the 'tag' filter must be a string filter");
    }
};

class RemovetagHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        parser->report(token.begin, "The 'removetag' filter is a Dravi extension", Severity::Info);
        return parseTagOperand<RemovetagNode>(
            *parser, token, "The argument to the 'removetag' filter must be a string filter");
    }
};

class SettagHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        // Both parenthesis errors put the caret at the keyword, not at the token that stands in
        // the parenthesis's place.
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(token.begin, "Missing open parenthesis after 'settag' filter");
            return nullptr;
        }
        parser->next();
        auto node = makeNodeAt<SettagNode>(token);
        node->name = stringArgument();
        if (!node->name) return nullptr;
        node->value = stringArgument();
        if (!node->value) return nullptr;
        if (parser->peek().kind != TokenKind::RightParen) {
            parser->report(token.begin, "Missing closing parenthesis after 'settag' filter");
            return nullptr;
        }
        parser->next();
        // Read after the `)` is consumed, so the node ends at the closing parenthesis.
        node->end = parser->currentToken.end;
        return node;
    }

private:
    std::unique_ptr<ZOLNode> stringArgument() {
        std::unique_ptr<ZOLNode> argument = parser->parseExpression(0);
        // A null from parseExpression passes straight through, since its error is already
        // reported; only a typed operand of the wrong type is reported here, highlighting its
        // whole span.
        if (!argument || argument->valueType == ValueType::String) return argument;
        const SourceRange range{argument->begin, argument->end};
        parser->report(argument->location, "The arguments to the 'settag' filter must be a string filter",
                       Severity::Error, {&range, 1});
        return nullptr;
    }
};

class ResultHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        // Copied before parseResultLiteral consumes tokens, so the error caret falls on the start
        // of the argument rather than past it.
        const Token first = parser->peek();
        int code = 0;
        if (!parseResultLiteral(*parser, code)) {
            parser->report(first.begin, "Argument to 'result' filter must be one of: 1-0, 0-1, 1/2-1/2, or *");
            return nullptr;
        }
        // Under an odd color-flip parity codes 0 and 1 swap (0 becomes 1, 1 becomes 0); any code
        // above 1 is kept unchanged.
        if (code <= 1 && parser->colorFlipParity()) code = 1 - code;
        auto node = makeNodeAt<ResultNode>(token);
        node->result = static_cast<std::uint32_t>(code);
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerTagHandlers() {
    // Each keyword maps to one handler; `hascomment` shares OriginalcommentHandler, so it has the
    // literal test form and the String value form.
    registerPrefix<HeaderTextHandler<DateNode>>     (TokenKind::KwDate);
    registerPrefix<HeaderTextHandler<EcoNode>>      (TokenKind::KwEco);
    registerPrefix<HeaderTextHandler<EventNode>>    (TokenKind::KwEvent);
    registerPrefix<HeaderTextHandler<EventdateNode>>(TokenKind::KwEventdate);
    registerPrefix<OriginalcommentHandler>          (TokenKind::KwHascomment);
    registerPrefix<PlayerHandler>                   (TokenKind::KwPlayer);
    registerPrefix<RemovetagHandler>                (TokenKind::KwRemovetag);
    registerPrefix<ResultHandler>                   (TokenKind::KwResult);
    registerPrefix<SettagHandler>                   (TokenKind::KwSettag);
    registerPrefix<HeaderTextHandler<SiteNode>>     (TokenKind::KwSite);
    registerPrefix<TagHandler>                      (TokenKind::KwTag);
}

}  // namespace orvanta::zol
