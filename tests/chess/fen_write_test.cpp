// Writing FEN and the board diagram.

#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"

namespace orvanta {
namespace {

// Checks the FEN writer and the text board. A canonical FEN read with setFromFen must come back
// unchanged from formatFen, and each option changes only the part its case names. Both writers
// clear the output string before writing, pocketText lists pocket pieces in a fixed order, and
// boardDiagram draws ranks 8 down to 1 with file letters below. Each table-driven test builds a
// fresh Position per case and sets the variant before reading the FEN. Failures are tagged with
// the case name. StandardFenOptions is the default-constructed option set.
constexpr FenOptions StandardFenOptions{};  // also the position report's
// Per the first case of OptionsChangeTheText, these options write the halfmove clock as 0 and the
// fullmove number as 1 whatever the position holds, so "12 40" becomes "0 1".
constexpr FenOptions CurrentFenOptions{.zeroHalfmoveClock = true, .oneFullmoveNumber = true};

// Reading then writing a canonical FEN gives the same text back.
TEST(FenWrite, RoundTrip) {
    // Cases that leave out options get StandardFenOptions through the member default, so only
    // cases testing another form name their options.
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        FenOptions options = StandardFenOptions;
    };
    // The cases fix the written forms. A ~ after a piece marks it promoted. Pockets appear in
    // brackets by default, as a ninth rank with pocketForm 0, or as trailing fields with
    // pocketForm 2. Three-check counters appear as remaining checks (2+3) by default, or as checks
    // given (+1+0) with threeCheckForm 1.
    const Case cases[] = {
        {"start", Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"1. e4", Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"capturable en passant", Standard, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 57"},
        {"some rights, clocks", Standard, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 12 40"},
        {"Chess960 outermost rooks", Chess960, "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1"},
        {"Chess960 inner short rook", Chess960, "4k3/8/8/8/8/8/8/RKR4R w CQ - 0 1"},
        {"Chess960 inner long rook", Chess960, "r1r1k3/8/8/8/8/8/8/4K3 b c - 0 1"},
        {"Chess960 file letters", Chess960, "4k3/8/8/8/8/8/8/RKR4R w CA - 0 1", {.castlingForm = 1}},
        {"crazyhouse in brackets", Crazyhouse, "4k3/8/8/8/8/8/8/3Q~K3[Qpp] b - - 0 1"},
        {"crazyhouse empty pockets", Crazyhouse, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"},
        {"crazyhouse ninth rank", Crazyhouse, "4k3/8/8/8/8/8/8/3Q~K3/PNbq w - - 0 1", {.pocketForm = 0}},
        {"crazyhouse ninth rank, empty", Crazyhouse, "4k3/8/8/8/8/8/8/4K3/ w - - 0 1", {.pocketForm = 0}},
        {"crazyhouse trailing fields", Crazyhouse, "4k3/8/8/8/8/8/8/3QK1R1 w - - 0 1 Qpp d1g1", {.pocketForm = 2}},
        {"crazyhouse trailing, empty", Crazyhouse, "4k3/8/8/8/8/8/8/4K3 w - - 0 1 - -", {.pocketForm = 2}},
        {"three-check remaining", ThreeCheck, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2+3 0 2"},
        {"three-check given", ThreeCheck, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2 +1+0",
         {.threeCheckForm = 1}},
        {"horde", Horde, "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1"},
        {"racing kings", RacingKings, "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"},
        {"king of the hill", KingOfTheHill, "8/8/8/3K4/8/8/8/4k3 b - - 9 30"},
        {"giveaway", Giveaway, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
        {"atomic", Atomic, "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
        {"marks outside crazyhouse", Standard, "4k3/8/8/8/8/8/8/Q~3K3 w - - 0 1", {.alwaysMarkPromoted = true}},
    };
    // One buffer serves every case and the comparison uses formatFen's return value; this relies
    // on the writer clearing the buffer first, which OutputIsClearedFirst checks.
    std::string out;
    for (const Case& c : cases) {
        Position pos;
        pos.setVariant(c.variant);
        // A failed read is reported but the case still writes, so a bad FEN shows up as two
        // failures under the same name.
        EXPECT_TRUE(pos.setFromFen(c.fen, nullptr)) << c.name;
        EXPECT_EQ(formatFen(out, pos, c.options), c.fen) << c.name;
    }
}

TEST(FenWrite, OptionsChangeTheText) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        FenOptions options;
        const char* expected;
    };
    // Each case reads fen, writes it with its options and expects a different text. For example,
    // "2+3" after one White check is written as "+1+0" under form 1 and dropped under form 2, and
    // remaining counts above three are written as none given.
    const Case cases[] = {
        {"current FEN fixes the clocks", Standard, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 12 40", CurrentFenOptions,
         "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"file letters for the start", Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {.castlingForm = 7}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
        {"Chess960 letters for outermost rooks", Chess960, "4k3/8/8/8/8/8/8/RKR5 w CA - 0 1", StandardFenOptions,
         "4k3/8/8/8/8/8/8/RKR5 w KQ - 0 1"},
        {"promoted marks only in crazyhouse", Standard, "4k3/8/8/8/8/8/8/Q~3K3 w - - 0 1", StandardFenOptions,
         "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1"},
        {"crazyhouse trailing fields drop the marks", Crazyhouse, "4k3/8/8/8/8/8/8/3Q~K3[Qpp] b - - 0 1",
         {.pocketForm = 2}, "4k3/8/8/8/8/8/8/3QK3 b - - 0 1 Qpp d1"},
        {"unknown pocket form writes no pocket", Crazyhouse, "4k3/8/8/8/8/8/8/3Q~K3[Qpp] b - - 0 1",
         {.pocketForm = 5}, "4k3/8/8/8/8/8/8/3Q~K3 b - - 0 1"},
        {"three-check after one white check, form 0", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 b - - 2+3 1 1",
         StandardFenOptions, "4k3/8/8/8/8/8/8/4K3 b - - 2+3 1 1"},
        {"three-check after one white check, form 1", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 b - - 2+3 1 1",
         {.threeCheckForm = 1}, "4k3/8/8/8/8/8/8/4K3 b - - 1 1 +1+0"},
        {"three-check counters off", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 b - - 2+3 1 1", {.threeCheckForm = 2},
         "4k3/8/8/8/8/8/8/4K3 b - - 1 1"},
        {"more than three remaining count as none given", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 w - - 5+9 0 1",
         {.threeCheckForm = 1}, "4k3/8/8/8/8/8/8/4K3 w - - 0 1 +0+0"},
        {"no counters outside three-check", Standard, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {.threeCheckForm = 1},
         "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    };
    std::string out;
    for (const Case& c : cases) {
        Position pos;
        pos.setVariant(c.variant);
        // The read result is not checked here; these cases concern only what the writer produces
        // from the position that was read.
        pos.setFromFen(c.fen, nullptr);
        EXPECT_EQ(formatFen(out, pos, c.options), c.expected) << c.name;
    }
}

// Both writers must discard text already in out; a leftover prefix would break the equality here
// and the start-anchored search below.
TEST(FenWrite, OutputIsClearedFirst) {
    Position pos;
    pos.setStandard();
    std::string out = "left over";
    EXPECT_EQ(formatFen(out, pos, StandardFenOptions), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    out = "left over";
    // rfind with start 0 can only match at index 0, so this requires the diagram to begin with the
    // eighth rank rather than after "left over".
    EXPECT_EQ(boardDiagram(out, pos, false).rfind("8 r n b", 0), 0u);
}

TEST(FenWrite, PocketText) {
    Position pos;
    pos.setVariant(Crazyhouse);
    // Pieces go in unordered. The expected text shows the output order: White before Black, and
    // within each colour pawns, knights, bishops, rooks, queens and kings, with duplicates kept.
    pos.setFromFen("8/8/8/8/8/8/8/8[kqrbnpKQRBNPPp] w - - 0 1", nullptr);
    EXPECT_EQ(pocketText(pos), "PPNBRQKppnbrqk");
    // An empty bracket gives an empty string, not a placeholder.
    pos.setFromFen("8/8/8/8/8/8/8/8[] w - - 0 1", nullptr);
    EXPECT_EQ(pocketText(pos), "");
}

TEST(FenWrite, BoardDiagram) {
    Position pos;
    pos.setStandard();
    std::string out;
    // Each rank line holds the rank number, then every square as a letter or a dot followed by a
    // space, so rank lines end in a space while the file-letter line does not.
    EXPECT_EQ(boardDiagram(out, pos, false),
              "8 r n b q k b n r \n"
              "7 p p p p p p p p \n"
              "6 . . . . . . . . \n"
              "5 . . . . . . . . \n"
              "4 . . . . . . . . \n"
              "3 . . . . . . . . \n"
              "2 P P P P P P P P \n"
              "1 R N B Q K B N R \n"
              "  a b c d e f g h\n");
    pos.setFromFen("4k3/8/8/8/8/8/8/4K2Q w - - 0 1", nullptr);
    // With the last argument true, pieces are drawn as Unicode chess symbols instead of letters,
    // while empty squares stay dots; out still holds the previous diagram, so this also relies on
    // clearing.
    EXPECT_EQ(boardDiagram(out, pos, true),
              "8 . . . . \u265A . . . \n"
              "7 . . . . . . . . \n"
              "6 . . . . . . . . \n"
              "5 . . . . . . . . \n"
              "4 . . . . . . . . \n"
              "3 . . . . . . . . \n"
              "2 . . . . . . . . \n"
              "1 . . . . \u2654 . . \u2655 \n"
              "  a b c d e f g h\n");
}

}  // namespace
}  // namespace orvanta
