// Names of value types, and the abort of a wrong payload read.

#include "values/value.h"

#include <cstdlib>

namespace orvanta::zol {

std::string valueTypeName(ValueType type) {
    switch (type) {
    case ValueType::Empty: return "Empty";
    case ValueType::Boolean: return "Boolean";
    case ValueType::Numeric: return "Numeric";
    case ValueType::Set: return "Set";
    case ValueType::Position: return "Position";
    case ValueType::Piece: return "Piece";
    case ValueType::String: return "String";
    case ValueType::Dictionary: return "Dictionary";
    }
    return "???";
}

void Value::wrongType() { std::abort(); }

}  // namespace orvanta::zol
