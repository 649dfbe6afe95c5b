// Dictionaries of the query language: ordered maps from numbers, square sets
// and strings to numbers, square sets and strings.
//
// The map of a Dictionary is shared between copies and copied on the first
// change (edit() detaches), so copying a value that holds a dictionary is
// cheap while every copy behaves as an independent map. The texts of string
// entries are ZolStrings and stay shared with the copies until one changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <variant>

#include "chess/types.h"
#include "values/zol_string.h"

namespace orvanta::zol {

class Value;

// Key and stored value of a dictionary: nothing (a key made from a value that
// cannot be a key), a number, a square set or a string, in this order.
using DictionaryScalar = std::variant<std::monostate, std::int64_t, Bitboard, ZolString>;

// Strict weak order of scalars: by alternative, then numbers signed, sets as
// unsigned 64-bit numbers, strings by UTF-16 code units (no collation).
struct DictionaryScalarLess {
    bool operator()(const DictionaryScalar& a, const DictionaryScalar& b) const;
};

class Dictionary {
public:
    using Map = std::map<DictionaryScalar, DictionaryScalar, DictionaryScalarLess>;

    const Map& entries() const;
    // The map for changing, private to this dictionary from now on.
    Map& edit();
    std::size_t size() const { return entries().size(); }
    bool empty() const { return entries().empty(); }

private:
    std::shared_ptr<Map> map_;  // null: no entry yet
};

// Numeric, Set and String values give their scalar (a String shares its
// text); every other type gives the "nothing" scalar.
DictionaryScalar valueToDictionaryKey(const Value& value);
// The value of a scalar: Empty, Numeric, Set or String (sharing the text).
Value dictionaryValueToValue(const DictionaryScalar& scalar);
// A copy of the key's stored value; a missing key is first inserted with a
// copy of the default, which is then returned.
DictionaryScalar dictionaryLookup(Dictionary& dictionary, const DictionaryScalar& key,
                                  const DictionaryScalar& defaultValue);

}  // namespace orvanta::zol
