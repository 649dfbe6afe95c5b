// Node classes with one operand: the prefix operators (negation, identity,
// `not`, complement, cardinality), the numeric, string and set functions
// (`abs`, `int`, `file`, `lowercase`, ...), the square colours `dark` and
// `light`, `assert`, and the conversions that the parser puts around an
// operand used as another type.
//
// Each prints as its prefix, the operand and its suffix: signs stick to the
// operand ("-x", "#A") except a complement of a complement ("~ ~A"), keywords
// are followed by one blank ("abs x"), `int` puts its operand in parentheses
// (its handler takes parentheses written after it as its own), and a
// conversion prints its operand alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ast/node.h"

// X(class, kind, prefix, suffix, own fields). The dump's display name comes
// with the kind. Own fields:
//   AsciiNode::operandIsNumeric  the operand is Numeric, so the node yields a String
//   CardinalityNode::dictionarySlot  the slot of a dictionary variable operand, else 0
#define DRAVI_OPERAND_NODES(X)                                                   \
    X(NegateNode, Negate, "-", "", )                                             \
    X(IdentityNode, Identity, "`", "", )                                         \
    X(NotNode, Not, "not ", "", )                                                \
    X(BitComplementNode, BitComplement, "~", "", )                               \
    X(CardinalityNode, Cardinality, "#", "", std::uint32_t dictionarySlot = 0;)  \
    X(AbsNode, Abs, "abs ", "", )                                                \
    X(SqrtNode, Sqrt, "sqrt ", "", )                                             \
    X(PowerNode, Power, "power ", "", )                                          \
    X(FileNode, File, "file ", "", )                                             \
    X(RankNode, Rank, "rank ", "", )                                             \
    X(ColortypeNode, Colortype, "colortype ", "", )                              \
    X(TypeNode, Type, "type ", "", )                                             \
    X(PieceidNode, Pieceid, "pieceid ", "", )                                    \
    X(LowerNode, Lower, "lowercase ", "", )                                      \
    X(UpperNode, Upper, "uppercase ", "", )                                      \
    X(AsciiNode, Ascii, "ascii ", "", bool operandIsNumeric = false;)            \
    X(IntNode, Int, "int(", ")", )                                               \
    X(DarkNode, Dark, "dark ", "", )                                             \
    X(LightNode, Light, "light ", "", )                                          \
    X(AssertNode, Assert, "assert ", "", )                                       \
    X(SetToNumericConversionNode, SetToNumericConversion, "", "", )              \
    X(PositionToNumericConversionNode, PositionToNumericConversion, "", "", )

namespace orvanta::zol {

class OperandNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> operand;

protected:
    using ZOLNode::ZOLNode;
};

#define DRAVI_DECLARE_OPERAND_NODE(cls, kindName, prefix, suffix, fields) \
    class cls final : public OperandNode {                                \
    public:                                                               \
        cls() : OperandNode(NodeKind::kindName) {}                        \
        fields                                                            \
    };
DRAVI_OPERAND_NODES(DRAVI_DECLARE_OPERAND_NODE)
#undef DRAVI_DECLARE_OPERAND_NODE

// A SetToNumericConversionNode that takes over `operand` (a Set): it stands
// at the operand's location and covers it, and counts its squares.
std::unique_ptr<SetToNumericConversionNode> convertSetToNumeric(std::unique_ptr<ZOLNode> operand);

}  // namespace orvanta::zol
