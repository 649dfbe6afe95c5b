// Node classes of the relations between positions of the game tree:
// `ancestor`, `descendant`, `lca` and `child`.
#pragma once

#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

// `keyword(first second)` over two Position filters; the text names the
// keyword by kind.
class PositionPairNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> first;
    std::unique_ptr<ZOLNode> second;

protected:
    using ZOLNode::ZOLNode;
};

// Whether `first` is an ancestor of `second`. Boolean.
class AncestorNode final : public PositionPairNode {
public:
    AncestorNode() : PositionPairNode(NodeKind::Ancestor) {}
};

// Whether `first` is a descendant of `second`. Boolean.
class DescendantNode final : public PositionPairNode {
public:
    DescendantNode() : PositionPairNode(NodeKind::Descendant) {}
};

// The deepest common ancestor of the two positions. Position.
class LCANode final : public PositionPairNode {
public:
    LCANode() : PositionPairNode(NodeKind::LCA, ValueType::Position) {}
};

// `child` or `child(index)`: a child of the current position, 0 being the
// main-line continuation. Position. Without parentheses the index is an
// implicit integer 0, which the text leaves out.
class ChildNode final : public ZOLNode {
public:
    ChildNode() : ZOLNode(NodeKind::Child, ValueType::Position) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> index;  // Numeric
};

}  // namespace orvanta::zol
