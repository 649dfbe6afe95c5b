// The query header `zol(...)` with its file-name reader, the game-result
// notation of the header and of `result`, and `zolbegin` and `zolend`.

#include "filters/header.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "ast/header.h"
#include "ast/unary.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "values/query_characters.h"

namespace orvanta::zol {
namespace {

// An integer literal of the value `digit` (0 or 1), leading zeros allowed.
bool isDigitLiteral(const Token& token, char digit) {
    // Only integer literals qualify. Leading zeros are stripped down to one character, so "001"
    // matches '1' and "00" matches '0', while "10" keeps two characters and matches neither.
    if (token.kind != TokenKind::IntegerLiteral) return false;
    std::string_view text = token.text;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    return text.size() == 1 && text.front() == digit;
}

// A token of a result sequence.
struct Expected {
    // The kind of token the sequence needs at this place.
    TokenKind kind;
    // This field is read only when `kind` is IntegerLiteral; the other entries pass 0 and their
    // digit is ignored.
    char digit;  // the value of an integer literal
};

// Reads one token for each of `rest`, all of them whatever they are; true
// when every token read is the one expected.
bool readSequence(Parser& parser, std::initializer_list<Expected> rest) {
    // Stays false once any token has failed to match.
    bool matches = true;
    for (const Expected& expected : rest) {
        // Every expected token is consumed, even after a mismatch, so a sequence is always read to
        // its full length. For example, `1 - 2` reads both remaining tokens and then returns
        // false.
        const Token token = parser.next();
        const bool ok = expected.kind == TokenKind::IntegerLiteral ? isDigitLiteral(token, expected.digit)
                                                                   : token.kind == expected.kind;
        matches = matches && ok;
    }
    return matches;
}

// The codes match the ones parseResultLiteral assigns to the bare token forms. Any other text
// gives -1; the match is exact, so "1-0 " with a trailing space fails.
int resultCodeOfText(std::string_view text) {
    if (text == "1-0") return 0;
    if (text == "0-1") return 1;
    if (text == "1/2-1/2") return 2;
    if (text == "*") return 3;
    return -1;
}

}  // namespace

bool parseResultLiteral(Parser& parser, int& code) {
    // The first token is consumed whatever it is.
    const Token first = parser.next();
    switch (first.kind) {
    // A bare `*` is the only complete one-token form, so nothing more is read.
    case TokenKind::Star:
        code = 3;
        return true;
    case TokenKind::StringLiteral: {
        // Strips the two quotes, so the literal "1-0" is compared as 1-0.
        const std::string_view text = std::string_view(first.text).substr(1, first.text.size() - 2);
        const int literal = resultCodeOfText(text);
        // Unknown text fails with `code` left untouched.
        if (literal < 0) return false;
        code = literal;
        return true;
    }
    // Any other first token falls through to the forms spelled out in tokens.
    default: break;
    }
    constexpr TokenKind integer = TokenKind::IntegerLiteral;
    // A leading 0 can only begin 0 - 1. `code` is set before the rest is read, so it holds 1 even
    // when the sequence then fails.
    if (isDigitLiteral(first, '0')) {
        code = 1;
        return readSequence(parser, {{TokenKind::Minus, 0}, {integer, '1'}});
    }
    if (!isDigitLiteral(first, '1')) return false;
    // After a 1, the second token decides the form: `-` leads to 1 - 0 and `/` leads to 1 / 2 - 1
    // / 2.
    const Token second = parser.next();
    if (second.kind == TokenKind::Minus) {
        code = 0;
        return readSequence(parser, {{integer, '0'}});
    }
    // Any other second token fails, with two tokens already consumed.
    if (second.kind != TokenKind::Slash) return false;
    code = 2;
    return readSequence(parser, {{integer, '2'}, {TokenKind::Minus, 0}, {integer, '1'},
                                 {TokenKind::Slash, 0}, {integer, '2'}});
}

namespace {

// Copies the text between the surrounding quotes.
std::string literalText(const Token& literal) { return literal.text.substr(1, literal.text.size() - 2); }

// The value of a bound of a constant range: an integer, perhaps negated.
std::int64_t boundValue(const ZOLNode& bound) {
    // Any node that is not an Integer is read as a single-operand node. Negate flips the sign and
    // any other wrapper passes the value through, so `- 5` gives -5 and a doubled negation gives
    // 5.
    if (bound.kind == NodeKind::Integer) return static_cast<const IntegerNode&>(bound).value;
    const std::int64_t operand = boundValue(*static_cast<const OperandNode&>(bound).operand);
    return bound.kind == NodeKind::Negate ? -operand : operand;
}

class ZolHeaderHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        // The token is only peeked here, so the error points at whatever stands where `(` was
        // expected.
        const Token paren = parser->peek();
        if (paren.kind != TokenKind::LeftParen) {
            parser->report(paren.begin, "Missing opening parenthesis in 'zol' header");
            return nullptr;
        }
        parser->next();
        auto node = makeNodeAt<ZolHeaderNode>(token);
        // Each parameter word is consumed here. An end of input is not a parameter word, so
        // readParameter fails on it and the loop stops.
        while (parser->peek().kind != TokenKind::RightParen)
            if (!readParameter(parser->next(), *node)) return nullptr;
        parser->next();
        node->end = parser->currentToken.end;
        // The parser keeps a copy of the header, while the node itself is returned into the tree.
        parser->header = node->copy();
        return node;
    }

private:
    // Reports at `at` and returns false, so callers can return its result directly.
    bool fail(const Token& at, std::string_view message) {
        parser->report(at.begin, message);
        return false;
    }

    // One parameter, `word` already consumed; false after an error.
    bool readParameter(const Token& word, ZolHeaderNode& node) {
        switch (word.kind) {
        case TokenKind::KwGamenumber: return readRange(word, "gamenumber", node.gamenumber);
        case TokenKind::KwMatchcount: return readRange(word, "matchcount", node.matchcount);
        // `sort` must be followed by `matchcount`. Its range is stored in sortMatchcount, and
        // errors point at the `sort` word.
        case TokenKind::KwSort: {
            const Token next = parser->next();
            if (next.kind != TokenKind::KwMatchcount)
                return fail(next, "Expected 'matchcount' keyword to follow 'sort' in zol header");
            return readRange(word, "matchcount", node.sortMatchcount);
        }
        case TokenKind::KwInput: return readFile(word, node.input);
        case TokenKind::KwOutput: return readFile(word, node.output);
        case TokenKind::KwMatchstring: {
            const Token literal = parser->next();
            if (literal.kind != TokenKind::StringLiteral)
                return fail(literal, "Expected a quoted string following 'matchstring' in zol header");
            node.matchstring = literalText(literal);
            return true;
        }
        case TokenKind::KwResult: {
            // The first token is only peeked, for the error position: parseResultLiteral consumes
            // tokens and reports nothing itself.
            const Token first = parser->peek();
            int code = 0;
            if (!parseResultLiteral(*parser, code))
                return fail(first, "Expected one of the following after 'result' keyword in zol header: "
                                   "1-0, 0-1, 1/2-1/2, or *");
            node.result = code;
            return true;
        }
        // These flags may be repeated; a repeat sets the same value again.
        case TokenKind::KwSilent: node.silent = true; return true;
        case TokenKind::KwQuiet: node.quiet = true; return true;
        case TokenKind::KwVariations: node.variations = true; return true;
        default: return fail(word, "Invalid argument in zol header");
        }
    }

    bool readRange(const Token& word, std::string_view name, std::optional<HeaderRange>& out) {
        const std::string keyword = "'" + std::string(name) + "' keyword";
        // Each assignment to `out` replaces any earlier range, so `gamenumber 1 gamenumber 2`
        // keeps only the second one.
        const std::unique_ptr<RangeNode> range = parser->parseConstantRange(false);
        if (!range) return fail(word, "Expected constant range following " + keyword + " in zol header");
        const std::int64_t first = boundValue(*range->low);
        // A single bound stands for both ends, so `gamenumber 7` gives {7, 7}.
        const std::int64_t second = range->high ? boundValue(*range->high) : first;
        // Only the low bound is tested for a negative value. The check that follows forces the
        // high bound to be at least the low one, so `5 3` fails there.
        if (first < 0) return fail(word, "Range following " + keyword + " must consist of non-negative values");
        if (second < first)
            return fail(word, "Second value in range following " + keyword + " may not be less than first value");
        out = HeaderRange{first, second};
        return true;
    }

    bool readFile(const Token& word, std::optional<std::string>& out) {
        std::string name;
        // A missing name is reported at the keyword, since readFileName itself reports nothing.
        if (!parser->readFileName(name))
            return fail(word, "Missing filename after '" + word.text + "' keyword in zol header");
        // In secure mode the name is still consumed, so the header goes on parsing, but the name
        // is discarded with a warning.
        if (parser->secure)
            parser->report(word.begin, "'" + word.text + "' parameter ignored in secure mode", Severity::Warning);
        else
            out = std::move(name);
        return true;
    }
};

// `zolbegin` and `zolend`: a compound filter that runs once, listed for the
// driver when parsed outside lookahead.
template <class Node>
class ZolBodyHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        parser->report(token.begin, "The '" + token.text + "' filter is a Dravi extension", Severity::Info);
        // The `{` stays unread; the expression parse below starts from it.
        const Token brace = parser->peek();
        if (brace.kind != TokenKind::LeftBrace) {
            parser->report(brace.begin, "Missing '{' after '" + token.text + "'");
            return nullptr;
        }
        std::unique_ptr<ZOLNode> body;
        {
            // Brace elision is switched off only while the body is parsed, so a body holding a
            // single filter still arrives as a CompoundNode. The restorer's inner scope puts the
            // flag back before the checks below.
            const FlagRestorer keepBraces(parser->elideBraces);
            parser->elideBraces = false;
            body = parser->parseExpression(0);
        }
        if (!body) return nullptr;
        // The whole expression is parsed at 0, so a brace group followed by further operators can
        // come back as a node of some other kind.
        if (body->kind != NodeKind::Compound) {
            parser->report(token.begin, "The operand to '" + token.text + "' must be a compound filter",
                           Severity::Error, spanOf(*body));
            return nullptr;
        }
        auto node = makeNodeAt<Node>(token);
        // The kind check above makes this cast valid, and ownership of the body moves into the
        // node.
        node->body.reset(static_cast<CompoundNode*>(body.release()));
        node->end = parser->currentToken.end;
        // Only parses outside lookahead add to the driver's lists.
        if (parser->lookaheadDepth == 0) {
            node->listing = std::make_shared<const bool>(true);
            auto& list = node->kind == NodeKind::ZolBegin ? parser->beginBodies : parser->endBodies;
            // The entry holds the node's shared listing flag and a plain pointer to the body,
            // which the node owns.
            list.push_back({node->listing, node->body.get()});
        }
        return node;
    }
};

}  // namespace

bool Parser::readFileName(std::string& out) {
    // The tokens of a function body were cut when the body was stored, so
    // there the name is the next token, which must be a string literal.
    if (!instantiations.empty()) {
        if (peek().kind != TokenKind::StringLiteral) return false;
        out += literalText(next());
        return true;
    }
    // Outside a function body, the name is read straight from the source text instead of through
    // the lexer.
    const std::string_view text = source.text();
    // `position`, when present, is advanced in step with `cursor`.
    const auto advance = [this] {
        ++cursor;
        if (position) ++*position;
    };
    while (cursor < text.size() && ascii::isSpace(text[cursor])) advance();
    if (cursor >= text.size()) return true;
    // A quote hands the name over to the lexer, which reads it as a string literal.
    if (text[cursor] == '"') {
        const Token literal = next();
        if (literal.kind != TokenKind::StringLiteral) return false;
        out += literalText(literal);
        return true;
    }
    // A `)` straight away means that no name was given.
    if (text[cursor] == ')') return false;
    // A bare name runs until white space, a `)` or the byte the condition tests. So `output
    // out/x.pgn)` appends out/x.pgn to `out` and leaves the `)` for the header loop.
    while (cursor < text.size() && !ascii::isSpace(text[cursor]) && text[cursor] != ')' && text[cursor] != '\xFF') {
        out += text[cursor];
        advance();
    }
    return true;
}

void registerHeaderHandlers() {
    registerPrefix<ZolHeaderHandler>(TokenKind::KwZol);
    registerPrefix<ZolBodyHandler<ZolBeginNode>>(TokenKind::KwZolbegin);
    registerPrefix<ZolBodyHandler<ZolEndNode>>(TokenKind::KwZolend);
}

}  // namespace orvanta::zol
