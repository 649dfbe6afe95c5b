// Text and dump of `comment`, `message` and `str`.

#include "ast/messages.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void ArgumentListNode::unparseArguments(UnparseContext& context) const {
    bool first = true;
    for (const auto& argument : arguments) {
        if (!first) context.output += ' ';
        first = false;
        argument->unparse(context);
    }
    // Only the closing parenthesis is written here. Each caller writes the opening text with its
    // "(", so the pair always matches, even when the query wrote a single argument without
    // parentheses.
    context.output += ')';
}

void ArgumentListNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeListNode(nodeDisplayName(kind), *this, isLast, arguments);
}

void CommentNode::unparse(UnparseContext& context) const {
    context.output += "comment(";
    unparseArguments(context);
}

void MessageNode::unparse(UnparseContext& context) const {
    // The quiet form has a blank before its parenthesis, while the plain form has none.
    context.output += quiet ? "message quiet (" : "message(";
    unparseArguments(context);
}

void MessageNode::dump(AstPrinter& printer, bool isLast) const {
    // The quiet flag shows up only in the dump label, as "Message(quiet)"; otherwise the kind's
    // display name is used.
    printer.writeListNode(quiet ? "Message(quiet)" : nodeDisplayName(kind), *this, isLast, arguments);
}

void StrNode::unparse(UnparseContext& context) const {
    context.output += "str(";
    unparseArguments(context);
}

}  // namespace orvanta::zol
