// Calls of user functions. The parser gives every call its own parameter
// variables and its own copy of the body, so a call needs no stack: it stores
// the arguments in the parameters and evaluates the body.

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"

namespace orvanta::zol {

void evaluateFunctionCall(Value& out, EvalContext& context, const FunctionCallNode& node, Game& game) {
    for (std::size_t i = 0; i < node.arguments.size() && i < node.parameterNodes.size(); ++i) {
        const auto& parameter = static_cast<const IdentifierNode&>(*node.parameterNodes[i]);
        // Each argument is stored before the next one is evaluated.
        Value argument;
        evaluate(argument, context, *node.arguments[i], game);
        context.variables.valueSlot(parameter.slot) = std::move(argument);
    }
    if (node.body) evaluate(out, context, *node.body, game);
}

}  // namespace orvanta::zol
