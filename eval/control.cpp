// The control filters: `and`, `or`, `not`, `if`, braces, parentheses, the
// query's root, `loop` and `while`.

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"

namespace orvanta::zol {

namespace {

// Evaluates into a throwaway value and keeps only its truth; evaluate's frame has already turned a
// missing Boolean result into false.
bool truthOf(EvalContext& context, const ZOLNode& node, Game& game) {
    Value value;
    return evaluate(value, context, node, game).isTruthy();
}

}  // namespace

void evaluateAnd(Value& out, EvalContext& context, const AndNode& node, Game& game) {
    // The && short-circuits, so when the left side is false the right side is never evaluated and
    // its assignments or comments do not happen.
    out = Value::makeBoolean(truthOf(context, *node.left, game) && truthOf(context, *node.right, game));
}

void evaluateOr(Value& out, EvalContext& context, const OrNode& node, Game& game) {
    // The right side runs only when the left side is false.
    out = Value::makeBoolean(truthOf(context, *node.left, game) || truthOf(context, *node.right, game));
}

void evaluateNot(Value& out, EvalContext& context, const NotNode& node, Game& game) {
    out = Value::makeBoolean(!truthOf(context, *node.operand, game));
}

void evaluateIf(Value& out, EvalContext& context, const IfNode& node, Game& game) {
    const ZOLNode* branch = truthOf(context, *node.condition, game) ? node.thenBranch.get() : node.elseBranch.get();
    // With no else branch, a false condition still makes the `if` true.
    if (branch == nullptr) {
        out = Value::makeBoolean(true);
        return;
    }
    evaluate(out, context, *branch, game);
    // A Boolean `if` reduces the branch's value to true or false.
    if (node.valueType == ValueType::Boolean) out = Value::makeBoolean(out.isTruthy());
}

// Empty braces are true, and each true filter's value replaces the result, so the braces yield the
// last filter's value. The return is true only in the lone-Set case, which tells evaluate not to
// turn an empty result into the empty set.
bool evaluateCompound(Value& out, EvalContext& context, const CompoundNode& node, Game& game) {
    out = Value::makeBoolean(true);
    for (const auto& filter : node.filters) {
        Value value;
        if (evaluate(value, context, *filter, game).isTruthy()) {
            out = std::move(value);
            continue;
        }
        // The first false filter ends the braces. A lone Set filter passes
        // its own value on, so that an absent set stays absent.
        if (node.filters.size() == 1 && node.valueType == ValueType::Set && !node.definitionDropped) {
            out = std::move(value);
            return true;
        }
        out = node.valueType == ValueType::Boolean ? Value::makeBoolean(false) : Value();
        return false;
    }
    // When the last item was dropped, a truthy value is reduced to plain true.
    if (node.lastItemDropped && out.isTruthy()) out = Value::makeBoolean(true);
    return false;
}

// Returns true so that an empty Set value from the operand stays empty instead of becoming the
// empty set.
bool evaluateParen(Value& out, EvalContext& context, const ParenNode& node, Game& game) {
    evaluate(out, context, *node.operand, game);
    return true;
}

void evaluateQueryContainer(Value& out, EvalContext& context, const QueryContainer& node, Game& game) {
    out = Value::makeBoolean(true);
    for (const auto& filter : node.filters) {
        evaluate(out, context, *filter, game);
        // Stops at the first untrue filter, whose value becomes the root's value.
        if (!out.isTruthy()) return;
    }
}

void evaluateLoop(Value& out, EvalContext& context, const LoopNode& node, Game& game) {
    bool anyTrue = false;
    while (truthOf(context, *node.body, game)) anyTrue = true;
    out = Value::makeBoolean(anyTrue);
}

void evaluateWhile(Value& out, EvalContext& context, const WhileNode& node, Game& game) {
    while (truthOf(context, *node.condition, game)) {
        Value ignored;
        evaluate(ignored, context, *node.body, game);
    }
    // A `while` is true whatever its condition or body gave.
    out = Value::makeBoolean(true);
}

}  // namespace orvanta::zol
