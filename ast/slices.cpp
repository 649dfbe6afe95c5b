// Text and dump of the slice node.

#include "ast/slices.h"

#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void SliceNode::unparse(UnparseContext& context) const {
    base->unparse(context);
    context.output += '[';
    // Every part is optional, and the colon comes from withColon, not from which indices exist.
    // For example, `s[:b]` has only withColon and rangeEnd set.
    if (rangeStart) rangeStart->unparse(context);
    if (withColon) context.output += ':';
    if (rangeEnd) rangeEnd->unparse(context);
    context.output += ']';
    if (!assignment) return;
    context.output += " = ";
    assignedValue->unparse(context);
}

void SliceNode::dump(AstPrinter& printer, bool isLast) const {
    // The colon flag is added because the children alone cannot tell `s[a]` from `s[a:]`. Both
    // have only rangeStart.
    std::string display = assignment ? "SliceAssignment" : std::string(nodeDisplayName(kind));
    if (withColon) display += " (with colon)";
    printer.writeNode(display, *this, isLast,
                      {{base.get(), "BaseExpr"}, {rangeStart.get(), "RangeStart"},
                       {rangeEnd.get(), "RangeEnd"}, {assignedValue.get(), "AssignExpr"}});
}

}  // namespace orvanta::zol
