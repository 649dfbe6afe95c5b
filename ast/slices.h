// The node class of the bracket operator on a string: `s[i]`, `s[a:b]` with
// either index left out, and the assignment to such a part of a String
// variable, `s[a:b] = t`.
#pragma once

#include <cstdint>
#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

// String, or Boolean for an assignment. Prints with no blanks inside the
// brackets.
class SliceNode final : public ZOLNode {
public:
    SliceNode() : ZOLNode(NodeKind::Slice, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    // The string sliced; for an assignment the IdentifierNode of the variable.
    std::unique_ptr<ZOLNode> base;
    std::unique_ptr<ZOLNode> rangeStart;     // before the colon, or the only index
    std::unique_ptr<ZOLNode> rangeEnd;       // after the colon
    std::unique_ptr<ZOLNode> assignedValue;  // only for an assignment
    bool withColon = false;
    bool assignment = false;
    std::uint32_t slot = 0;  // the assigned variable's; 0 for a read
};

}  // namespace orvanta::zol
