// The legality messages: the texts of the table and the placeholder rules,
// including formats and arguments that do not fit together.

#include <gtest/gtest.h>

#include "chess/legality.h"
#include "tests/chess/square_text.h"

namespace orvanta::test {
namespace {

LegalityArgument color(Color c) { return {ArgColor, c}; }
LegalityArgument count(std::uint64_t n) { return {ArgCount, n}; }
LegalityArgument set(std::string_view names) { return {ArgBitboard, squares(names)}; }

TEST(LegalityMessages, Texts) {
    struct Case {
        LegalityMessage message;
        const char* text;
    };
    // Each message holds an id, its arguments in the order its format reads them, and the detail
    // flag; ids without a text, here 38 and -1, give the same fallback text.
    const Case cases[] = {
        {{7, {count(1), set("e1")}, false}, "Pawn present on Rank 1 (square e1)"},
        {{7, {count(2), set("a1 h1")}, false}, "Pawns present on Rank 1 (squares a1, h1)"},
        {{15, {color(White), count(2), color(Black), count(0), count(0)}, false},
         "White Pawn structure implies 2 captures but Black is not missing any pieces"},
        {{15, {color(White), count(2), color(Black), count(1), count(1)}, false},
         "White Pawn structure implies 2 captures but Black is only missing 1 piece"},
        {{20, {count(3), color(Black), count(1), count(1), count(0)}, false},
         "Position implies 3 Black Pawn promotions but only 1 promotion is possible"},
        {{23,
          {count(2), {ArgSquareColor, Dark}, {ArgPiece, WhiteBishop}, set("c1 e3"), count(1), count(0)},
          false},
         "Presence of 2 dark-square White Bishops (squares c1, e3) implies at least 1 promotion"},
        {{23,
          {count(2), {ArgSquareColor, Dark}, {ArgPiece, WhiteBishop}, set("c1 e3"), count(1), count(1)},
          true},
         "Presence of 2 dark-square White Bishops on trapped promotion squares (squares c1, e3) implies "
         "at least 1 promotion"},
        {{32, {color(White), count(0)}, true}, "Existing White pawn structure already implies 0 captures"},
        {{34, {set("a2"), {ArgFileSet, 0x0A}}, true},
         "Promotion cost calculated using pawn start square a2 and promotion files b, d"},
        {{22, {count(3), {ArgPiece, WhiteKnight}, set("b1 c1 g1"), count(1)}, true},
         "Presence of 3 White Knights (squares b1, c1, g1) implies at least 1 promotion"},
        {{27, {{ArgLateral, 1}, {ArgPiece, BlackRook}, set("h7 g8 h8")}, true},
         "Missing Kingside Black Rook could not have escaped confined area (squares h7, g8, h8)"},
        {{35, {color(Black), color(White), {ArgSquare, sq("d8")}, {ArgPieceType, Queen}}, false},
         "All of Black's missing pieces were captured by White Pawns currently on the board but missing "
         "trapped d8 Queen could not have been captured by one of these Pawns"},
        {{0, {}, false}, "Valid board"},
        {{38, {}, false}, "Uknown message"},
        {{-1, {}, false}, "Uknown message"},
    };
    // The expected text is also the failure tag, so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(legalityMessageText(c.message), c.text) << c.text;
}

TEST(LegalityMessages, Placeholders) {
    struct Case {
        const char* format;
        std::vector<LegalityArgument> args;
        const char* text;
    };
    // Arguments are read at narrower widths: count 0x10001 prints as 1, file set 0x101 as "file a"
    // and square 0x104 as e1, while 0x140 leaves 64 in the low byte and is out of range. A
    // placeholder with '-' instead of an index expands to nothing and consumes the '-'.
    const Case cases[] = {
        {"100%% sure", {}, "100% sure"},
        {"a%count-b", {count(5)}, "ab"},
        {"a%5b", {}, "a???b"},
        {"a%-b", {}, "ab"},
        {"%foo0", {count(1)}, "???"},
        {"%lateral0", {{ArgLateral, 0}}, "Queenside"},
        {"%lateral0", {{ArgLateral, 1}}, "Kingside"},
        {"%lateral0", {{ArgLateral, 7}}, "Kingside"},
        {"%count0 item%s0", {count(0x10001)}, "1 item"},
        {"%count0 item%s0", {count(0)}, "0 items"},
        {"%fileset0", {{ArgFileSet, 0}}, ""},
        {"%fileset0", {{ArgFileSet, 0x101}}, "file a"},
        {"%bitboard0", {{ArgBitboard, 0}}, ""},
        {"%choose{x|}0.", {count(1)}, "."},
        {"%choose{a%choose{b|c}1|d}0", {count(0), count(1)}, "ac"},
        {"%choose.0", {count(0)}, "0"},
        {"%choose{a|b}x", {count(0)}, ""},
        // Arguments the format does not fit: never read beyond them.
        {"a%count3b", {count(1)}, "a???b"},
        {"a%choose{x|y}4b", {}, "a???b"},
        {"%square0", {{ArgSquare, 64}}, "???"},
        {"%square0", {{ArgSquare, 0x140}}, "???"},
        {"%square0", {{ArgSquare, 0x104}}, "e1"},
        {"a%choose{x|y}0b", {count(2)}, "ab"},
        {"%color0 %piece0 %piecetype0 %squarecolor0", {count(~0ULL)}, "Invalid Invalid Invalid Invalid"},
        // A format that ends inside a placeholder ends there.
        {"a%", {}, "a"},
        {"a%count", {count(1)}, "a"},
        {"a%choose", {count(1)}, "a"},
        {"a%choose{x|y", {count(1)}, "a"},
        {"a%choose{x|y}", {count(1)}, "a"},
    };
    // The format is the failure tag, since several cases share the same expected text.
    for (const Case& c : cases) EXPECT_EQ(expandLegalityFormat(c.format, c.args), c.text) << c.format;
}

}  // namespace
}  // namespace orvanta::test
