// Names of squares, pieces, colours, directions and variants.

#include <gtest/gtest.h>

#include "chess/chess.h"
#include "tests/chess/square_text.h"

namespace orvanta {
namespace {

using test::squares;

// Each alias must map to its Variant through variantFromName. The table also fixes which
// near-misses are rejected, so any loosening of the matching shows up as a failure on one specific
// quoted name.
TEST(Names, VariantAliases) {
    struct Case {
        const char* name;
        Variant expected;
    };
    // Worked cases from the table: "fischerandom" with one r is accepted while "fischerrandom"
    // with two is not. "chess 960" with a space is rejected. "Standard" sits in the exact-names
    // group yet still gives Standard, because only letter case is ignored.
    const Case cases[] = {
        {"standard", Standard},        {"chess", Standard},
        {"classical", Standard},       {"normal", Standard},
        {"illegal", Standard},         {"from position", Standard},
        {"crazyhouse", Crazyhouse},    {"crazy house", Crazyhouse},
        {"house", Crazyhouse},         {"zh", Crazyhouse},
        {"chess960", Chess960},        {"fischerandom", Chess960},
        {"king of the hill", KingOfTheHill}, {"kingofthehill", KingOfTheHill},
        {"koth", KingOfTheHill},       {"horde", Horde},
        {"horde chess", Horde},        {"three-check", ThreeCheck},
        {"three check", ThreeCheck},   {"threecheck", ThreeCheck},
        {"three check chess", ThreeCheck}, {"3-check", ThreeCheck},
        {"3check", ThreeCheck},        {"suicide", Suicide},
        {"suicide chess", Suicide},    {"giveaway", Giveaway},
        {"giveaway chess", Giveaway},  {"give away", Giveaway},
        {"give away chess", Giveaway}, {"antichess", Giveaway},
        {"losers", Losers},            {"atomic", Atomic},
        {"atomic chess", Atomic},      {"atom", Atomic},
        {"racing kings", RacingKings}, {"racing", RacingKings},
        {"race", RacingKings},         {"racingkings", RacingKings},
        // Case does not matter.
        {"Three-Check", ThreeCheck},   {"KOTH", KingOfTheHill},
        {"Crazy House", Crazyhouse},   {"FischeRandom", Chess960},
        // Only exact names count.
        {"", UnknownVariant},          {" koth", UnknownVariant},
        {"koth ", UnknownVariant},     {"kothx", UnknownVariant},
        {"atomi", UnknownVariant},     {"chess 960", UnknownVariant},
        {"fischerrandom", UnknownVariant}, {"Standard", Standard},
        // Bytes above 0x7f are no letters and change nothing.
        {"\xC3\x84tomic", UnknownVariant}, {"atomic\xFF", UnknownVariant},
    };
    // The name is printed between quotes so that an empty alias, or one padded with spaces, stays
    // visible in the failure message.
    for (const Case& c : cases) EXPECT_EQ(variantFromName(c.name), c.expected) << '"' << c.name << '"';
}

TEST(Names, VariantDisplayNames) {
    const char* expected[] = {"Standard", "Crazyhouse", "Chess960", "Horde",        "King of the Hill", "Three-Check",
                              "Suicide",  "Giveaway",   "Losers",   "Atomic",       "Racing Kings",     "unknown",
                              "???"};
    for (Variant v = 0; v < 13; ++v) EXPECT_EQ(variantDisplayName(v), expected[v]) << v;
    EXPECT_EQ(variantDisplayName(0xFFFFFFFFu), "???");
}

// Every actual string is produced while the table is built, before any comparison runs.
TEST(Names, CodeNamesAndTheirInvalidTexts) {
    struct Case {
        const char* what;
        const char* actual;
        const char* expected;
    };
    // Squares are numbered rank * 8 + file from a1 = 0, so 7 is h1, 56 is a8 and 28 = 3 * 8 + 4 is
    // e4. Direction codes beyond 14 give "Invalid Direction", while colours, square colours, piece
    // types and pieces fall back to plain "Invalid". Within each piece type the Black code comes
    // first, so BlackPawn is 0 and WhitePawn is 1.
    const Case cases[] = {
        {"square 0", squareName(0), "a1"},
        {"square 7", squareName(7), "h1"},
        {"square 56", squareName(56), "a8"},
        {"square 63", squareName(63), "h8"},
        {"square 28", squareName(28), "e4"},
        {"direction 0", directionName(Right), "right"},
        {"direction 1", directionName(Up), "up"},
        {"direction 2", directionName(NorthEast), "northeast"},
        {"direction 3", directionName(NorthWest), "northwest"},
        {"direction 4", directionName(Left), "left"},
        {"direction 5", directionName(Down), "down"},
        {"direction 6", directionName(SouthWest), "southwest"},
        {"direction 7", directionName(SouthEast), "southeast"},
        {"direction 8", directionName(Diagonal), "diagonal"},
        {"direction 9", directionName(MainDiagonal), "maindiagonal"},
        {"direction 10", directionName(OffDiagonal), "offdiagonal"},
        {"direction 11", directionName(Orthogonal), "orthogonal"},
        {"direction 12", directionName(Vertical), "vertical"},
        {"direction 13", directionName(Horizontal), "horizontal"},
        {"direction 14", directionName(AnyDirection), "anydirection"},
        {"direction 15", directionName(15), "Invalid Direction"},
        {"direction 255", directionName(255), "Invalid Direction"},
        {"colour 0", colorName(White), "White"},
        {"colour 1", colorName(Black), "Black"},
        {"colour 2", colorName(2), "Invalid"},
        {"square colour 0", squareColorName(Light), "light"},
        {"square colour 1", squareColorName(Dark), "dark"},
        {"square colour 2", squareColorName(2), "Invalid"},
        {"piece type 0", pieceTypeName(Pawn), "Pawn"},
        {"piece type 1", pieceTypeName(Knight), "Knight"},
        {"piece type 2", pieceTypeName(Bishop), "Bishop"},
        {"piece type 3", pieceTypeName(Rook), "Rook"},
        {"piece type 4", pieceTypeName(Queen), "Queen"},
        {"piece type 5", pieceTypeName(King), "King"},
        {"piece type 6", pieceTypeName(6), "Invalid"},
        {"piece 0", pieceName(BlackPawn), "Black Pawn"},
        {"piece 1", pieceName(WhitePawn), "White Pawn"},
        {"piece 2", pieceName(BlackKnight), "Black Knight"},
        {"piece 3", pieceName(WhiteKnight), "White Knight"},
        {"piece 4", pieceName(BlackBishop), "Black Bishop"},
        {"piece 5", pieceName(WhiteBishop), "White Bishop"},
        {"piece 6", pieceName(BlackRook), "Black Rook"},
        {"piece 7", pieceName(WhiteRook), "White Rook"},
        {"piece 8", pieceName(BlackQueen), "Black Queen"},
        {"piece 9", pieceName(WhiteQueen), "White Queen"},
        {"piece 10", pieceName(BlackKing), "Black King"},
        {"piece 11", pieceName(WhiteKing), "White King"},
        {"piece 12", pieceName(NoPiece), "Invalid"},
        {"piece 200", pieceName(200), "Invalid"},
    };
    // EXPECT_STREQ compares characters, so a name function may return any pointer whose text
    // matches.
    for (const Case& c : cases) EXPECT_STREQ(c.actual, c.expected) << c.what;
}

TEST(Names, PieceLettersAndGlyphs) {
    // The letter at each index is the letter of that piece code: lowercase for Black, uppercase
    // for White, and '.' at index 12 for NoPiece.
    EXPECT_STREQ(pieceLetters, "pPnNbBrRqQkK.");
    // Filled figures for Black, outlined ones for White, by piece code.
    const char* glyphs[13] = {"\u265F", "\u2659", "\u265E", "\u2658", "\u265D", "\u2657", "\u265C",
                              "\u2656", "\u265B", "\u2655", "\u265A", "\u2654", "."};
    // The loop includes NoPiece, so the '.' shown for an empty square is checked as well. int(p)
    // makes the failure message show the code as a number.
    for (PieceCode p = 0; p <= NoPiece; ++p) EXPECT_STREQ(pieceGlyphs[p], glyphs[p]) << "piece " << int(p);
    // The round trip covers only the twelve real pieces; '.' is checked below together with other
    // characters that name no piece.
    for (PieceCode p = 0; p < 12; ++p) EXPECT_EQ(pieceFromLetter(pieceLetters[p]), p) << pieceLetters[p];
    // '\0' makes sure the string terminator of pieceLetters is never taken for a piece, and '\xE2'
    // is a byte above 0x7f.
    for (const char c : {'x', '.', '1', '0', ' ', '\0', '~', '\xE2'}) EXPECT_EQ(pieceFromLetter(c), NoPiece) << int(c);
}

TEST(Names, SquareSetText) {
    // Squares are listed in ascending square number, comma-separated, whatever order the set was
    // written in.
    EXPECT_EQ(squareSetText(squares("h8 a1 e4")), "a1,e4,h8");
    EXPECT_EQ(squareSetText(squares("c5")), "c5");
    // An empty set gives an empty string, with no stray comma.
    EXPECT_EQ(squareSetText(0), "");
    // h1 is square 7 and a2 is square 8, so h1 comes first: the order is by number, not by file
    // letter.
    EXPECT_EQ(squareSetText(squares("h1 a2")), "h1,a2");
    // The full board gives 64 two-character names joined by 63 commas: 64 * 2 + 63 = 191 = 64 * 3
    // - 1.
    EXPECT_EQ(squareSetText(~Bitboard{0}).size(), 64u * 3 - 1);
}

}  // namespace
}  // namespace orvanta
