// The lexer: one token of query text per call.
//
// It knows no grammar and reports nothing; a byte it cannot place becomes an
// Invalid token for the parser to complain about. At a token start it tries,
// in order: captured-group references (`\12`, `\-3`), piece designators,
// operators, keywords, integers, string literals and identifiers. Designators
// come before keywords and names, so the designator scan's acceptance rule
// decides whether `a`, `ab` or `Ka1b` is a designator. The byte 0xFF ends the
// input wherever a token could start, and ends a comment or makes a string
// literal unterminated elsewhere. The end of a chunk's text does the same to
// a comment or string literal that opens in it, so that a query file or a
// query given on the command line that ends inside one does not swallow the
// braces and filters the command line appends after it.
//
// Every classification works on a view of the rest of the text and looks
// ahead through byteAt, so nothing is copied but the token's own text and
// nothing is read past the last byte.

#include <string_view>

#include "frontend/parser.h"
#include "values/query_characters.h"

namespace orvanta::zol {
namespace {

constexpr char EndMarker = '\xFF';

struct Lexeme {
    TokenKind kind;
    std::size_t length;      // bytes consumed
    bool endAtBegin = false;  // Invalid tokens end where they begin
};

// Past the end of a block comment whose opening "/*" ends before `i`: after
// the first "*/", a consumed 0xFF, or the end of the text.
std::size_t blockCommentEnd(std::string_view text, std::size_t i) {
    while (i < text.size()) {
        const char c = text[i++];
        if (c == EndMarker) return i;
        if (c == '*' && byteAt(text, i) == '/') return i + 1;
    }
    return i;
}

// Past the end of a line comment: after the first newline, carriage return or
// 0xFF, or the end of the text.
std::size_t lineCommentEnd(std::string_view text, std::size_t i) {
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '\n' || c == '\r' || c == EndMarker) return i;
    }
    return i;
}

// Past the white space and comments from offset `i` of the source's text; a
// comment ends at the end of the chunk text it opens in at the latest.
std::size_t blankEnd(const QuerySource& source, std::size_t i) {
    const std::string_view all = source.text();
    for (;;) {
        const char c = byteAt(all, i);
        if (ascii::isSpace(c)) {
            ++i;
            continue;
        }
        if (c != '/') return i;
        const std::string_view text = all.substr(0, source.textEndAt(i));
        if (byteAt(text, i + 1) == '*') {
            i = blockCommentEnd(text, i + 2);
        } else if (byteAt(text, i + 1) == '/') {
            i = lineCommentEnd(text, i + 2);
        } else {
            return i;
        }
    }
}

std::size_t digitRunLength(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (ascii::isDigit(byteAt(text, i + n))) ++n;
    return n;
}

// `\` and digits, or `\-` and digits; length 0 for anything else.
Lexeme capturedGroup(std::string_view text) {
    if (ascii::isDigit(byteAt(text, 1))) {
        return {TokenKind::CapturedGroupString, 1 + digitRunLength(text, 1)};
    }
    if (byteAt(text, 1) == '-' && ascii::isDigit(byteAt(text, 2))) {
        return {TokenKind::CapturedGroupIndex, 2 + digitRunLength(text, 2)};
    }
    return {TokenKind::Invalid, 0};
}

// A string literal runs to the next double quote; without one before the end
// of the text or a 0xFF byte it is an Invalid token of what was read.
Lexeme stringLiteral(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') return {TokenKind::StringLiteral, i + 1};
        if (text[i] == EndMarker) return {TokenKind::Invalid, i, true};
    }
    return {TokenKind::Invalid, text.size(), true};
}

// Operators, keywords, integers, identifiers and stray bytes, for a
// non-empty text that starts a token and is not a string literal.
Lexeme classify(std::string_view text) {
    if (const TokenRow* row = matchOperator(text)) return {row->kind, row->text.size()};
    const std::size_t word = wordRunLength(text, 0);
    if (const TokenRow* row = findKeyword(text.substr(0, word))) return {row->kind, word};
    const char c = text[0];
    if (ascii::isDigit(c)) return {TokenKind::IntegerLiteral, digitRunLength(text, 0)};
    if (word != 0) return {TokenKind::Identifier, word};
    return {TokenKind::Invalid, 1, true};
}

}  // namespace

Token Parser::scanToken() {
    ++tokensScanned;
    if (!instantiations.empty()) {
        FunctionInstantiation& body = instantiations.back();
        if (body.bodyTokens && body.nextToken < body.bodyTokens->size()) {
            return (*body.bodyTokens)[body.nextToken++];
        }
        return Token{TokenKind::Eof, std::nullopt, std::nullopt, "<EOF>"};
    }
    const std::string_view all = source.text();
    const auto advance = [this](std::size_t n) {
        cursor += n;
        if (position) *position += n;
    };
    const auto rest = [&] { return cursor < all.size() ? all.substr(cursor) : std::string_view{}; };
    advance(blankEnd(source, cursor) - cursor);
    const std::string_view text = rest();
    if (text.empty() || text[0] == EndMarker) return Token{TokenKind::Eof, position, position, "<EOF>"};

    Lexeme lexeme{TokenKind::Invalid, 0};
    if (text[0] == '\\') lexeme = capturedGroup(text);
    if (lexeme.length == 0) {
        PieceDesignator unused;
        const std::uint64_t length = scanPieceDesignator(text, 0, unused);
        if (length != 0)
            lexeme = Lexeme{TokenKind::PieceDesignator, length};
        else if (text[0] == '"')
            // Ends within the chunk text it opens in at the latest.
            lexeme = stringLiteral(text.substr(0, source.textEndAt(cursor) - cursor));
        else
            lexeme = classify(text);
    }
    Token token{lexeme.kind, position, position, std::string(text.substr(0, lexeme.length))};
    advance(lexeme.length);
    if (position && !lexeme.endAtBegin) token.end = *position == 0 ? 0 : *position - 1;
    return token;
}

}  // namespace orvanta::zol
