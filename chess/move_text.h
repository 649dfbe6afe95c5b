// Codes of move-text reading: the notation a caller asks for and the result
// of Position::parseMove, each result with a fixed message text.
#pragma once

#include <cstdint>

namespace orvanta {

// Standard algebraic notation is the only notation there is.
using Notation = std::uint32_t;
constexpr Notation SanNotation = 0;

using MoveParseResult = std::uint32_t;
constexpr MoveParseResult MoveParseSuccess = 0;
constexpr MoveParseResult MoveParseInvalidCharacter = 1;
constexpr MoveParseResult MoveParseInvalidCastling = 2;
constexpr MoveParseResult MoveParseExtraneousCharacter = 3;
constexpr MoveParseResult MoveParseBadCastlingPermission = 4;
constexpr MoveParseResult MoveParseIllegalMove = 5;
constexpr MoveParseResult MoveParseIllegalPromotion = 6;
constexpr MoveParseResult MoveParseMalformed = 7;
constexpr MoveParseResult MoveParseAmbiguous = 8;

// The message of a result code 0 to 8 ("success", "illegal move", ...).
const char* moveParseMessage(MoveParseResult result);

}  // namespace orvanta
