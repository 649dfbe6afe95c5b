// Text and dump of board and move nodes in states the parser never builds:
// codes out of range, a ray without directions, a vanished direction, fen
// sets that overlap.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

std::unique_ptr<ZOLNode> designator(const char* text, std::uint16_t pieces) {
    auto node = std::make_unique<PieceDesignatorNode>();
    node->designator.pieces = pieces;
    node->text = text;
    return node;
}

TEST(BoardNodes, OutOfRangeCodes) {
    PinNode pin;
    pin.result = 7;
    pin.from = designator("Q", 1u << 4);
    pin.to = designator("k", 1u << 11);
    pin.through = designator("B", 1u << 2);
    EXPECT_EQ(unparsed(pin), "pin from Q to k through B");
    EXPECT_EQ(dumped(pin), "Pin (?\?\?) {Set} <Invalid location>\n");

    PawnQueryNode query(4);
    EXPECT_EQ(unparsed(query), "???");
    EXPECT_EQ(dumped(query), "PawnQuery (?\?\?) {Set} <Invalid location>\n");

    ImagineSidetomoveNode side;
    side.side = 3;
    EXPECT_EQ(unparsed(side), "sidetomove ???");
}

TEST(BoardNodes, DirectionsThatVanished) {
    RayNode ray;
    ray.operands.push_back(designator("R", 1u << 3));
    ray.operands.push_back(designator("k", 1u << 11));
    EXPECT_EQ(ray.directionText(), "");
    EXPECT_EQ(unparsed(ray), "ray  (R k)");

    DirectionNode direction;
    direction.direction = 15;
    direction.range = std::make_unique<RangeNode>();
    direction.range->low = std::make_unique<IntegerNode>(1);
    direction.range->implicit = true;
    direction.operand = designator("K", 1u << 5);
    EXPECT_EQ(unparsed(direction), "Invalid Direction K");
    EXPECT_EQ(dumped(direction).substr(0, 29), "Direction (Invalid Direction)");
}

// The empty set wins (d1 holds a king too); colours come before piece letters; several piece sets
// on one square print all their letters.
TEST(BoardNodes, FenPatternOfOverlappingSets) {
    FenNode fen;
    fen.emptySquares = ~Bitboard{0} & ~(Bitboard{0b111} << 56);
    fen.pieceSquares[White * 6 + King] = Bitboard{1} << 56 | Bitboard{1} << 3;
    fen.pieceSquares[Black * 6 + Pawn] = Bitboard{1} << 56;
    fen.colorSquares[Black] = Bitboard{1} << 57;
    fen.colorSquares[White] = Bitboard{1} << 57;
    EXPECT_EQ(fen.patternText(), "KpA.5/8/8/8/8/8/8/8");
    EXPECT_EQ(unparsed(fen), "fen \"KpA.5/8/8/8/8/8/8/8\"");
}

}  // namespace
}  // namespace orvanta::zol
