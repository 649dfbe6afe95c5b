// Node kinds, the node base, looking through parentheses and braces, and the
// destruction of deep trees.

#include <gtest/gtest.h>

#include <memory>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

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
        {NodeKind::BitComplement, 12, "BitComplementNode", "Complement"},
        {NodeKind::Compound, 25, "CompoundNode", "CompoundExpr"},
        {NodeKind::ZolHeader, 27, "ZolHeaderNode", "ZolHeader"},
        {NodeKind::False, 51, "FalseNode", "False"},
        {NodeKind::YORV, 62, "YORVNode", "Yorv"},
        {NodeKind::Integer, 75, "IntegerNode", "Integer"},
        {NodeKind::Paren, 102, "ParenNode", "ParenExpr"},
        {NodeKind::Ply, 115, "PlyNode", "PlyNode"},
        {NodeKind::QueryContainer, 121, "QueryContainer", "QueryContainer"},
        {NodeKind::Range, 122, "RangeNode", "Range"},
        {NodeKind::String, 141, "StringNode", "String"},
        {NodeKind::True, 147, "TrueNode", "True"},
        {NodeKind::Validposition, 151, "ValidpositionNode", "Reachableposition"},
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

// A class without its own text; it counts its destructions and may own a
// child, to follow every node of a deep tree.
class ProbeNode final : public ZOLNode {
public:
    static inline int destroyed = 0;
    ProbeNode() : ZOLNode(NodeKind::Check) {}
    ~ProbeNode() override { ++destroyed; }
    void dump(AstPrinter& printer, bool isLast) const override {
        printer.writeNode("Probe", *this, isLast, {{next.get()}});
    }
    std::unique_ptr<ZOLNode> next;
};

TEST(ZOLNode, Defaults) {
    const ProbeNode node;
    EXPECT_EQ(unparsed(node), "<Unknown Node>");
    EXPECT_EQ(node.valueType, ValueType::Boolean);
    EXPECT_FALSE(node.location || node.begin || node.end);
    EXPECT_FALSE(node.implicit || node.vitiatedPrecedence || node.atomicInducer ||
                 node.elidedParentheses || node.enclosed);
    EXPECT_FALSE(node.isAssignment());

    struct Case {
        std::unique_ptr<ZOLNode> node;
        NodeKind kind;
        ValueType type;
    };
    Case cases[] = {
        {std::make_unique<QueryContainer>(), NodeKind::QueryContainer, ValueType::Boolean},
        {std::make_unique<CompoundNode>(), NodeKind::Compound, ValueType::Boolean},
        {std::make_unique<ParenNode>(), NodeKind::Paren, ValueType::Boolean},
        {std::make_unique<IntegerNode>(), NodeKind::Integer, ValueType::Numeric},
        {std::make_unique<StringNode>(), NodeKind::String, ValueType::String},
        {std::make_unique<BackslashLiteralNode>(), NodeKind::BackslashLiteral, ValueType::String},
        {std::make_unique<TrueNode>(), NodeKind::True, ValueType::Boolean},
        {std::make_unique<FalseNode>(), NodeKind::False, ValueType::Boolean},
        {std::make_unique<RangeNode>(), NodeKind::Range, ValueType::Numeric},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nodeKindName(c.kind));
        EXPECT_EQ(c.node->kind, c.kind);
        EXPECT_EQ(c.node->valueType, c.type);
        EXPECT_FALSE(c.node->isAssignment());
    }
}

TEST(ZOLNode, StripParenthesesAndEffectiveNode) {
    // (( 1 )): both look through the two pairs.
    auto twoPairs = paren(paren(integer(1)));
    ZOLNode* one = static_cast<ParenNode&>(*static_cast<ParenNode&>(*twoPairs).operand).operand.get();
    EXPECT_EQ(twoPairs->stripParentheses(), one);
    EXPECT_EQ(twoPairs->effectiveNode(), one);

    // ({ 1 }): parentheses are stripped, the braces are not; the effective
    // node is the filter inside both.
    auto braced = paren(compound(list(integer(1))));
    ZOLNode* inner = static_cast<ParenNode&>(*braced).operand.get();
    ZOLNode* filter = static_cast<CompoundNode&>(*inner).filters.front().get();
    EXPECT_EQ(braced->stripParentheses(), inner);
    EXPECT_EQ(braced->effectiveNode(), filter);

    // { (1) }: through the braces and then the parentheses.
    auto parenInside = compound(list(paren(integer(1))));
    ZOLNode* innerParen = static_cast<CompoundNode&>(*parenInside).filters.front().get();
    EXPECT_EQ(parenInside->effectiveNode(), static_cast<ParenNode&>(*innerParen).operand.get());
    EXPECT_EQ(parenInside->stripParentheses(), parenInside.get());

    // Two filters, none, or a dropped definition keep the compound.
    auto two = compound(list(integer(1), integer(2)));
    EXPECT_EQ(two->effectiveNode(), two.get());
    auto empty = compound(list());
    EXPECT_EQ(empty->effectiveNode(), empty.get());
    auto dropped = compound(list(integer(1)));
    static_cast<CompoundNode&>(*dropped).definitionDropped = true;
    EXPECT_EQ(dropped->effectiveNode(), dropped.get());
    // Through parentheses around such a compound, the compound itself.
    auto aroundTwo = paren(compound(list(integer(1), integer(2))));
    EXPECT_EQ(aroundTwo->effectiveNode(), static_cast<ParenNode&>(*aroundTwo).operand.get());
}

TEST(ZOLNode, DeepChainsAreDestroyedWithoutRecursion) {
    // 100,000 levels of parentheses, braces, ranges and probes, alternating;
    // every probe is destroyed once (the sanitizer build reports any double
    // free or leak), and the stack does not grow with the depth.
    constexpr int depth = 100'000;
    ProbeNode::destroyed = 0;
    int probes = 0;
    std::unique_ptr<ZOLNode> chain = integer(0);
    for (int i = 0; i < depth; ++i) {
        switch (i % 4) {
            case 0: chain = paren(std::move(chain)); break;
            case 1: chain = compound(list(integer(i), std::move(chain), integer(i))); break;
            case 2: chain = range(integer(i), std::move(chain)); break;
            default: {
                auto probe = std::make_unique<ProbeNode>();
                probe->next = std::move(chain);
                chain = std::move(probe);
                ++probes;
            }
        }
    }
    chain = query(list(std::move(chain), paren(paren(integer(1)))));
    chain.reset();
    EXPECT_EQ(ProbeNode::destroyed, probes);

    // A root held by its own class's pointer frees its children the same way.
    auto root = std::make_unique<ParenNode>();
    root->operand = integer(1);
    for (int i = 0; i < depth; ++i) {
        auto outer = std::make_unique<ParenNode>();
        outer->operand = std::move(root);
        root = std::move(outer);
    }
    root.reset();
}

}  // namespace
}  // namespace orvanta::zol
