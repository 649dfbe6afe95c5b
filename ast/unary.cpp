// Text and dump of the nodes with one operand.

#include "ast/unary.h"

#include <utility>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

struct Affixes {
    std::string_view prefix;
    std::string_view suffix;
};

// The affixes come from the same X-macro table that declares the classes. A kind missing from that
// table gets empty affixes and prints as its bare operand.
Affixes affixesOf(NodeKind kind) {
    switch (kind) {
#define DRAVI_OPERAND_AFFIXES(cls, kindName, prefix, suffix, fields) \
    case NodeKind::kindName: return {prefix, suffix};
        DRAVI_OPERAND_NODES(DRAVI_OPERAND_AFFIXES)
#undef DRAVI_OPERAND_AFFIXES
    default: return {};
    }
}

}  // namespace

void OperandNode::unparse(UnparseContext& context) const {
    const Affixes affixes = affixesOf(kind);
    context.output += affixes.prefix;
    // The operand's starting offset is recorded so the check below looks only at the first
    // character of the operand's own text.
    const std::size_t operandAt = context.output.size();
    operand->unparse(context);
    // Two complement signs in a row would read back as the match operator.
    if (kind == NodeKind::BitComplement && context.output.compare(operandAt, 1, "~") == 0)
        context.output.insert(operandAt, 1, ' ');
    // The suffix goes after the operand; only `int` has one, its closing parenthesis.
    context.output += affixes.suffix;
}

void OperandNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{operand.get()}});
}

std::unique_ptr<SetToNumericConversionNode> convertSetToNumeric(std::unique_ptr<ZOLNode> operand) {
    // The location and end are copied from the operand before it is moved in. After the move,
    // `operand` is empty and can no longer be read.
    auto node = std::make_unique<SetToNumericConversionNode>();
    node->valueType = ValueType::Numeric;
    node->location = operand->location;
    node->begin = operand->location;
    node->end = operand->end;
    node->operand = std::move(operand);
    return node;
}

}  // namespace orvanta::zol
