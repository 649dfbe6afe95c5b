// FEN text in and out, with the variant extensions: promoted-piece marks "~",
// crazyhouse pockets (a ninth rank, brackets or trailing fields), Chess960
// castling by rook file letters and three-check counters in two forms.
//
// Reading is Position::setFromFen (fen_read.cpp); writing is formatFen and the
// board diagram (fen_write.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "chess/position.h"

namespace orvanta {

using FenErrorCode = std::uint32_t;

constexpr FenErrorCode FenInvalidCharacter = 0;
constexpr FenErrorCode FenInvalidNumber = 1;
constexpr FenErrorCode FenConsecutiveNumbers = 2;
constexpr FenErrorCode FenTooFewSquares = 3;
constexpr FenErrorCode FenTooManySquares = 4;
constexpr FenErrorCode FenTooFewRanks = 5;
constexpr FenErrorCode FenTooManyRanks = 6;
constexpr FenErrorCode FenInvalidSide = 7;
constexpr FenErrorCode FenInvalidCastling = 8;
constexpr FenErrorCode FenInvalidEnPassant = 9;
constexpr FenErrorCode FenInvalidHalfmoveClock = 10;
constexpr FenErrorCode FenInvalidFullmoveCounter = 11;
constexpr FenErrorCode FenIncomplete = 12;

// Indexed by FenErrorCode. Keep in sync with the codes above.
inline constexpr const char* fenErrorTexts[13] = {
    "invalid character",         "invalid number",
    "consecutive numbers",       "too few squares for rank",
    "too many squares for rank", "too few ranks",
    "too many ranks",            "invalid side descriptor",
    "invalid castling descriptor", "invalid en passant square",
    "invalid half-move clock",   "invalid fullmove counter",
    "incomplete FEN",
};

// One fault found by the reader: its code and the byte index in the text it
// refers to. Laid out as one 64-bit word, the code in the low half.
struct FenError {
    FenErrorCode code;
    std::uint32_t position;

    friend bool operator==(const FenError&, const FenError&) = default;
};
static_assert(sizeof(FenError) == 8);

struct FenOptions {
    bool alwaysMarkPromoted = false;  // "~" after promoted pieces in every variant
    bool zeroHalfmoveClock = false;   // write 0 for the half-move clock
    bool oneFullmoveNumber = false;   // write 1 for the fullmove number
    // Crazyhouse pockets: 0 as a ninth rank after "/", 1 in brackets after
    // the board, 2 as two trailing fields (the pocket, then the promoted squares).
    std::int32_t pocketForm = 1;
    // 0: "KQkq" where the rook is the outermost one, else its file letter;
    // anything else: always file letters.
    std::int32_t castlingForm = 0;
    // Three-check: 0 the checks still to give, after the en-passant field;
    // 1 the checks given, after the fullmove number; anything else: none.
    std::int32_t threeCheckForm = 0;
};

// Writes the FEN of `pos` into `out` (cleared first) and returns `out`.
std::string& formatFen(std::string& out, const Position& pos, const FenOptions& options);
// White's pocket in upper case (P, N, B, R, Q, K order), then Black's in lower case.
std::string pocketText(const Position& pos);
// Eight lines "8 r n b q k b n r " down to rank 1, then "  a b c d e f g h",
// each ending in a line feed; Unicode glyphs when `unicode` is set. Writes
// into `out` (cleared first) and returns it.
std::string& boardDiagram(std::string& out, const Position& pos, bool unicode);

}  // namespace orvanta
