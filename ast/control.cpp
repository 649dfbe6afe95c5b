// Text and dump of the `while` loop.

#include "ast/control.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void WhileNode::unparse(UnparseContext& context) const {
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
