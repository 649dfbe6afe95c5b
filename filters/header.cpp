// The game-result notation of `result` and of the query header.

#include "filters/header.h"

#include <initializer_list>
#include <string_view>

#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

// An integer literal of the value `digit` (0 or 1), leading zeros allowed.
bool isDigitLiteral(const Token& token, char digit) {
    if (token.kind != TokenKind::IntegerLiteral) return false;
    std::string_view text = token.text;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    return text.size() == 1 && text.front() == digit;
}

// A token of a result sequence.
struct Expected {
    TokenKind kind;
    char digit;  // the value of an integer literal
};

// Reads one token for each of `rest`, all of them whatever they are; true
// when every token read is the one expected.
bool readSequence(Parser& parser, std::initializer_list<Expected> rest) {
    bool matches = true;
    for (const Expected& expected : rest) {
        const Token token = parser.next();
        const bool ok = expected.kind == TokenKind::IntegerLiteral ? isDigitLiteral(token, expected.digit)
                                                                   : token.kind == expected.kind;
        matches = matches && ok;
    }
    return matches;
}

int resultCodeOfText(std::string_view text) {
    if (text == "1-0") return 0;
    if (text == "0-1") return 1;
    if (text == "1/2-1/2") return 2;
    if (text == "*") return 3;
    return -1;
}

}  // namespace

bool parseResultLiteral(Parser& parser, int& code) {
    const Token first = parser.next();
    switch (first.kind) {
    case TokenKind::Star:
        code = 3;
        return true;
    case TokenKind::StringLiteral: {
        const std::string_view text = std::string_view(first.text).substr(1, first.text.size() - 2);
        const int literal = resultCodeOfText(text);
        if (literal < 0) return false;
        code = literal;
        return true;
    }
    default: break;
    }
    constexpr TokenKind integer = TokenKind::IntegerLiteral;
    if (isDigitLiteral(first, '0')) {
        code = 1;
        return readSequence(parser, {{TokenKind::Minus, 0}, {integer, '1'}});
    }
    if (!isDigitLiteral(first, '1')) return false;
    const Token second = parser.next();
    if (second.kind == TokenKind::Minus) {
        code = 0;
        return readSequence(parser, {{integer, '0'}});
    }
    if (second.kind != TokenKind::Slash) return false;
    code = 2;
    return readSequence(parser, {{integer, '2'}, {TokenKind::Minus, 0}, {integer, '1'},
                                 {TokenKind::Slash, 0}, {integer, '2'}});
}

}  // namespace orvanta::zol
