// Text and dump of `max` and `min`.

#include "ast/arithmetic.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void ExtremumNode::unparse(UnparseContext& context) const {
    // Only NodeKind::Max writes "max("; every other kind, including Min, writes "min(".
    context.output += kind == NodeKind::Max ? "max(" : "min(";
    // Starts empty and becomes a blank after the first argument, so three arguments print "max(a b
    // c)" with no leading blank.
    const char* separator = "";
    for (const auto& argument : arguments) {
        context.output += separator;
        argument->unparse(context);
        separator = " ";
    }
    context.output += ')';
}

void ExtremumNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeListNode(nodeDisplayName(kind), *this, isLast, arguments);
}

}  // namespace orvanta::zol
