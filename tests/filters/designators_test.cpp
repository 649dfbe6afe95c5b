// The piece-designator filter fills its node from the token, and the default
// designators of the parser are implicit and untransformed.

#include <gtest/gtest.h>

#include <optional>

#include "filters/designators.h"
#include "tests/ast/build.h"
#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

using test::pieceClassBit;

// Each case parses one designator alone and checks both optional parts, the source text and the
// span the node records from its token.
TEST(Designators, HandlerFillsTheParts) {
    struct Case {
        const char* text;
        std::optional<Bitboard> squares;
        std::optional<std::uint16_t> pieces;
    };
    // e4 is the single bit 28 (rank 3 times 8 plus file 4), so a designator naming only e4 must
    // yield exactly this mask.
    const Bitboard e4 = Bitboard{1} << 28;
    // An absent part is nullopt, while "[]" gives pieces present but empty (0), so the node keeps
    // "no piece part" apart from "an empty piece set".
    const Case cases[] = {
        {"Qe4", e4, pieceClassBit('Q')},
        {"e4", e4, std::nullopt},
        {"Q", std::nullopt, pieceClassBit('Q')},
        {".", std::nullopt, std::nullopt},
        {"[]", std::nullopt, std::uint16_t{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parser parser;
        const ParsedQuery query = parser.parse(querySource(c.text));
        ASSERT_EQ(query.root->filters.size(), 1u);
        ASSERT_EQ(query.root->filters[0]->kind, NodeKind::PieceDesignator);
        const auto& node = static_cast<const PieceDesignatorNode&>(*query.root->filters[0]);
        EXPECT_EQ(node.designator.squares, c.squares);
        EXPECT_EQ(node.designator.pieces, c.pieces);
        EXPECT_EQ(node.text, c.text);
        EXPECT_EQ(node.location, std::optional<std::uint64_t>(0));
        // The end is inclusive, the offset of the last byte: for "Qe4" of size 3 the end is 2.
        EXPECT_EQ(node.end, std::optional<std::uint64_t>(std::string_view(c.text).size() - 1));
        EXPECT_FALSE(node.implicit);
    }
}

// A default designator is built after a real parse, with no token behind it, so it carries no
// location, begin or end.
TEST(Designators, DefaultDesignatorIsImplicit) {
    Parser parser;
    parser.parse(querySource("check"));
    const auto node = makeDefaultDesignator(parser, "[Kk]");
    EXPECT_TRUE(node->implicit);
    EXPECT_FALSE(node->location);
    EXPECT_FALSE(node->begin);
    EXPECT_FALSE(node->end);
    EXPECT_FALSE(node->designator.squares);
    EXPECT_EQ(node->designator.pieces, pieceClassBit('K') | pieceClassBit('k'));
    EXPECT_EQ(node->text, "[Kk]");
    EXPECT_EQ(node->designatorText(), "[Kk]");
    // Building it must leave no lookahead raised in the parser.
    EXPECT_EQ(parser.lookaheadDepth, 0u);
}

}  // namespace
}  // namespace orvanta::zol::testing
