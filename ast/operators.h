// Node classes of the binary operators: arithmetic, logic, set algebra,
// comparisons, membership, the position context `:` and the two attack
// relations. Each has its two operands in the order written and prints as
// `left`, the operator with one blank on each side, `right`.
#pragma once

#include <memory>
#include <string_view>

#include "ast/node.h"

// X(class, kind, operator text). The dump's display name comes with the kind.
#define DRAVI_INFIX_NODES(X)                       \
    X(AddNode, Add, " + ")                         \
    X(SubtractNode, Subtract, " - ")               \
    X(MultiplyNode, Multiply, " * ")               \
    X(DivideNode, Divide, " / ")                   \
    X(ModulusNode, Modulus, " % ")                 \
    X(AndNode, And, " and ")                       \
    X(OrNode, Or, " or ")                          \
    X(BitAndNode, BitAnd, " & ")                   \
    X(BitOrNode, BitOr, " | ")                     \
    X(EqualToNode, EqualTo, " == ")                \
    X(NotEqualNode, NotEqual, " != ")              \
    X(LessThanNode, LessThan, " < ")               \
    X(LessEqualNode, LessEqual, " <= ")            \
    X(GreaterThanNode, GreaterThan, " > ")         \
    X(GreaterEqualNode, GreaterEqual, " >= ")      \
    X(InNode, In, " in ")                          \
    X(ColonNode, Colon, " : ")                     \
    X(AttacksNode, Attacks, " attacks ")           \
    X(AttackedByNode, AttackedBy, " attackedby ")

namespace orvanta::zol {

class InfixNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> left;
    std::unique_ptr<ZOLNode> right;

protected:
    using ZOLNode::ZOLNode;
};

// The operator text of an infix kind, blanks included; empty for any other.
std::string_view infixOperatorText(NodeKind kind);

#define DRAVI_DECLARE_INFIX_NODE(cls, kindName, text)              \
    class cls final : public InfixNode {                           \
    public:                                                        \
        static constexpr NodeKind staticKind = NodeKind::kindName; \
        cls() : InfixNode(staticKind) {}                           \
    };
DRAVI_INFIX_NODES(DRAVI_DECLARE_INFIX_NODE)
#undef DRAVI_DECLARE_INFIX_NODE

}  // namespace orvanta::zol
