// ParsedQuery: what a parse hands to the evaluator and the driver. This part
// holds the variable table and the value slots; the syntax tree and the tables
// of the filters are added by the layers that define them.
#pragma once

#include <cstdint>
#include <vector>

#include "values/value.h"
#include "values/value_type.h"

namespace orvanta::zol {

// One row of the variable table per value slot, in the order the slots were
// handed out.
struct VariableInfo {
    std::uint32_t slot = 0;  // index into ParsedQuery::slots
    // Set for variables declared persistent and for dictionaries: such a
    // variable keeps its value across the games of a run.
    bool global = false;
    ValueType type = ValueType::Empty;  // the declared type
    // The `persistent` or `dictionary` declaration carries the word "quiet".
    bool quiet = false;
};

struct ParsedQuery {
    std::vector<VariableInfo> variables;
    std::vector<Value> slots;  // one per variable, indexed by slot number
};

// Prepares the slots of a query parsed without error: non-global slots become
// Empty; global Numeric, Set, String and Dictionary slots get the empty value
// of their type (a String its own new empty text); other global slots are
// left as they are.
void initializeVariableSlots(ParsedQuery& query);

}  // namespace orvanta::zol
