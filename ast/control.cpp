// Text and dump of `if`, `loop` and `while`.

#include "ast/control.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void IfNode::unparse(UnparseContext& context) const {
    context.output += "if ";
    condition->unparse(context);
    // `then` is written only if the query had it, so "if c then a" and "if c a" each print back in
    // the form they were written.
    context.output += thenWritten ? " then " : " ";
    thenBranch->unparse(context);
    // The else part is optional; without it nothing follows the then branch.
    if (elseBranch) {
        context.output += " else ";
        elseBranch->unparse(context);
    }
}

void IfNode::dump(AstPrinter& printer, bool isLast) const {
    // A missing else branch is a null entry that writeNode drops, which makes ThenExpr the last
    // child.
    printer.writeNode(nodeDisplayName(kind), *this, isLast,
                      {{condition.get(), "Condition"},
                       {thenBranch.get(), "ThenExpr"},
                       {elseBranch.get(), "ElseExpr"}});
}

void LoopNode::unparse(UnparseContext& context) const {
    context.output += "loop ";
    body->unparse(context);
}

void LoopNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{body.get()}});
}

void WhileNode::unparse(UnparseContext& context) const {
    // The condition is always parenthesised, as in "while (c) body".
    context.output += "while (";
    condition->unparse(context);
    context.output += ") ";
    body->unparse(context);
}

void WhileNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast,
                      {{condition.get(), "Condition"}, {body.get(), "Body"}});
}

}  // namespace orvanta::zol
