// Node classes of the filters that name positions of the game tree.
#pragma once

#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

// `position id`: the position with that preorder number.
class PositionNode final : public ZOLNode {
public:
    PositionNode() : ZOLNode(NodeKind::Position, ValueType::Position) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> id;  // Numeric
};

}  // namespace orvanta::zol
