// Text and dump of the binary operators.

#include "ast/operators.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

// Each DRAVI_INFIX_NODES entry expands to a case that returns its text. Adding a kind to that list
// adds its case here as well.
std::string_view infixOperatorText(NodeKind kind) {
    switch (kind) {
#define DRAVI_INFIX_TEXT(cls, kindName, text) \
    case NodeKind::kindName: return text;
        DRAVI_INFIX_NODES(DRAVI_INFIX_TEXT)
#undef DRAVI_INFIX_TEXT
    default: return {};
    }
}

void InfixNode::unparse(UnparseContext& context) const {
    left->unparse(context);
    // The operator text already includes its blanks, so no spaces are added here. A kind that is
    // not in the list would join the operands with nothing between them.
    context.output += infixOperatorText(kind);
    right->unparse(context);
}

void InfixNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{left.get()}, {right.get()}});
}

}  // namespace orvanta::zol
