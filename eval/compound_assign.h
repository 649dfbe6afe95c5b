// The assignment operators shared by variables and dictionary entries: their
// codes, as the parser stores them, and how a compound operator combines a
// value into the one already held.
#pragma once

#include <cstdint>

#include "values/value.h"

namespace orvanta::zol {

enum AssignOperator : std::int32_t {
    Plain = 0,
    AddTo = 1,
    SubtractFrom = 2,
    MultiplyBy = 3,
    DivideBy = 4,
    RemainderBy = 5,
    UniteWith = 6,
    IntersectWith = 7,
};

// Combines `value` into `held`, which holds a value of the type the parser
// matched: numbers wrap, strings append, sets unite or intersect. False when
// nothing changes (a zero divisor, mismatched types).
bool combineAssigned(Value& held, std::int32_t code, const Value& value);

}  // namespace orvanta::zol
