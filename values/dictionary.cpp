// The order of dictionary scalars, the copy-on-write map and the conversions
// between scalars and values.

#include "values/dictionary.h"

#include "values/value.h"

namespace orvanta::zol {

// Orders by alternative first, so every number sorts before every set and every set before every
// string: a number key 5 precedes a set key whose value is 1.
bool DictionaryScalarLess::operator()(const DictionaryScalar& a,
                                      const DictionaryScalar& b) const {
    if (a.index() != b.index()) return a.index() < b.index();
    switch (a.index()) {
    case 1: return *std::get_if<1>(&a) < *std::get_if<1>(&b);
    case 2: return *std::get_if<2>(&a) < *std::get_if<2>(&b);
    case 3: return std::get_if<3>(&a)->text().compare(std::get_if<3>(&b)->text()) < 0;
    default: return false;  // two "nothing" scalars are equal
    }
}

const Dictionary::Map& Dictionary::entries() const {
    // An empty static map lets a dictionary with no entries yet be read without allocating one.
    static const Map none;
    return map_ ? *map_ : none;
}

Dictionary::Map& Dictionary::edit() {
    // The first change allocates the map; a map still shared with another copy (use count above 1)
    // is copied first, so the other copies keep their entries.
    if (!map_)
        map_ = std::make_shared<Map>();
    else if (map_.use_count() > 1)
        map_ = std::make_shared<Map>(*map_);
    return *map_;
}

DictionaryScalar valueToDictionaryKey(const Value& value) {
    switch (value.type()) {
    case ValueType::Numeric: return DictionaryScalar(std::in_place_index<1>, value.asNumeric());
    case ValueType::Set: return DictionaryScalar(std::in_place_index<2>, value.asSet());
    case ValueType::String: return DictionaryScalar(std::in_place_index<3>, value.asString());
    // Every other value type gives the same "nothing" key, so all such values share one entry.
    default: return DictionaryScalar();
    }
}

Value dictionaryValueToValue(const DictionaryScalar& scalar) {
    switch (scalar.index()) {
    case 1: return Value::makeNumeric(*std::get_if<1>(&scalar));
    case 2: return Value::makeSet(*std::get_if<2>(&scalar));
    case 3: return Value::makeString(*std::get_if<3>(&scalar));
    default: return Value();
    }
}

DictionaryScalar dictionaryLookup(Dictionary& dictionary, const DictionaryScalar& key,
                                  const DictionaryScalar& defaultValue) {
    // Looking up through entries() leaves a shared map shared on a hit; only a miss calls edit(),
    // which may copy it.
    if (const auto found = dictionary.entries().find(key); found != dictionary.entries().end())
        return found->second;
    dictionary.edit().emplace(key, defaultValue);
    return defaultValue;
}

}  // namespace orvanta::zol
