// Dictionary entries: reading `D[key]`, storing with `=`, `=?` and the
// compound operators, and the loop over the keys, `key x in D`.
//
// The dictionary is reached through its variable's slot, and the slot is
// looked up again after every sub-evaluation: a key, a value or a loop body
// may store into the same dictionary, unbind it or one of its entries, and a
// nested `line` filter moves the local slots. So no reference into the slots,
// into a map or into a key is held across a call of evaluate, and the loop
// holds only a copy of the key it stands on: it carries on with the first key
// greater than that one, whatever the body did to the map.

#include <cstdint>
#include <utility>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/compound_assign.h"
#include "eval/evaluate.h"

namespace orvanta::zol {

namespace {

// What a compound operator finds under a missing key: 0, the empty string or
// the empty set, after the type of the value combined into it.
Value missingEntry(ValueType type) {
    switch (type) {
    case ValueType::Numeric: return Value::makeNumeric(0);
    case ValueType::String: return Value::makeString(ZolString());
    case ValueType::Set: return Value::makeSet(0);
    default: return Value();
    }
}

// The store of an assignment, once key and value are known: one edit of the
// map, which the value's evaluation can no longer disturb.
bool storeEntry(EvalContext& context, const DictionaryAccessNode& node, const Value& key, const Value& value) {
    Value& slot = context.variables.valueSlot(node.slot);
    if (slot.type() != ValueType::Dictionary) return false;
    Dictionary::Map& map = slot.asDictionary().edit();
    if (node.assignOperator == Plain) {
        map.insert_or_assign(valueToDictionaryKey(key), valueToDictionaryKey(value));
        return true;
    }
    const auto [entry, inserted] = map.try_emplace(valueToDictionaryKey(key));
    Value held = dictionaryValueToValue(entry->second);
    if (held.type() == ValueType::Empty) held = missingEntry(value.type());
    entry->second = {};  // the map's share of a string goes, so += appends in place
    if (!combineAssigned(held, static_cast<std::int32_t>(node.assignOperator), value)) {
        if (inserted) map.erase(entry);
        else entry->second = valueToDictionaryKey(held);
        return false;
    }
    entry->second = valueToDictionaryKey(held);
    return true;
}

// D[key] followed by an assignment operator and a value.
bool assignEntry(EvalContext& context, const DictionaryAccessNode& node, const Value& key, Game& game) {
    Value value;
    if (evaluate(value, context, *node.assignedValue, game).type() == ValueType::Empty) return false;
    if (node.conditional && value.type() == ValueType::Set && value.asSet() == 0) return false;
    const bool dividing = node.assignOperator == DivideBy || node.assignOperator == RemainderBy;
    if (dividing && value.type() == ValueType::Numeric && value.asNumeric() == 0) return false;
    return storeEntry(context, node, key, value);
}

// Moves `key` on to the first key greater than it in the dictionary the
// variable holds now; false when there is none or the variable holds no
// dictionary any more.
bool advanceKey(EvalContext& context, std::uint32_t variable, DictionaryScalar& key) {
    const Value& slot = context.variables.valueSlot(variable);
    if (slot.type() != ValueType::Dictionary) return false;
    const Dictionary::Map& entries = slot.asDictionary().entries();
    const auto next = entries.upper_bound(key);
    if (next == entries.end()) return false;
    key = next->first;
    return true;
}

}  // namespace

// A read passes its result on as the entry holds it, so a missing Set entry
// has no value rather than the empty set; an assignment is Boolean, for
// which the mark changes nothing.
bool evaluateDictionaryAccess(Value& out, EvalContext& context, const DictionaryAccessNode& node, Game& game) {
    Value key;
    if (evaluate(key, context, *node.key, game).type() == ValueType::Empty) return true;
    const Value& slot = context.variables.valueSlot(node.slot);
    if (slot.type() != ValueType::Dictionary) return true;
    if (node.assignment) {
        if (assignEntry(context, node, key, game)) out = Value::makeBoolean(true);
        return true;
    }
    const Dictionary::Map& entries = slot.asDictionary().entries();
    const auto entry = entries.find(valueToDictionaryKey(key));
    if (entry != entries.end()) out = dictionaryValueToValue(entry->second);
    return true;
}

void evaluateDictionaryIterator(Value& out, EvalContext& context, const DictionaryIteratorNode& node, Game& game) {
    const Value& slot = context.variables.valueSlot(node.slot);
    if (slot.type() != ValueType::Dictionary) return;
    const Dictionary::Map& entries = slot.asDictionary().entries();
    if (!entries.empty()) {
        DictionaryScalar key = entries.begin()->first;
        do {
            context.variables.valueSlot(node.loopVariable->slot) = dictionaryValueToValue(key);
            Value ignored;
            evaluate(ignored, context, *node.body, game);
        } while (advanceKey(context, node.slot, key));
    }
    out = Value::makeBoolean(true);
}

}  // namespace orvanta::zol
