// Integer arithmetic of the query language: signed 64-bit values that wrap
// around in two's complement. Every operation is computed on unsigned 64-bit
// numbers, so no input is undefined behaviour. Shared by the operators and
// the compound assignments.
#pragma once

#include <cstdint>
#include <limits>

namespace orvanta::zol {

inline std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingSubtract(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingMultiply(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingNegate(std::int64_t a) { return wrappingSubtract(0, a); }

// The quotient truncated toward zero; false for a divisor of 0. The least
// value divided by -1 wraps to itself.
inline bool truncatedDivide(std::int64_t a, std::int64_t b, std::int64_t& quotient) {
    if (b == 0) return false;
    quotient = b == -1 ? wrappingNegate(a) : a / b;
    return true;
}

// The remainder with the sign of `a`; false for a divisor of 0. Any value
// modulo -1 is 0.
inline bool truncatedRemainder(std::int64_t a, std::int64_t b, std::int64_t& remainder) {
    if (b == 0) return false;
    remainder = b == -1 ? 0 : a % b;
    return true;
}

}  // namespace orvanta::zol
