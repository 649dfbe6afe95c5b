// Text and dump of the relations between positions.

#include "ast/positions.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// LCANode takes the default branch, so any kind other than Ancestor and Descendant gets "lca".
const char* keywordOf(NodeKind kind) {
    switch (kind) {
    case NodeKind::Ancestor: return "ancestor";
    case NodeKind::Descendant: return "descendant";
    default: return "lca";
    }
}

}  // namespace

void PositionPairNode::unparse(UnparseContext& context) const {
    context.output += keywordOf(kind);
    context.output += '(';
    first->unparse(context);
    context.output += ' ';
    second->unparse(context);
    context.output += ')';
}

void PositionPairNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{first.get()}, {second.get()}});
}

void ChildNode::unparse(UnparseContext& context) const {
    context.output += "child";
    // Returning before the parenthesis lets a bare `child` read back as `child`. A `child(0)`
    // written with an explicit index is not implicit, so it keeps its parentheses.
    if (index->implicit) return;
    context.output += '(';
    index->unparse(context);
    context.output += ')';
}

void ChildNode::dump(AstPrinter& printer, bool isLast) const {
    // The dump always shows the index child, whether or not it is implicit, so the implicit 0 is
    // visible there.
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{index.get()}});
}

}  // namespace orvanta::zol
