// Piece designators: the scanner's grammar and acceptance rule, its bounds at
// every cut of the text, and the squares a designator names on a position.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chess/position.h"
#include "frontend/frontend.h"
#include "tests/ast/build.h"
#include "tests/chess/square_text.h"

namespace orvanta::zol {
namespace {

using orvanta::test::squares;

using test::pieceClassBits;

constexpr Bitboard AFile = FileA;

// length is the number of bytes scanned. A nullopt for squares or pieces means the designator does
// not restrict that part: "." evaluates to every square, while "[]" restricts pieces to none.
struct ScanCase {
    std::string text;
    std::uint64_t length;
    std::optional<Bitboard> squares;
    std::optional<std::uint16_t> pieces;
};

// The scan may stop short of the text. "+", "-", ")" or a non-ASCII byte after a complete
// designator ends it, as in "Ka1+" giving 3. A square range that cannot be completed falls back to
// the part before it, as in "a1-9" giving 2 and "K[e1" giving 1. Repeated piece letters collapse
// to one.
const std::vector<ScanCase> acceptedCases = {
    {".", 1, std::nullopt, std::nullopt},
    {". x", 1, std::nullopt, std::nullopt},
    {"a1", 2, squares("a1"), std::nullopt},
    {"aa1", 3, squares("a1"), pieceClassBits("a")},
    {"ba1", 3, squares("a1"), pieceClassBits("b")},
    {"a", 1, std::nullopt, pieceClassBits("a")},
    {"_", 1, std::nullopt, pieceClassBits("_")},
    {"A", 1, std::nullopt, pieceClassBits("A")},
    {"[Kk]", 4, std::nullopt, pieceClassBits("Kk")},
    {"[QQ]", 4, std::nullopt, pieceClassBits("Q")},
    {"[Aa_]", 5, std::nullopt, pieceClassBits("Aa_")},
    {"[]", 2, std::nullopt, std::uint16_t{0}},
    {"a-h1", 4, Rank1, std::nullopt},
    {"h-a1", 4, Rank1, std::nullopt},
    {"a1-8", 4, AFile, std::nullopt},
    {"a8-1", 4, AFile, std::nullopt},
    {"a-h1-8", 6, AllSquares, std::nullopt},
    {"e5-4", 4, squares("e4 e5"), std::nullopt},
    {"[a1,c3-5]", 9, squares("a1 c3 c4 c5"), std::nullopt},
    {"K[e1,g1]", 8, squares("e1 g1"), pieceClassBits("K")},
    {"_a-h1", 5, Rank1, pieceClassBits("_")},
    {"Ka1+", 3, squares("a1"), pieceClassBits("K")},
    {"Ka1-", 3, squares("a1"), pieceClassBits("K")},
    {"a1-9", 2, squares("a1"), std::nullopt},
    {"[Qq]d", 4, std::nullopt, pieceClassBits("Qq")},
    {"a1-h8", 2, squares("a1"), std::nullopt},
    {"a)", 1, std::nullopt, pieceClassBits("a")},
    {"K[e1", 1, std::nullopt, pieceClassBits("K")},
    {"a-1", 1, std::nullopt, pieceClassBits("a")},
    {"P\xC3\xA9", 1, std::nullopt, pieceClassBits("P")},
};

// A letter or other text directly after a complete designator rejects the whole text, as do an
// empty text, a leading space and an unclosed list.
const std::vector<std::string> rejectedTexts = {
    "ab", "Ka1b", "Ka1x", "a1x", "e4e5", "pin", "[a-h]1", "[a1,]", "[a1", "a9",
    "i1", "[", "[K", "Aa", "_x", "a1_", "a1$", "", " K", "x",
};

// The scanned text lies alone in a buffer of its exact size, so that the
// sanitizer catches a read past its end.
std::uint64_t scanAlone(std::string_view text, PieceDesignator& out) {
    // For an empty text, the buffer has length zero and the copy is skipped.
    const auto buffer = std::make_unique<char[]>(text.size());
    if (!text.empty()) std::memcpy(buffer.get(), text.data(), text.size());
    Parser parser;
    return parser.scanPieceDesignator(std::string_view(buffer.get(), text.size()), 0, out);
}

TEST(Designator, ScansTheGrammar) {
    for (const ScanCase& c : acceptedCases) {
        // The output is pre-filled with 5 and 3, so a case expecting nullopt shows that an
        // accepted scan overwrites both fields.
        PieceDesignator out{Bitboard{5}, std::uint16_t{3}};
        EXPECT_EQ(scanAlone(c.text, out), c.length) << c.text;
        EXPECT_EQ(out.squares, c.squares) << c.text;
        EXPECT_EQ(out.pieces, c.pieces) << c.text;
    }
}

TEST(Designator, RejectsLeavingTheResultAlone) {
    for (const std::string& text : rejectedTexts) {
        // The same pre-fill must survive every rejection unchanged.
        PieceDesignator out{Bitboard{5}, std::uint16_t{3}};
        EXPECT_EQ(scanAlone(text, out), 0u) << text;
        EXPECT_EQ(out.squares, Bitboard{5}) << text;
        EXPECT_EQ(out.pieces, std::uint16_t{3}) << text;
    }
}

// Every designator, cut at every length, scans inside its cut.
TEST(Designator, NeverReadsPastTheText) {
    std::vector<std::string> texts = rejectedTexts;
    for (const ScanCase& c : acceptedCases) texts.push_back(c.text);
    for (const std::string& text : texts) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            PieceDesignator out;
            // Every prefix of every text, including the empty one, must scan at most the bytes it
            // has.
            EXPECT_LE(scanAlone(std::string_view(text).substr(0, cut), out), cut) << text << " cut at " << cut;
        }
    }
}

TEST(Designator, ScansFromAnOffset) {
    Parser parser;
    PieceDesignator out;
    // The result counts bytes from the offset, not the end position: "Ka1" from 2 gives 3. An
    // offset at or past the end gives 0.
    EXPECT_EQ(parser.scanPieceDesignator("x Ka1", 2, out), 3u);
    EXPECT_EQ(out.squares, squares("a1"));
    EXPECT_EQ(parser.scanPieceDesignator("x Ka1", 5, out), 0u);
    EXPECT_EQ(parser.scanPieceDesignator("x Ka1", 9, out), 0u);
}

struct EvaluateCase {
    std::string designator;
    Bitboard expected;
};

Bitboard evaluate(std::string_view text, const Position& position) {
    Parser parser;
    PieceDesignator designator;
    // Every designator here must be consumed whole before it is evaluated, and the value must be a
    // set.
    EXPECT_EQ(parser.scanPieceDesignator(text, 0, designator), text.size()) << text;
    const Value value = evaluateDesignator(designator, position);
    EXPECT_EQ(value.type(), ValueType::Set) << text;
    return value.asSet();
}

TEST(Designator, EvaluatesOnTheStartPosition) {
    Position position;
    ASSERT_TRUE(position.setStandard());
    // Squares are numbered upward by rank from a1, eight bits per rank, so Rank1 << 8 is rank 2.
    // "A" is the first two ranks and "_" the four empty middle ranks.
    const std::vector<EvaluateCase> cases = {
        {"K", squares("e1")},
        {"[Kk]", squares("e1 e8")},
        {"A", Rank1 | Rank1 << 8},
        {"_", Rank1 << 16 | Rank1 << 24 | Rank1 << 32 | Rank1 << 40},
        {".", AllSquares},
        {"[Aa_]", AllSquares},
        {"[]", 0},
        {"e4", squares("e4")},
        {"Ra-h1", squares("a1 h1")},
        {"p[a7,h2]", squares("a7")},
        {"Nf3", 0},
        {"[PNBRQK]", Rank1 | Rank1 << 8},
        {"[pnbrqk]a-h7-8", Rank8 | Rank8 >> 8},
    };
    for (const EvaluateCase& c : cases) EXPECT_EQ(evaluate(c.designator, position), c.expected) << c.designator;
}

TEST(Designator, EvaluatesOnASparsePosition) {
    Position position;
    // White has a rook on a1 and its king on e1; black has its king on e8 and a queen on d5.
    // "_a-h1" is therefore rank 1 minus a1 and e1.
    ASSERT_TRUE(position.setFromFen("4k3/8/8/3q4/8/8/8/R3K3 w Q - 0 1", nullptr));
    const std::vector<EvaluateCase> cases = {
        {"a", squares("d5 e8")},
        {"[Qq]", squares("d5")},
        {"_a-h1", squares("b1 c1 d1 f1 g1 h1")},
        {"[Rk]", squares("a1 e8")},
        {"A", squares("a1 e1")},
    };
    for (const EvaluateCase& c : cases) EXPECT_EQ(evaluate(c.designator, position), c.expected) << c.designator;
}

}  // namespace
}  // namespace orvanta::zol
