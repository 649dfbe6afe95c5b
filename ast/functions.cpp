// Text and dump of function definitions and calls.

#include "ast/functions.h"

#include <cassert>
#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"
#include "ast/variables.h"

namespace orvanta::zol {

void FunctionNode::unparse(UnparseContext& context) const {
    // The parameters are joined by single blanks. The body is written as its tokens' text, which
    // is also blank-separated, and only when a body is present.
    context.output += "function " + name + " (" + joinStrings(" ", parameters) + ") ";
    if (body) context.output += body->text();
}

void FunctionNode::dump(AstPrinter& printer, bool isLast) const {
    // Only the definition line is written. The body tokens are never dumped, so the node has no
    // children.
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " " + name + "(" +
                              joinStrings(" ", parameters) + ")",
                          *this, isLast);
}

void FunctionCallNode::unparse(UnparseContext& context) const {
    // There are three cases. Without expandfunctions, only the call as written is printed. With
    // expandfunctions and expandfuncargs, the call is printed followed by the body. With
    // expandfunctions alone, only the body is printed, in place of the call.
    if (!context.expandfunctions || context.expandfuncargs) {
        context.output += name;
        context.output += '(';
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (i != 0) context.output += ' ';
            arguments[i]->unparse(context);
        }
        context.output += ')';
    }
    if (context.expandfunctions) body->unparse(context);
}

// Each argument is written one level below its parameter's line, which is
// labelled with the argument's position; the body comes last.
void FunctionCallNode::dump(AstPrinter& printer, bool isLast) const {
    // parameterNodes[i] is paired with arguments[i], so both lists must be the same length.
    assert(arguments.size() == parameterNodes.size());
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " " + name, *this, isLast);
    // The parameter lines and the body are written one level below the call line. leaveLevel at
    // the end restores the depth.
    printer.enterLevel();
    for (std::size_t i = 0; i < parameterNodes.size(); ++i) {
        const auto& parameter = static_cast<const IdentifierNode&>(*parameterNodes[i]);
        // writeNodeLine clears the pending label, so it is set again before each parameter, giving
        // "arg. 1", "arg. 2" and so on.
        printer.label = "arg. " + std::to_string(i + 1);
        // No parameter is last, because the body always follows.
        printer.writeNode(parameter.displayName(), parameter, false, {{arguments[i].get()}});
    }
    body->dumpLabelled(printer, true, "function body");
    printer.leaveLevel();
}

}  // namespace orvanta::zol
