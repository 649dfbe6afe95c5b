// Node kinds and the node base.

#include <gtest/gtest.h>

#include "ast/ast.h"

namespace orvanta::zol {
namespace {

TEST(NodeKind, NamesFollowTheFixedOrder) {
    EXPECT_EQ(nodeKindCount, 166u);
    struct Case {
        NodeKind kind;
        int number;
        const char* name;
        const char* display;
    };
    const Case cases[] = {
        {NodeKind::Abs, 0, "AbsNode", "Abs"},
        {NodeKind::BackslashLiteral, 9, "BackslashLiteralNode", "BackslashLiteralNode"},
        {NodeKind::Compound, 25, "CompoundNode", "CompoundExpr"},
        {NodeKind::Paren, 102, "ParenNode", "ParenExpr"},
        {NodeKind::QueryContainer, 121, "QueryContainer", "QueryContainer"},
        {NodeKind::Range, 122, "RangeNode", "Range"},
        {NodeKind::Zobristkey, 165, "ZobristkeyNode", "Zobristkey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.kind), c.number);
        EXPECT_EQ(nodeKindName(c.kind), c.name);
        EXPECT_EQ(nodeDisplayName(c.kind), c.display);
    }
    EXPECT_EQ(nodeKindName(static_cast<NodeKind>(166)), "???");
    EXPECT_EQ(nodeDisplayName(static_cast<NodeKind>(-1)), "???");
}

}  // namespace
}  // namespace orvanta::zol
