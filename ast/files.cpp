// Text and dump of `readfile`, `writefile` and `commandpipe`.

#include "ast/files.h"

#include <string_view>
#include <vector>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

void ReadfileNode::unparse(UnparseContext& context) const {
    context.output += "readfile ";
    // fileName is dereferenced without a check, so the node must always have one.
    fileName->unparse(context);
}

void ReadfileNode::dump(AstPrinter& printer, bool isLast) const {
    // If fileName is null, writeNode skips it and the node's line has no children.
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{fileName.get(), "FileExpr"}});
}

void WritefileNode::unparse(UnparseContext& context) const {
    // Only the noclobber form has a blank before the parenthesis.
    context.output += noclobber ? "writefile noclobber (" : "writefile(";
    fileName->unparse(context);
    // The name and the content go inside the parentheses with one blank between them, as in
    // writefile("a.txt" x).
    context.output += ' ';
    content->unparse(context);
    context.output += ')';
}

void WritefileNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(noclobber ? "Writefile(noclobber)" : "Writefile", *this, isLast,
                      {{fileName.get(), "FileExpr"}, {content.get(), "ValueExpr"}});
}

void CommandpipeNode::unparse(UnparseContext& context) const {
    context.output += "commandpipe(";
    // Arguments are joined by single blanks. An empty list prints "commandpipe()".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) context.output += ' ';
        arguments[i]->unparse(context);
    }
    context.output += ')';
}

void CommandpipeNode::dump(AstPrinter& printer, bool isLast) const {
    std::vector<DumpChild> children;
    children.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The first argument is "Command" and the last is "Request". With one argument, the first
        // test wins, so there is no Request. Four arguments give Command, Argument, Argument,
        // Request.
        const std::string_view label = i == 0                      ? "Command"
                                       : i + 1 == arguments.size() ? "Request"
                                                                   : "Argument";
        children.push_back({arguments[i].get(), label});
    }
    printer.writeNode(nodeDisplayName(kind), *this, isLast, children);
}

}  // namespace orvanta::zol
