// Names of value types and the truth of values.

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

bool Value::isTruthy() const {
    switch (type()) {
    case ValueType::Empty: return false;
    case ValueType::Boolean: return asBoolean();
    case ValueType::Set: return asSet() != 0;
    case ValueType::Piece: return asPiece() != 0;
    case ValueType::Numeric:
    case ValueType::Position:
    case ValueType::String:
    case ValueType::Dictionary: return true;
    }
    return false;
}

void Value::wrongType() { std::abort(); }

}  // namespace orvanta::zol
