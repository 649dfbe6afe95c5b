// Node classes of the transform filters (`flip`, `rotate90`, `shift`, ...),
// which stand for every transformed form of their body, and of
// `currenttransform`, which names the transforms in force where it stands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ast/node.h"
#include "ast/structure.h"
#include "chess/transform.h"

namespace orvanta::zol {

// The keyword of a transform kind code (1 "flip" ... 11 "notransform"); "???"
// for any other code.
std::string transformKeyword(std::int32_t transformKind);

// A transform filter: its body parsed as written, and one copy of the body
// per distinct transformed form, parsed under that transform. copies[i] was
// parsed under transforms[i]; both lists keep the order of the family's
// transforms. A node parsed in lookahead has its body and no copies.
class TransformNode final : public ZOLNode {
public:
    TransformNode() : ZOLNode(NodeKind::Transform) {}
    // Without expandtransforms the keyword form; with it the copies' texts,
    // sorted, each in parentheses, joined by " | " (Set copies) or " or ".
    void unparse(UnparseContext& context) const override;
    // The range (when present) and the copies labelled with their transforms;
    // the body is not dumped.
    void dump(AstPrinter& printer, bool isLast) const override;

    void addInstance(std::unique_ptr<ZOLNode> copy, const Transform& transform);

    NodeList copies;
    std::vector<Transform> transforms;
    std::unique_ptr<ZOLNode> body;
    // `count` (an implicit range) or a range written after the keyword.
    std::unique_ptr<RangeNode> countRange;
    std::int32_t transformKind = 0;
    bool restricted = false;  // `restrict` was written (shifts only)
};

// `currenttransform`: the names of the transforms in force where the filter
// stands, innermost first, up to the nearest `notransform`.
class CurrentTransformNode final : public ZOLNode {
public:
    CurrentTransformNode() : ZOLNode(NodeKind::CurrentTransform, ValueType::String) {}
    void unparse(UnparseContext& context) const override;  // "currenttransform"
    void dump(AstPrinter& printer, bool isLast) const override;

    std::string text;
};

}  // namespace orvanta::zol
