// Node classes of the filters that steer evaluation: `if`, `loop` and `while`
// with an ordinary condition. (A `while` over the matches of a pattern is a
// StringIteratorNode, ast/strings.h.)
#pragma once

#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

// `if condition [then] branch [else branch]`. Static type: that of the two
// branches when there is an else branch, both branches have the same type and
// it is Numeric, Set, Position or String; Boolean otherwise.
class IfNode final : public ZOLNode {
public:
    IfNode() : ZOLNode(NodeKind::If) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> condition;
    std::unique_ptr<ZOLNode> thenBranch;
    std::unique_ptr<ZOLNode> elseBranch;  // may be empty
    bool thenWritten = false;             // the word `then` stood before the branch
};

// `loop body`: repeats the body. Boolean.
class LoopNode final : public ZOLNode {
public:
    LoopNode() : ZOLNode(NodeKind::Loop) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> body;
};

// `while (condition) body`: repeats the body while the condition holds.
class WhileNode final : public ZOLNode {
public:
    WhileNode() : ZOLNode(NodeKind::While) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> condition;
    std::unique_ptr<ZOLNode> body;
};

}  // namespace orvanta::zol
