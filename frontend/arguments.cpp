// Argument helpers shared by several filters: unwrapping a Piece variable's
// conversion, and reading constant ranges.

#include "frontend/arguments.h"

#include <vector>

#include "ast/structure.h"
#include "ast/variables.h"
#include "frontend/parser.h"

namespace orvanta::zol {

void unwrapPieceIdConversion(std::unique_ptr<ZOLNode>& node) {
    std::vector<ZOLNode*> wrappers;
    std::unique_ptr<ZOLNode>* slot = &node;
    while (*slot) {
        ZOLNode& current = **slot;
        if (current.kind == NodeKind::Paren) {
            slot = &static_cast<ParenNode&>(current).operand;
        } else if (current.kind == NodeKind::Compound &&
                   static_cast<CompoundNode&>(current).filters.size() == 1 &&
                   !static_cast<CompoundNode&>(current).definitionDropped) {
            slot = &static_cast<CompoundNode&>(current).filters.front();
        } else {
            break;
        }
        wrappers.push_back(&current);
    }
    if (!*slot || (*slot)->kind != NodeKind::PieceIDToSetConversion) return;
    std::unique_ptr<ZOLNode> reference = std::move(static_cast<PieceIDToSetConversionNode&>(**slot).operand);
    *slot = std::move(reference);
    for (ZOLNode* wrapper : wrappers) wrapper->valueType = ValueType::Piece;
}

}  // namespace orvanta::zol
