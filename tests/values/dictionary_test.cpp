// Dictionaries: key order, lookup with default, conversions and copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "values/values.h"

namespace orvanta::zol {
namespace {

// Each builder places its value in the variant by index: 1 holds a number, 2 a square set and 3 a
// text. A default-constructed scalar is index 0, which describe() reports as "nothing".
DictionaryScalar num(std::int64_t n) { return DictionaryScalar(std::in_place_index<1>, n); }
DictionaryScalar set(Bitboard b) { return DictionaryScalar(std::in_place_index<2>, b); }
DictionaryScalar str(const char* utf8) {
    return DictionaryScalar(std::in_place_index<3>, ZolString::fromUtf8(utf8));
}

// Each kind gets a tagged string, so lists of keys can be compared with EXPECT_EQ and read easily
// on failure: num(-5) gives "n-5", set(1) gives "s1" and str("x") gives "tx".
std::string describe(const DictionaryScalar& s) {
    switch (s.index()) {
    case 1: return "n" + std::to_string(std::get<1>(s));
    case 2: return "s" + std::to_string(std::get<2>(s));
    case 3: return "t" + std::get<3>(s).toUtf8();
    default: return "nothing";
    }
}

TEST(DictionaryOrder, KeysByKindThenValue) {
    // Expected ascending order: the empty scalar, then numbers by value, then sets with bit 0
    // before bit 63 (compared unsigned), then texts by UTF-16 code unit. Code-unit order puts "B"
    // (0x42) before "a" (0x61) and U+00E9 before the two entries after it.
    const std::vector<DictionaryScalar> inOrder = {
        DictionaryScalar(), num(-5), num(3), set(1), set(Bitboard{1} << 63),
        str("B"),           str("a"), str("\xC3\xA9"),
        str("\xF0\x9F\x98\x80"),  // lead surrogate 0xD83D ...
        str("\xEE\x80\x80"),      // ... comes before the single unit 0xE000
    };
    Dictionary d;
    // Keys are inserted from last to first, so a map that kept insertion order would fail; only
    // sorting by key gives inOrder back.
    for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it) d.edit()[*it] = num(0);
    std::vector<std::string> seen, expected;
    for (const auto& [key, stored] : d.entries()) seen.push_back(describe(key));
    for (const DictionaryScalar& key : inOrder) expected.push_back(describe(key));
    EXPECT_EQ(seen, expected);

    // The comparator on its own: equal keys are not less than each other, and a text that is a
    // proper prefix sorts first.
    const DictionaryScalarLess less;
    EXPECT_FALSE(less(DictionaryScalar(), DictionaryScalar()));
    EXPECT_FALSE(less(str("ab"), str("ab")));
    EXPECT_TRUE(less(str("ab"), str("abc"))) << "a proper prefix comes first";
}

TEST(DictionaryLookup, InsertsTheDefaultOnce) {
    Dictionary d;
    // A missing key stores the default and returns it, so the size becomes 1 with n7 mapped to n0.
    EXPECT_EQ(describe(dictionaryLookup(d, num(7), num(0))), "n0");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(describe(d.entries().begin()->first), "n7");
    EXPECT_EQ(describe(d.entries().begin()->second), "n0");
    // A present key returns what is stored; the new default num(5) is ignored and nothing is
    // added.
    EXPECT_EQ(describe(dictionaryLookup(d, num(7), num(5))), "n0");
    EXPECT_EQ(d.size(), 1u);
    // A key of another kind is a separate entry, and the default's kind need not match anything
    // already stored.
    EXPECT_EQ(describe(dictionaryLookup(d, str("k"), set(0))), "s0");
    EXPECT_EQ(d.size(), 2u);
}

TEST(DictionaryConversions, ValuesToKeysAndBack) {
    struct Case {
        const char* name;
        Value value;
        std::string key;  // describe() of the key made from the value
        ValueType back;   // type of the value made back from that key
    };
    const Case cases[] = {
        {"Numeric", Value::makeNumeric(-2), "n-2", ValueType::Numeric},
        {"Set", Value::makeSet(6), "s6", ValueType::Set},
        {"String", Value::makeString(ZolString::fromUtf8("x")), "tx", ValueType::String},
        {"Empty", Value(), "nothing", ValueType::Empty},
        {"Boolean", Value::makeBoolean(true), "nothing", ValueType::Empty},
        {"Position", Value::makePosition(PositionEntry{}), "nothing", ValueType::Empty},
        {"Piece", Value::makePiece(3), "nothing", ValueType::Empty},
        {"Dictionary", Value::makeDictionary(Dictionary()), "nothing", ValueType::Empty},
    };
    // Only numbers, sets and strings become keys of their own kind and convert back to the same
    // type. Every other type yields the index-0 scalar, which converts back to Empty, so those
    // values do not survive a round trip.
    for (const Case& c : cases) {
        const DictionaryScalar key = valueToDictionaryKey(c.value);
        EXPECT_EQ(describe(key), c.key) << c.name;
        EXPECT_EQ(dictionaryValueToValue(key).type(), c.back) << c.name;
    }
    const Value text = Value::makeString(ZolString::fromUtf8("shared"));
    const DictionaryScalar key = valueToDictionaryKey(text);
    // The key made from a string holds the very same text implementation, and so does the value
    // converted back from it: neither direction copies the characters.
    EXPECT_EQ(&std::get<3>(key).impl(), &text.asString().impl());
    EXPECT_EQ(&dictionaryValueToValue(key).asString().impl(), &text.asString().impl());
}

TEST(DictionaryCopy, CopiesAreIndependentMapsSharingTexts) {
    Dictionary original;
    original.edit()[str("k")] = str("v");
    Dictionary copy = original;
    // Writing to the copy changes only its own map, so the original keeps its one entry.
    copy.edit()[num(1)] = num(2);
    EXPECT_EQ(original.size(), 1u);
    EXPECT_EQ(copy.size(), 2u);
    const ZolString& originalText = std::get<3>(original.entries().at(str("k")));
    // Even after edit() on the copy, its stored text still points at the original's implementation
    // until the text itself is changed.
    ZolString& copyText = std::get<3>(copy.edit().at(str("k")));
    EXPECT_EQ(&originalText.impl(), &copyText.impl()) << "texts stay shared";
    // Appending through the copy must leave the original's "v" untouched, so the copy's text is
    // changed apart from the shared one.
    copyText.append(ZolString::fromUtf8("w"));
    EXPECT_EQ(originalText.toUtf8(), "v");
    EXPECT_EQ(copyText.toUtf8(), "vw");
}

}  // namespace
}  // namespace orvanta::zol
