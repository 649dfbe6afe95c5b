// The per-position and per-token paths allocate nothing: evaluating a
// designator, and lexing tokens short enough to live inside their text.
// Counted with a replaced global operator new, which is why this test is a
// program of its own.

#include <gtest/gtest.h>

#include "chess/position.h"
#include "frontend/frontend.h"
#include "tests/chess/square_text.h"
#include "tests/frontend/lexing.h"
#include "tests/support/counting_new.h"

namespace orvanta::zol {
namespace {

using test::allocationCount;

TEST(Allocation, EvaluatingADesignatorAllocatesNothing) {
    Position position;
    ASSERT_TRUE(position.setStandard());
    Parser parser;
    PieceDesignator designator;
    ASSERT_EQ(parser.scanPieceDesignator("[RQ]a-h1", 0, designator), 8u);
    const std::size_t before = allocationCount;
    Bitboard seen = 0;
    for (int i = 0; i < 100; ++i) seen |= evaluateDesignator(designator, position).asSet();
    EXPECT_EQ(allocationCount - before, 0u);
    EXPECT_EQ(seen, test::squares("a1 d1 h1"));
}

TEST(Allocation, LexingShortTokensAllocatesNothing) {
    Parser parser;
    testing::startLexing(parser, "x = 12 /* c */ check( Ka1 [Qq]d \"str\" --> o-o-o \\-3 // end");
    const std::size_t before = allocationCount;
    int tokens = 0;
    while (parser.scanToken().kind != TokenKind::Eof) ++tokens;
    EXPECT_EQ(allocationCount - before, 0u);
    EXPECT_EQ(tokens, 12);
}

}  // namespace
}  // namespace orvanta::zol
