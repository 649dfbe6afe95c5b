// Variables: references, assignments with every operator, `persistent`, the
// binding tests and `unbind`. Every read and write goes through the context's
// variable environment, which knows whether a variable lives in its global
// slot or in a local slot of a line constituent.

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/compound_assign.h"
#include "eval/evaluate.h"
#include "eval/integer_ops.h"

namespace orvanta::zol {

namespace {

std::uint32_t variableOf(const ZOLNode& target) { return static_cast<const IdentifierNode&>(target).slot; }

// Evaluates the value before looking up the slot, and yields false whenever the variable is left
// unchanged.
bool assign(EvalContext& context, const AssignNode& node, Game& game) {
    Value value;
    evaluate(value, context, *node.value, game);
    // An operand with no value leaves the variable untouched, whatever the operator.
    if (value.type() == ValueType::Empty) return false;
    Value& slot = context.variables.valueSlot(variableOf(*node.target));
    // Any operator code outside the range Plain to IntersectWith is stored like a plain
    // assignment.
    if (node.operatorCode == Plain || node.operatorCode < Plain || node.operatorCode > IntersectWith) {
        // A conditional assignment of the empty set keeps the old value and yields false.
        if (node.conditional && value.type() == ValueType::Set && value.asSet() == 0) return false;
        slot = std::move(value);
        return true;
    }
    // A compound operator needs a value already bound; combineAssigned then decides by the two
    // types.
    if (slot.type() == ValueType::Empty) return false;
    return combineAssigned(slot, node.operatorCode, value);
}

// A node without a slot counts as unbound, so `isbound` is false and `isunbound` true for it.
bool bound(EvalContext& context, const std::optional<std::uint32_t>& variable) {
    return variable && context.variables.valueSlot(*variable).type() != ValueType::Empty;
}

}  // namespace

// Changes `held` only on success: strings accept only AddTo, sets only UniteWith and
// IntersectWith, and numbers the five arithmetic codes. Any other mix of types or codes returns
// false and leaves `held` unchanged.
bool combineAssigned(Value& held, std::int32_t code, const Value& value) {
    if (held.type() == ValueType::String && value.type() == ValueType::String && code == AddTo) {
        held.asString().append(value.asString());
        return true;
    }
    if (held.type() == ValueType::Set && value.type() == ValueType::Set) {
        if (code == UniteWith) held = Value::makeSet(held.asSet() | value.asSet());
        else if (code == IntersectWith) held = Value::makeSet(held.asSet() & value.asSet());
        else return false;
        return true;
    }
    if (held.type() != ValueType::Numeric || value.type() != ValueType::Numeric) return false;
    const std::int64_t a = held.asNumeric();
    const std::int64_t b = value.asNumeric();
    std::int64_t result = 0;
    switch (code) {
    case AddTo: result = wrappingAdd(a, b); break;
    case SubtractFrom: result = wrappingSubtract(a, b); break;
    case MultiplyBy: result = wrappingMultiply(a, b); break;
    case DivideBy:
        // When truncatedDivide or truncatedRemainder report failure, `held` keeps its number and
        // the assignment is false.
        if (!truncatedDivide(a, b, result)) return false;
        break;
    case RemainderBy:
        if (!truncatedRemainder(a, b, result)) return false;
        break;
    default: return false;
    }
    held = Value::makeNumeric(result);
    return true;
}

bool evaluateIdentifier(Value& out, EvalContext& context, const IdentifierNode& node) {
    out = context.variables.valueSlot(node.slot);
    return true;
}

void evaluateAssign(Value& out, EvalContext& context, const AssignNode& node, Game& game) {
    out = Value::makeBoolean(assign(context, node, game));
}

// The assignment's own result is dropped, so `persistent` is true even when nothing was stored.
void evaluatePersistent(Value& out, EvalContext& context, const PersistentNode& node, Game& game) {
    if (node.hasAssignment && node.assignment && node.assignment->kind == NodeKind::Assign)
        assign(context, static_cast<const AssignNode&>(*node.assignment), game);
    out = Value::makeBoolean(true);
}

void evaluateIsbound(Value& out, EvalContext& context, const IsboundNode& node) {
    out = Value::makeBoolean(bound(context, node.slot));
}

void evaluateIsunbound(Value& out, EvalContext& context, const IsunboundNode& node) {
    out = Value::makeBoolean(!bound(context, node.slot));
}

// Any variable that is not a dictionary is unbound whole, even when a key was given.
void evaluateUnbind(Value& out, EvalContext& context, const UnbindNode& node, Game& game) {
    Value& slot = context.variables.valueSlot(variableOf(*node.target));
    if (slot.type() != ValueType::Dictionary) {
        slot = Value();
        out = Value::makeBoolean(true);
        return;
    }
    // Without a key the dictionary is emptied but stays bound.
    if (!node.key) {
        slot.asDictionary().edit().clear();
        out = Value::makeBoolean(true);
        return;
    }
    Value key;
    // A key with no value leaves the dictionary untouched and gives the filter no value.
    if (evaluate(key, context, *node.key, game).type() == ValueType::Empty) return;
    slot.asDictionary().edit().erase(valueToDictionaryKey(key));
    out = Value::makeBoolean(true);
}

}  // namespace orvanta::zol
