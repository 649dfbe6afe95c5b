// Byte classification for text that may come from untrusted input (FEN tags,
// variant names). Only ASCII counts: bytes of 0x80 and above are never
// letters, digits or blanks, whatever the locale or the signedness of char,
// and nothing here has undefined behaviour for any byte.
#pragma once

namespace orvanta::ascii {

constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isLetter(char c) { return isUpper(c) || isLower(c); }
constexpr char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace orvanta::ascii
