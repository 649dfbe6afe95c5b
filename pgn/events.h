// The records the PGN game loop hands to its hooks, and the result of
// reading one game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pgn/location.h"

namespace orvanta::PGN {

enum class PGNParseStatus : std::int32_t {
    Ok = 0,          // a game was read and the error list is empty
    Errors = 1,      // a game was read, with errors
    EndOfInput = 2,  // no game was left
};

// Result codes passed to PGNParser::onGameEnd. Codes 0 to 3 are also the
// values of Game::result.
constexpr std::int32_t ResultWhiteWins = 0;  // "1-0"
constexpr std::int32_t ResultBlackWins = 1;  // "0-1"
constexpr std::int32_t ResultDraw = 2;       // "1/2-1/2" or "1/2"
constexpr std::int32_t ResultUnknown = 3;    // "*"
constexpr std::int32_t ResultNone = 4;       // the game was not terminated

// The result token of a code: "*" also for ResultNone, "???" out of range.
constexpr std::string_view resultText(std::int32_t result) {
    switch (result) {
    case ResultWhiteWins: return "1-0";
    case ResultBlackWins: return "0-1";
    case ResultDraw: return "1/2-1/2";
    case ResultUnknown:
    case ResultNone: return "*";
    default: return "???";
    }
}

// Parts that are missing (an empty tag, a tag without value) keep empty
// strings and all-zero locations.
struct PGNTagPair {
    std::string name;
    std::string value;
    PGNLocation begin;  // just after the "["
    PGNLocation end;    // the begin location of the "]" token
    PGNLocation nameBegin;
    PGNLocation nameEnd;
    PGNLocation valueBegin;
    PGNLocation valueEnd;
};

constexpr std::int32_t LineComment = 0;   // ";" to the end of the line
constexpr std::int32_t BraceComment = 1;  // "{" ... "}"

struct PGNComment {
    std::int32_t kind = BraceComment;
    std::string text;
    PGNLocation begin;
    PGNLocation end;
};

struct PGNNag {
    std::uint8_t value = 0;  // the low 8 bits of the number
    std::string text;        // "$" and the digits as written
    PGNLocation begin;
    PGNLocation end;
};

struct PGNAnnotation {
    std::uint8_t nag = 0;
    PGNLocation begin;
    PGNLocation end;
};

struct PGNMove {
    std::string text;  // the SYMBOL as written, suffix glyphs included
    PGNLocation begin;
    PGNLocation end;
};

}  // namespace orvanta::PGN
