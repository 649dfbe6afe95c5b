// Node class of the `while` loop with an ordinary condition. (A `while` over
// the matches of a pattern is a StringIteratorNode, ast/strings.h.)
#pragma once

#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

class WhileNode final : public ZOLNode {
public:
    WhileNode() : ZOLNode(NodeKind::While) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> condition;
    std::unique_ptr<ZOLNode> body;
};

}  // namespace orvanta::zol
