// The initial contents of the value slots.

#include "values/parsed_query.h"

#include <cassert>

namespace orvanta::zol {

namespace {

void initializeGlobalSlot(Value& slot, ValueType type) {
    switch (type) {
    case ValueType::Numeric: slot = Value::makeNumeric(0); break;
    case ValueType::Set: slot = Value::makeSet(0); break;
    case ValueType::String: slot = Value::makeString(ZolString::fromUtf8("")); break;
    case ValueType::Dictionary: slot = Value::makeDictionary(Dictionary()); break;
    default: break;  // no empty value of its own: keeps what it holds
    }
}

}  // namespace

void initializeVariableSlots(ParsedQuery& query) {
    for (const VariableInfo& row : query.variables) {
        assert(row.slot < query.slots.size());
        Value& slot = query.slots[row.slot];
        if (row.global)
            initializeGlobalSlot(slot, row.type);
        else
            slot = Value();
    }
}

}  // namespace orvanta::zol
