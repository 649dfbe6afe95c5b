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
#include <memory>
#include <type_traits>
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
    Value(const Value&) = default;
    Value(Value&&) = default;
    Value& operator=(const Value&) = default;
    // Between two values of the kinds held in place (Empty up to Piece),
    // which own nothing, the payload is rebuilt without visiting the variant:
    // the evaluator assigns such values at every node of every position.
    Value& operator=(Value&& other) noexcept(std::is_nothrow_move_assignable_v<Payload>) {
        if (holdsPlainData() && other.holdsPlainData())
            assignPlain(other.payload_);
        else
            payload_ = std::move(other.payload_);
        return *this;
    }

    static Value makeBoolean(bool b) { return Value(std::in_place_index<1>, b); }
    static Value makeNumeric(std::int64_t n) { return Value(std::in_place_index<2>, n); }
    static Value makeSet(Bitboard set) { return Value(std::in_place_index<3>, set); }
    static Value makePosition(const PositionEntry& entry) { return Value(std::in_place_index<4>, entry); }
    static Value makePiece(std::uint16_t id) { return Value(std::in_place_index<5>, id); }
    static Value makeString(ZolString text) { return Value(std::in_place_index<6>, std::move(text)); }
    static Value makeDictionary(Dictionary dictionary) {
        return Value(std::in_place_index<7>, std::move(dictionary));
    }

    ValueType type() const { return static_cast<ValueType>(payload_.index()); }
    const Payload& payload() const { return payload_; }

    // Empty never; Boolean its truth value; a Set when not empty; a Piece when
    // its identity is not 0; Numeric (also 0), Position, String and Dictionary
    // always.
    bool isTruthy() const {
        switch (type()) {
        case ValueType::Empty: return false;
        case ValueType::Boolean: return *std::get_if<1>(&payload_);
        case ValueType::Set: return *std::get_if<3>(&payload_) != 0;
        case ValueType::Piece: return *std::get_if<5>(&payload_) != 0;
        case ValueType::Numeric:
        case ValueType::Position:
        case ValueType::String:
        case ValueType::Dictionary: return true;
        }
        return false;
    }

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
    template <std::size_t I, typename Content>
    Value(std::in_place_index_t<I> index, Content&& content) : payload_(index, std::forward<Content>(content)) {}

    // Empty, Boolean, Numeric, Set, Position and Piece: trivially copyable
    // and destructible.
    bool holdsPlainData() const { return payload_.index() < 6; }
    // Precondition: both payloads hold plain data. The current payload needs
    // no destruction, so a new one is made in its place.
    void assignPlain(const Payload& from) {
        switch (from.index()) {
        case 0: rebuild<0>(from); break;
        case 1: rebuild<1>(from); break;
        case 2: rebuild<2>(from); break;
        case 3: rebuild<3>(from); break;
        case 4: rebuild<4>(from); break;
        default: rebuild<5>(from); break;
        }
    }
    template <std::size_t I>
    void rebuild(const Payload& from) {
        std::construct_at(&payload_, std::in_place_index<I>, *std::get_if<I>(&from));
    }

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
