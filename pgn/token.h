// Tokens of the PGN lexer.
#pragma once

#include <cstdint>
#include <string>

#include "pgn/location.h"

namespace orvanta::PGN {

enum class PGNTokenType : std::uint8_t {
    INVALID = 0,     // a byte that starts no token, a misplaced "%", an unknown glyph
    INTEGER = 1,     // a word of digits
    SYMBOL = 2,      // any other word: moves, tag names, "--"
    STRING = 3,      // a quoted string
    PERIOD = 4,      // "."
    LBRACKET = 5,    // "["
    RBRACKET = 6,    // "]"
    LPAREN = 7,      // "("
    RPAREN = 8,      // ")"
    LANGLE = 9,      // "<"
    RANGLE = 10,     // ">"
    NAG = 11,        // "$" and digits
    COMMENT = 12,    // ";" to the end of the line
    BRCOMMENT = 13,  // "{" to the matching "}"
    ANNOTATION = 14, // a move-suffix glyph standing alone
    ENDGAME = 15,    // "*", "1-0", "0-1", "1/2", "1/2-1/2"
    ESCLINE = 16,    // "%" to the end of the line
    EndOfFile = 17,  // end of input (EOF is a macro of the C library)
};

// `begin` is the location right after the token's first byte was read, so
// its column is the 1-based column of that byte; `end` is the location after
// the token's last byte. One-byte punctuation tokens have an empty text and
// begin == end. `value` is the number of an INTEGER, NAG or ANNOTATION token
// and 0 otherwise.
struct PGNToken {
    PGNTokenType type = PGNTokenType::INVALID;
    PGNLocation begin;
    PGNLocation end;
    std::string text;
    std::uint32_t value = 0;
};

}  // namespace orvanta::PGN
