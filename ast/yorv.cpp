// Text and dump of `yorv`.

#include "ast/yorv.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

// Appends the stored words after the keyword, joined by single spaces, so a written "sort" comes
// back as "sortable".
void YORVNode::unparse(UnparseContext& context) const {
    context.output += "yorv " + joinStrings(" ", words);
}

// Writes one dump line: the kind's display name followed by those same words in parentheses.
void YORVNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(std::string(nodeDisplayName(kind)) + " (" + joinStrings(" ", words) + ')', *this,
                      isLast);
}

}  // namespace orvanta::zol
