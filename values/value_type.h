// The types of query values and of the static results of syntax-tree nodes.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta::zol {

// Keep in sync with the alternatives of Value::Payload: the code of a type is
// the index of its payload alternative.
enum class ValueType : std::int32_t {
    Empty = 0,
    Boolean = 1,
    Numeric = 2,
    Set = 3,
    Position = 4,
    Piece = 5,
    String = 6,
    Dictionary = 7,
};

// "Empty", "Boolean", ... "Dictionary"; "???" for any other code.
std::string valueTypeName(ValueType type);

}  // namespace orvanta::zol
