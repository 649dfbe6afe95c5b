// The lexical rules of PGN that the lexer and the splitter share, so that
// both see the same white space and the same words: byte classes, and the
// classification of a word. Only ASCII bytes belong to any class but
// StringPart and CommentPart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pgn/annotation.h"
#include "pgn/token.h"

namespace orvanta::PGN::bytes {

constexpr std::uint8_t White = 1;      // blank, tab, newline, vertical tab, form feed, return
constexpr std::uint8_t WordStart = 2;  // letters, digits, "!", "+", "-", "=", "?", "@"
constexpr std::uint8_t WordPart = 4;   // letters, digits, "@", "!", "#", "+", ":", "=", "?", "_", "-", "/"
constexpr std::uint8_t Digit = 8;
constexpr std::uint8_t StringPart = 16;   // every byte but those of stringEnds (a quote, a backslash, a newline)
constexpr std::uint8_t CommentPart = 32;  // every byte but white space and braces

// The bytes that end a run of string bytes.
inline constexpr char stringEnds[] = {'"', '\\', '\n'};

namespace detail {
constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> table{};
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] |= White;
    for (int c = '0'; c <= '9'; ++c) table[c] |= WordStart | WordPart | Digit;
    for (int c = 'a'; c <= 'z'; ++c) table[c] |= WordStart | WordPart;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] |= WordStart | WordPart;
    for (int c : {'!', '+', '-', '=', '?', '@'}) table[c] |= WordStart;
    for (int c : {'@', '!', '#', '+', ':', '=', '?', '_', '-', '/'}) table[c] |= WordPart;
    for (int c = 0; c < 256; ++c) table[c] |= StringPart;
    for (const char c : stringEnds) table[static_cast<unsigned char>(c)] &= static_cast<std::uint8_t>(~StringPart);
    for (int c = 0; c < 256; ++c)
        if (!(table[c] & White) && c != '{' && c != '}') table[c] |= CommentPart;
    return table;
}
}  // namespace detail

inline constexpr std::array<std::uint8_t, 256> classes = detail::makeClasses();

// `c` is a byte value 0-255.
constexpr bool is(int c, std::uint8_t cls) { return (classes[static_cast<std::uint8_t>(c)] & cls) != 0; }

// White space as the lexer and the splitter skip it; false for the
// end-of-input value (a negative number) too.
constexpr bool isWhite(int c) { return c >= 0 && is(c, White); }

}  // namespace orvanta::PGN::bytes

namespace orvanta::PGN {

// The token a word makes (a word is a WordStart byte and the WordPart bytes
// after it): INTEGER (digits only), ANNOTATION or INVALID (a word that begins
// like a glyph, "--" excepted), ENDGAME ("1-0", "0-1", "1/2", "1/2-1/2") or
// SYMBOL. `value` receives the number of an INTEGER (kept in 32 bits) or the
// NAG of an ANNOTATION, else 0. Inline: the splitter calls it for every word.
inline PGNTokenType classifyWord(std::string_view word, std::uint32_t& value) {
    value = 0;
    const char first = word[0];
    if (bytes::is(static_cast<unsigned char>(first), bytes::Digit)) {
        std::uint32_t number = 0;  // wraps: the value is kept in 32 bits
        for (const char ch : word) {
            if (!bytes::is(static_cast<unsigned char>(ch), bytes::Digit)) {
                const bool result = word == "1-0" || word == "0-1" || word == "1/2" || word == "1/2-1/2";
                return result ? PGNTokenType::ENDGAME : PGNTokenType::SYMBOL;
            }
            number = number * 10 + static_cast<std::uint32_t>(ch - '0');
        }
        value = number;
        return PGNTokenType::INTEGER;
    }
    const bool glyphLike = first == '!' || first == '+' || first == '-' || first == '=' || first == '?';
    if (!glyphLike || word == "--") return PGNTokenType::SYMBOL;
    const AnnotationGlyph* glyph = findAnnotationGlyph(word);
    if (!glyph) return PGNTokenType::INVALID;
    value = glyph->nag;
    return PGNTokenType::ANNOTATION;
}

}  // namespace orvanta::PGN
