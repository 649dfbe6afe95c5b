// Node classes of `sort` and `consecutivemoves`, the filters whose values are
// kept per game in the query's sort and consecutivemoves tables; each node
// names its row by the row's id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ast/node.h"
#include "ast/structure.h"

namespace orvanta::zol {

// `sort [quiet] [max|min] ["documentation"] body`. Static type Numeric;
// String when the body is a String filter.
class SortNode final : public ZOLNode {
public:
    SortNode() : ZOLNode(NodeKind::Sort, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::uint32_t tableId = 0;
    bool min = false;  // smaller values are better
    bool quiet = false;
    // Numeric or String; a Set body stands under a SetToNumericConversionNode.
    std::unique_ptr<ZOLNode> body;
    std::string documentation;  // empty when none was written
};

// `consecutivemoves [quiet] [range] [quiet] (first second)`. Numeric.
class ConsecutivemovesNode final : public ZOLNode {
public:
    ConsecutivemovesNode() : ZOLNode(NodeKind::Consecutivemoves, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> first;   // Position
    std::unique_ptr<ZOLNode> second;  // Position
    std::unique_ptr<RangeNode> range;  // may be empty
    bool quiet = false;
    // The operands' variable names, which the evaluator's comments show; the
    // defaults stand for operands that are not variables.
    std::string sourceName = "<source>";
    std::string targetName = "<target>";
    std::uint32_t tableId = 0;
};

}  // namespace orvanta::zol
