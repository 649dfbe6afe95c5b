// Text and dump of `if` and `loop`.

#include "ast/control.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void IfNode::unparse(UnparseContext& context) const {
    context.output += "if ";
    condition->unparse(context);
    context.output += thenWritten ? " then " : " ";
    thenBranch->unparse(context);
    if (elseBranch) {
        context.output += " else ";
        elseBranch->unparse(context);
    }
}

void IfNode::dump(AstPrinter& printer, bool isLast) const {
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

}  // namespace orvanta::zol
