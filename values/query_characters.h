// Byte classes of query text. Only ASCII bytes belong to a class; bytes of
// 0x80 and above are in none, whatever the locale or the signedness of char.
#pragma once

#include <cstddef>
#include <string_view>

#include "chess/ascii.h"

namespace orvanta::zol {

// Letters, digits, '_' and '$'.
constexpr bool isWordByte(char c) {
    return ascii::isLetter(c) || ascii::isDigit(c) || c == '_' || c == '$';
}

// The byte at `i`, or NUL past the end: the end of the text reads as a byte
// that belongs to no class, so look-ahead never runs off the text.
constexpr char byteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// Length of the run of word bytes that starts at `i`.
constexpr std::size_t wordRunLength(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (isWordByte(byteAt(text, i + n))) ++n;
    return n;
}

}  // namespace orvanta::zol
