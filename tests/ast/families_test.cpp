// Text and dump of the operator, one-operand, leaf and designator classes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// Builds a two-operand node of any operator class by moving the two subtrees into `left` and
// `right`. The type defaults to Numeric. Nothing here sets a location, begin or end, so every dump
// expected from these helpers ends in `<Invalid location>`.
template <class Node>
std::unique_ptr<ZOLNode> infix(std::unique_ptr<ZOLNode> left, std::unique_ptr<ZOLNode> right,
                               ValueType type = ValueType::Numeric) {
    auto node = std::make_unique<Node>();
    node->valueType = type;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
}

// Builds a one-operand node of any class around `operand`, with the same Numeric default and no
// location.
template <class Node>
std::unique_ptr<ZOLNode> unary(std::unique_ptr<ZOLNode> operand, ValueType type = ValueType::Numeric) {
    auto node = std::make_unique<Node>();
    node->valueType = type;
    node->operand = std::move(operand);
    return node;
}

// Returns the concrete designator class rather than the base pointer. Either half of the
// designator may be absent: with both absent the text is "."; an empty square set (0) or no piece
// classes (0) prints "[]". `keyForm` prints the piece classes and squares as two bracketed groups,
// as in "[K][e4]".
std::unique_ptr<PieceDesignatorNode> designator(std::optional<Bitboard> squares,
                                                std::optional<std::uint16_t> pieces,
                                                bool keyForm = false) {
    auto node = std::make_unique<PieceDesignatorNode>();
    node->designator = {squares, pieces};
    node->keyForm = keyForm;
    return node;
}

// Side 0 adds "white" to both text and dump, side 1 adds "black", and side 2 adds neither.
std::unique_ptr<ZOLNode> elo(std::int32_t side) {
    auto node = std::make_unique<EloNode>();
    node->side = side;
    return node;
}

// Square bits count from a1 as bit 0, eight per rank. h1 is file 7 of rank 0, so bit 7; e4 is file
// 4 of rank 3, so 3*8+4 = 28.
constexpr Bitboard a1 = Bitboard{1};
constexpr Bitboard h1 = Bitboard{1} << 7;
constexpr Bitboard e4 = Bitboard{1} << 28;

// Unparses hand-built trees and compares the one-line text.
TEST(FamilyNodes, Text) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* text;
    };
    // Some cases show more than their names. Nesting to the left prints "10 - 2 - 3" with no
    // parentheses. Sign operators print flush against their operand, while keyword operators take
    // a blank. Conversions print only their operand. `promotedpieces` keeps a trailing blank.
    // Piece classes print in a fixed order whatever order their bits were or-ed in: Q|R gives
    // "[RQ]". 0x7fff sets all fifteen class bits, giving "[PNBRQKpnbrqkAa_]".
    Case cases[] = {
        {"left chain", infix<SubtractNode>(infix<SubtractNode>(integer(10), integer(2)), integer(3)),
         "10 - 2 - 3"},
        {"every operator word",
         infix<OrNode>(infix<AndNode>(infix<InNode>(integer(1), integer(2)), infix<ColonNode>(integer(3), integer(4))),
                       infix<AttacksNode>(integer(5), infix<AttackedByNode>(integer(6), integer(7)))),
         "1 in 2 and 3 : 4 or 5 attacks 6 attackedby 7"},
        {"comparisons", infix<EqualToNode>(infix<NotEqualNode>(integer(1), integer(2)),
                                           infix<LessEqualNode>(integer(3), infix<GreaterEqualNode>(integer(4), integer(5)))),
         "1 != 2 == 3 <= 4 >= 5"},
        {"bit operators", infix<BitOrNode>(infix<BitAndNode>(integer(1), integer(2)), integer(3)), "1 & 2 | 3"},
        {"signs stick", unary<NegateNode>(unary<BitComplementNode>(unary<CardinalityNode>(unary<IdentityNode>(integer(1))))),
         "-~#`1"},
        {"keywords take a blank", unary<NotNode>(unary<AbsNode>(unary<LowerNode>(string("A")))), "not abs lowercase \"A\""},
        {"int in parentheses", unary<IntNode>(string("12")), "int(\"12\")"},
        {"conversion prints its operand", unary<SetToNumericConversionNode>(integer(4)), "4"},
        {"unused conversion", unary<PositionToNumericConversionNode>(integer(4)), "4"},
        {"curpos class", std::make_unique<CurrentPositionNode>(), "currentposition"},
        {"promotedpieces", std::make_unique<PromotedpiecesNode>(), "promotedpieces "},
        {"reachableposition", std::make_unique<ValidpositionNode>(), "reachableposition"},
        {"elo", elo(2), "elo"},
        {"elo white", elo(0), "elo white"},
        {"elo black", elo(1), "elo black"},
        {"any square", designator(std::nullopt, std::nullopt), "."},
        {"one square", designator(e4, std::nullopt), "e4"},
        {"piece and square", designator(e4, pieceClassBit('Q')), "Qe4"},
        {"two classes", designator(std::nullopt, pieceClassBit('Q') | pieceClassBit('R')), "[RQ]"},
        {"every class", designator(std::nullopt, 0x7fff), "[PNBRQKpnbrqkAa_]"},
        {"no class", designator(std::nullopt, 0), "[]"},
        {"two squares", designator(a1 | h1, pieceClassBit('R')), "R[a1,h1]"},
        {"key form", designator(e4, pieceClassBit('K'), true), "[K][e4]"},
        {"empty square set", designator(0, std::nullopt), "[]"},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ does not stop the loop, so every failing case is reported, each under its own
        // name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unparsed(*c.node), c.text);
    }
}

// Compares the tree dump. Each line holds the display name, any detail, the value type in braces
// and the location. A child that is not last is prefixed "|-" and the last child "`-". A deeper
// line keeps "| " while its parent's branch is still open, so the designator under the conversion
// starts "| `-".
TEST(FamilyNodes, Dump) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* lines;
    };
    // The Elo side appears in parentheses only for sides 0 and 1. A designator with two classes
    // shows its bracketed text inside quotes, e.g. '[Rr][a1,h1]'.
    Case cases[] = {
        {"infix", infix<LessThanNode>(unary<SetToNumericConversionNode>(designator(std::nullopt, pieceClassBit('K'))), integer(3)),
         "LessThanOperator {Numeric} <Invalid location>\n"
         "|-SetToNumericConversion {Numeric} <Invalid location>\n"
         "| `-PieceDesignator 'K' {Set} <Invalid location>\n"
         "`-Integer '3' {Numeric} <Invalid location>\n"},
        {"membership", infix<InNode>(string("a"), string("b"), ValueType::Boolean),
         "In {Boolean} <Invalid location>\n"
         "|-String \"a\" {String} <Invalid location>\n"
         "`-String \"b\" {String} <Invalid location>\n"},
        {"complement", unary<BitComplementNode>(designator(a1, std::nullopt), ValueType::Set),
         "Complement {Set} <Invalid location>\n"
         "`-PieceDesignator 'a1' {Set} <Invalid location>\n"},
        {"lowercase", unary<LowerNode>(string("A"), ValueType::String),
         "Lowercase {String} <Invalid location>\n"
         "`-String \"A\" {String} <Invalid location>\n"},
        {"ply", std::make_unique<PlyNode>(), "PlyNode {Numeric} <Invalid location>\n"},
        {"removecomment", std::make_unique<RemovecommentNode>(), "RemoveComment {Boolean} <Invalid location>\n"},
        {"wtm", std::make_unique<WhiteToMoveNode>(), "WhiteToMove {Boolean} <Invalid location>\n"},
        {"elo", elo(2), "Elo {Numeric} <Invalid location>\n"},
        {"elo white", elo(0), "Elo (white) {Numeric} <Invalid location>\n"},
        {"elo black", elo(1), "Elo (black) {Numeric} <Invalid location>\n"},
        {"designator", designator(a1 | h1, pieceClassBit('R') | pieceClassBit('r')),
         "PieceDesignator '[Rr][a1,h1]' {Set} <Invalid location>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumped(*c.node), c.lines);
    }
}

// The conversion node's type and span come from its operand. It is Numeric, its location and begin
// are the operand's location, and its end is the operand's end.
TEST(FamilyNodes, SetToNumericConversionStandsAtItsOperand) {
    // After begin is overwritten with 0, an expected begin of 4 can only come from the operand's
    // location.
    auto operand = at(designator(std::nullopt, pieceClassBit('K')), 4, 8);
    operand->begin = 0;  // an infix operand: it begins before its operator
    // The conversion takes ownership of the operand, so `operand` is not used afterwards.
    const auto conversion = convertSetToNumeric(std::move(operand));
    EXPECT_EQ(conversion->valueType, ValueType::Numeric);
    EXPECT_EQ(conversion->location, std::optional<std::uint64_t>(4));
    EXPECT_EQ(conversion->begin, std::optional<std::uint64_t>(4));
    EXPECT_EQ(conversion->end, std::optional<std::uint64_t>(8));
}

}  // namespace
}  // namespace orvanta::zol
