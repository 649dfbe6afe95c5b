// Node classes of the two filters that evaluate a body at other positions of
// the game: `find` and `echo`.
#pragma once

#include <memory>

#include "ast/node.h"
#include "ast/structure.h"
#include "ast/variables.h"

namespace orvanta::zol {

// `find [quiet] [<--] [all] [range] body`. Static type Position; Numeric
// with `all` or a range (never both).
class FindNode final : public ZOLNode {
public:
    FindNode() : ZOLNode(NodeKind::Find, ValueType::Position) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> body;
    std::unique_ptr<RangeNode> range;  // may be empty
    bool backward = false;             // `<--`: towards the start of the game
    bool all = false;
    bool quiet = false;
};

// `echo [quiet] (source target) [in all] body`: the body evaluated for pairs
// of positions bound to two Position variables. Static type Boolean; Numeric
// when the body is Numeric. The two variables print through their name and
// slot, never through their own text or dump.
class EchoNode final : public ZOLNode {
public:
    EchoNode() : ZOLNode(NodeKind::Echo) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> body;
    std::unique_ptr<IdentifierNode> source;
    std::unique_ptr<IdentifierNode> target;
    bool inAll = false;
    bool quiet = false;
    // The body of a `sort` (without `min`): the evaluator keeps the best
    // value of the pairs for it.
    bool maxSortTarget = false;
};

}  // namespace orvanta::zol
