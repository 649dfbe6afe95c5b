// Text and dump of `find` and `echo`.

#include "ast/find_echo.h"

#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

// The text writes quiet before <--, but the dump writes <-- first.
void FindNode::unparse(UnparseContext& context) const {
    context.output += "find ";
    if (quiet) context.output += "quiet ";
    if (backward) context.output += "<-- ";
    if (all) context.output += "all ";
    // A missing range is left out together with the blank that would follow it.
    if (range) {
        range->unparse(context);
        context.output += ' ';
    }
    body->unparse(context);
}

void FindNode::dump(AstPrinter& printer, bool isLast) const {
    std::string options;
    if (backward) options += "<-- ";
    if (quiet) options += "quiet ";
    if (all) options += "all ";
    std::string name(nodeDisplayName(kind));
    // Each option ends with a blank, and pop_back removes the last one, so `<--` plus `all` gives
    // the name followed by "(<-- all)".
    if (!options.empty()) {
        options.pop_back();
        name += "(" + options + ")";
    }
    // A null range is skipped by writeNode, so the body is then the only child and is marked last.
    printer.writeNode(name, *this, isLast, {{range.get()}, {body.get()}});
}

void EchoNode::unparse(UnparseContext& context) const {
    // The two variables are written by name only, not through their own unparse.
    context.output += quiet ? "echo quiet (" : "echo(";
    context.output += source->name;
    context.output += ' ';
    context.output += target->name;
    context.output += ") ";
    if (inAll) context.output += "in all ";
    body->unparse(context);
}

void EchoNode::dump(AstPrinter& printer, bool isLast) const {
    std::string name(nodeDisplayName(kind));
    // The name shows each variable with its slot, for example " (s slot=0, t slot=1 quiet)".
    name += " (" + source->name + " slot=" + std::to_string(source->slot) + ", " + target->name +
            " slot=" + std::to_string(target->slot);
    if (quiet) name += " quiet";
    if (inAll) name += " in all";
    name += ')';
    printer.writeNode(name, *this, isLast, {{body.get()}});
}

}  // namespace orvanta::zol
