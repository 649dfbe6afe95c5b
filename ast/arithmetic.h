// Node classes of `max` and `min`: the greatest or least of two or more
// operands, all Numeric or all String.
#pragma once

#include "ast/node.h"

namespace orvanta::zol {

// The two share their shape and print their keyword by kind. Static type:
// that of the operands.
class ExtremumNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList arguments;  // in the order written

protected:
    explicit ExtremumNode(NodeKind nodeKind) : ZOLNode(nodeKind, ValueType::Numeric) {}
};

class MaxNode final : public ExtremumNode {
public:
    MaxNode() : ExtremumNode(NodeKind::Max) {}
};

class MinNode final : public ExtremumNode {
public:
    MinNode() : ExtremumNode(NodeKind::Min) {}
};

}  // namespace orvanta::zol
