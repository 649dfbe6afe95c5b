// Text and dump of the position nodes.

#include "ast/navigation.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void PositionNode::unparse(UnparseContext& context) const {
    context.output += "position ";
    id->unparse(context);
}

void PositionNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{id.get()}});
}

}  // namespace orvanta::zol
