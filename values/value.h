// Value: the run-time value of a query filter.
//
// The payload is a std::variant whose alternative index is the ValueType code,
// so the type and the payload cannot disagree: the type is read from the
// payload. Reading the payload as another type than the value holds is a
// programming error (the parser fixes every node's type and the evaluator
// writes type and payload together) and aborts the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

#include "chess/types.h"
#include "values/dictionary.h"
#include "values/position_entry.h"
#include "values/value_type.h"
#include "values/zol_string.h"

namespace orvanta::zol {

class Value {
public:
    // Keep in sync with ValueType: alternative i holds a value of type i.
    using Payload = std::variant<std::monostate,  // Empty
                                 bool,            // Boolean
                                 std::int64_t,    // Numeric
                                 Bitboard,        // Set
                                 PositionEntry,   // Position
                                 std::uint16_t,   // Piece: identity, 0 for none
                                 ZolString,       // String
                                 Dictionary>;     // Dictionary

    // A fresh value is Empty.
    Value() = default;

    static Value makeBoolean(bool b) { return Value(Payload(std::in_place_index<1>, b)); }
    static Value makeNumeric(std::int64_t n) { return Value(Payload(std::in_place_index<2>, n)); }
    static Value makeSet(Bitboard set) { return Value(Payload(std::in_place_index<3>, set)); }
    static Value makePosition(const PositionEntry& entry) {
        return Value(Payload(std::in_place_index<4>, entry));
    }
    static Value makePiece(std::uint16_t id) { return Value(Payload(std::in_place_index<5>, id)); }
    static Value makeString(ZolString text) {
        return Value(Payload(std::in_place_index<6>, std::move(text)));
    }
    static Value makeDictionary(Dictionary dictionary) {
        return Value(Payload(std::in_place_index<7>, std::move(dictionary)));
    }

    ValueType type() const { return static_cast<ValueType>(payload_.index()); }
    const Payload& payload() const { return payload_; }

    // Empty never; Boolean its truth value; a Set when not empty; a Piece when
    // its identity is not 0; Numeric (also 0), Position, String and Dictionary
    // always.
    bool isTruthy() const;

    // Payload readers; each aborts when the value holds another type.
    bool asBoolean() const { return read<1>(); }
    std::int64_t asNumeric() const { return read<2>(); }
    Bitboard asSet() const { return read<3>(); }
    const PositionEntry& asPosition() const { return read<4>(); }
    std::uint16_t asPiece() const { return read<5>(); }
    const ZolString& asString() const { return read<6>(); }
    ZolString& asString() { return write<6>(); }
    const Dictionary& asDictionary() const { return read<7>(); }
    Dictionary& asDictionary() { return write<7>(); }

private:
    explicit Value(Payload&& payload) : payload_(std::move(payload)) {}

    template <std::size_t I>
    const std::variant_alternative_t<I, Payload>& read() const {
        const auto* held = std::get_if<I>(&payload_);
        if (!held) wrongType();
        return *held;
    }
    template <std::size_t I>
    std::variant_alternative_t<I, Payload>& write() {
        auto* held = std::get_if<I>(&payload_);
        if (!held) wrongType();
        return *held;
    }
    [[noreturn]] static void wrongType();

    Payload payload_;
};

}  // namespace orvanta::zol
