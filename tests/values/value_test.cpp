// Values: type names, truth, payload access, copies and the initial slots.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "values/values.h"

namespace orvanta::zol {
namespace {

TEST(ValueTypeName, EveryCodeAndBeyond) {
    const char* names[] = {"Empty", "Boolean", "Numeric",  "Set",
                           "Position", "Piece", "String", "Dictionary"};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(valueTypeName(static_cast<ValueType>(code)), names[code]) << "code " << code;
    EXPECT_EQ(valueTypeName(static_cast<ValueType>(8)), "???");
    EXPECT_EQ(valueTypeName(static_cast<ValueType>(-1)), "???");
}

// The payload variant's index equals the type code for every type. Truth depends on the type: a
// Numeric is true even when 0 or negative, a Set is true only when it has a bit set, a Piece is
// false only for 0, and a Position, String or Dictionary is true even when empty.
TEST(ValueTruth, ByType) {
    struct Case {
        const char* name;
        Value value;
        ValueType type;
        bool truthy;
    };
    const Case cases[] = {
        {"Empty", Value(), ValueType::Empty, false},
        {"Boolean true", Value::makeBoolean(true), ValueType::Boolean, true},
        {"Boolean false", Value::makeBoolean(false), ValueType::Boolean, false},
        {"Numeric 0", Value::makeNumeric(0), ValueType::Numeric, true},
        {"Numeric -4", Value::makeNumeric(-4), ValueType::Numeric, true},
        {"empty Set", Value::makeSet(0), ValueType::Set, false},
        {"Set {e4}", Value::makeSet(Bitboard{1} << 28), ValueType::Set, true},
        {"Position", Value::makePosition(PositionEntry{}), ValueType::Position, true},
        {"Piece 0", Value::makePiece(0), ValueType::Piece, false},
        {"Piece 7", Value::makePiece(7), ValueType::Piece, true},
        {"empty String", Value::makeString(ZolString()), ValueType::String, true},
        {"empty Dictionary", Value::makeDictionary(Dictionary()), ValueType::Dictionary, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type(), c.type) << c.name;
        EXPECT_EQ(c.value.payload().index(), static_cast<std::size_t>(c.type)) << c.name;
        EXPECT_EQ(c.value.isTruthy(), c.truthy) << c.name;
    }
}

// Copies behave as values. Appending through the copy's asString(), or inserting through the
// copy's edit(), leaves the original's text and size unchanged.
TEST(ValueCopy, ChangingACopyLeavesTheOriginal) {
    const Value text = Value::makeString(ZolString::fromUtf8("abc"));
    Value textCopy = text;
    textCopy.asString().append(ZolString::fromUtf8("def"));
    EXPECT_EQ(text.asString().toUtf8(), "abc");
    EXPECT_EQ(textCopy.asString().toUtf8(), "abcdef");

    Value dictionary = Value::makeDictionary(Dictionary());
    dictionary.asDictionary().edit()[DictionaryScalar(std::int64_t{1})] = std::int64_t{2};
    Value dictionaryCopy = dictionary;
    dictionaryCopy.asDictionary().edit()[DictionaryScalar(std::int64_t{3})] = std::int64_t{4};
    EXPECT_EQ(dictionary.asDictionary().size(), 1u);
    EXPECT_EQ(dictionaryCopy.asDictionary().size(), 2u);
}

// Assigning another value replaces the type tag and the payload together, so the numeric accessor
// works afterwards.
TEST(ValueCopy, OverwritingChangesTypeAndPayloadTogether) {
    Value v = Value::makeString(ZolString::fromUtf8("x"));
    v = Value::makeNumeric(5);
    EXPECT_EQ(v.type(), ValueType::Numeric);
    EXPECT_EQ(v.asNumeric(), 5);
}

// Every accessor aborts when the value holds another type. This includes the writable asString()
// on a Dictionary, not only the reads.
TEST(ValueDeathTest, ReadingAnotherTypeAborts) {
    struct Case {
        const char* name;
        void (*read)();
    };
    const Case cases[] = {
        {"Numeric of Empty", [] { (void)Value().asNumeric(); }},
        {"Boolean of Numeric", [] { (void)Value::makeNumeric(1).asBoolean(); }},
        {"Set of Piece", [] { (void)Value::makePiece(1).asSet(); }},
        {"Piece of Set", [] { (void)Value::makeSet(1).asPiece(); }},
        {"Position of String", [] { (void)Value::makeString(ZolString()).asPosition(); }},
        {"String of Boolean", [] { (void)Value::makeBoolean(true).asString(); }},
        {"Dictionary of Numeric", [] { (void)Value::makeNumeric(0).asDictionary(); }},
        {"changing the String of a Dictionary",
         [] {
             Value v = Value::makeDictionary(Dictionary());
             v.asString().append(ZolString());
         }},
    };
    for (const Case& c : cases) EXPECT_DEATH(c.read(), "") << c.name;
}

// After the reset, the global Numeric, Set, Dictionary and String slots hold their empty values,
// even the Dictionary whose slot was Empty before. The non-global slot becomes Empty. The global
// Boolean and Position slots keep their earlier values.
TEST(InitializeVariableSlots, GlobalSlotsGetTheEmptyValueOfTheirType) {
    const PositionEntry kept{nullptr, 9, 1, 0};
    ParsedQuery query;
    const struct Row {
        bool global;
        ValueType type;
        Value before;
    } rows[] = {
        {true, ValueType::Numeric, Value::makeNumeric(12)},
        {true, ValueType::Set, Value::makeSet(0xFF)},
        {true, ValueType::Dictionary, Value()},
        {true, ValueType::String, Value::makeString(ZolString::fromUtf8("old"))},
        {false, ValueType::Numeric, Value::makeNumeric(3)},
        {true, ValueType::Boolean, Value::makeBoolean(true)},
        {true, ValueType::Position, Value::makePosition(kept)},
    };
    for (const Row& row : rows) {
        VariableInfo info;
        // Each row takes the next slot index, so slots[k] belongs to rows[k].
        info.slot = static_cast<std::uint32_t>(query.slots.size());
        info.global = row.global;
        info.type = row.type;
        query.variables.push_back(info);
        query.slots.push_back(row.before);
    }
    // A handle to the old text is taken before the reset to show the reset does not write through
    // shared text.
    const ZolString shared = query.slots[3].asString();
    initializeVariableSlots(query);

    EXPECT_EQ(query.slots[0].asNumeric(), 0);
    EXPECT_EQ(query.slots[1].asSet(), 0u);
    EXPECT_TRUE(query.slots[2].asDictionary().empty());
    EXPECT_EQ(query.slots[3].asString().utf16Length(), 0);
    // The reset string must not share its implementation with a default-constructed ZolString.
    EXPECT_NE(&query.slots[3].asString().impl(), &ZolString().impl()) << "a text of its own";
    EXPECT_EQ(shared.toUtf8(), "old");
    EXPECT_EQ(query.slots[4].type(), ValueType::Empty);
    EXPECT_TRUE(query.slots[5].asBoolean());
    EXPECT_EQ(query.slots[6].asPosition().positionId, 9u);
}

}  // namespace
}  // namespace orvanta::zol
