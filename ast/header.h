// Node classes of what a query says about the run rather than about
// positions: the query header `zol(...)` with the run's settings, and the
// bodies of `zolbegin` and `zolend`, which run once before the first game and
// once after the last.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ast/node.h"
#include "ast/structure.h"

namespace orvanta::zol {

// A range of the header: first bound, then second (equal when one was written).
using HeaderRange = std::pair<std::int64_t, std::int64_t>;

// The settings a header holds; absent (or false) when the query did not write
// the parameter.
struct ZolHeaderSettings {
    std::optional<std::string> input;
    std::optional<std::string> output;
    std::optional<std::string> matchstring;
    std::optional<HeaderRange> matchcount;
    std::optional<HeaderRange> sortMatchcount;
    std::optional<HeaderRange> gamenumber;
    std::optional<std::int32_t> result;  // 0 "1-0", 1 "0-1", 2 "1/2-1/2", 3 "*"
    bool silent = false;
    bool quiet = false;
    bool variations = false;
};

// `zol(...)`. Owns no child.
class ZolHeaderNode final : public ZOLNode, public ZolHeaderSettings {
public:
    ZolHeaderNode() : ZOLNode(NodeKind::ZolHeader) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    // The parameters as query text in a fixed order, each written once,
    // separated by single blanks; empty for a header without parameters.
    std::string parameterText() const;
    // A new node with the same settings and offsets.
    std::unique_ptr<ZolHeaderNode> copy() const;
};

// `zolbegin` or `zolend` around its body, always a compound filter. The
// parser lists the body when it builds the node and holds a weak reference to
// `listing`, so that after the parse it can tell a body whose node is gone (a
// dropped transform copy, an operand parsed again) from one in the tree.
class ZolBodyNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<CompoundNode> body;
    std::shared_ptr<const bool> listing;

protected:
    using ZOLNode::ZOLNode;
};

class ZolBeginNode final : public ZolBodyNode {
public:
    ZolBeginNode() : ZolBodyNode(NodeKind::ZolBegin) {}
};

class ZolEndNode final : public ZolBodyNode {
public:
    ZolEndNode() : ZolBodyNode(NodeKind::ZolEnd) {}
};

}  // namespace orvanta::zol
