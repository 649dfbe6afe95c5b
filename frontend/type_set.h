// TypeSet: a set of static value types, for the operand checks of the
// handlers ("a set or position filter").
#pragma once

#include <cstdint>
#include <initializer_list>

#include "values/value_type.h"

namespace orvanta::zol {

class TypeSet {
public:
    constexpr TypeSet(std::initializer_list<ValueType> types) {
        for (const ValueType type : types) bits_ |= bit(type);
    }
    // Every type: the operand is not checked.
    static constexpr TypeSet any() { return TypeSet(0xff); }

    constexpr bool contains(ValueType type) const { return (bits_ & bit(type)) != 0; }

private:
    constexpr explicit TypeSet(std::uint32_t bits) : bits_(bits) {}
    static constexpr std::uint32_t bit(ValueType type) {
        return std::uint32_t{1} << (static_cast<std::uint32_t>(type) & 31);
    }

    std::uint32_t bits_ = 0;
};

}  // namespace orvanta::zol
