// The merge of worker results: each strategy on each kind of value, the
// first merge copying, collation ties, wrapping sums, dictionaries, values
// left unbound, and the abort on a kind mismatch.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "driver/merge.h"
#include "driver/run_state.h"

namespace orvanta::zol {
namespace {

// Each constant is a Bitboard with exactly one bit set (bits 0, 1, 9 and 18), so OR-ing them
// builds small sets whose unions the Sum rows compare against.
constexpr Bitboard A1 = Bitboard{1} << 0;
constexpr Bitboard B1 = Bitboard{1} << 1;
constexpr Bitboard B2 = Bitboard{1} << 9;
constexpr Bitboard C3 = Bitboard{1} << 18;

// Wrap plain literals as Values so that each case table can be written inline; text goes through
// ZolString::fromUtf8, so the collation rows get real UTF-8 sequences.
Value text(const char* utf8) { return Value::makeString(ZolString::fromUtf8(utf8)); }
Value number(std::int64_t n) { return Value::makeNumeric(n); }

// Builds the Dictionary by emplacing each key, converted from UTF-8, through edit(), then wraps it
// as a Value. The tests always pass distinct keys.
Value dictionary(std::vector<std::pair<const char*, DictionaryScalar>> entries) {
    Dictionary result;
    for (auto& [key, value] : entries) result.edit().emplace(ZolString::fromUtf8(key), value);
    return Value::makeDictionary(result);
}
// A string scalar; the IntSum, IntMin and IntMax rows store their numbers this way, as text like
// "12" or "-3".
DictionaryScalar scalarText(const char* utf8) { return ZolString::fromUtf8(utf8); }

// Every test names its single variable "v" with slot 3; merged() and the first-merge test read it
// back by that name, and the slot is checked to survive the copy.
RunResults withVariable(const Value& value, MergeStrategy strategy) {
    RunResults results;
    results.persistentVariables["v"] = PersistentVariable{value, strategy, 3};
    return results;
}

// The run's value after merging the worker's into it.
Value merged(const Value& run, const Value& worker, MergeStrategy strategy) {
    // The run side is built with the variable already present, so this exercises the strategy path
    // rather than the first-merge copy; at() throws if "v" were dropped.
    RunResults results = withVariable(run, strategy);
    results.mergeWorkerResults(withVariable(worker, strategy));
    return results.persistentVariables.at("v").value;
}

// Renders each alternative so they cannot be confused: integers bare, strings quoted, bitboards
// prefixed "set ", anything else "none". Expected strings in the tables are compared as this text.
std::string describe(const DictionaryScalar& scalar) {
    if (const auto* n = std::get_if<std::int64_t>(&scalar)) return std::to_string(*n);
    if (const auto* s = std::get_if<ZolString>(&scalar)) return '"' + s->toUtf8() + '"';
    if (const auto* b = std::get_if<Bitboard>(&scalar)) return "set " + std::to_string(*b);
    return "none";
}

// Dictionaries render as "key -> entry; " for each entry in entries() order, the last one
// included, so every expected dictionary string ends in "; ".
std::string describe(const Value& value) {
    switch (value.type()) {
    case ValueType::Empty: return "none";
    case ValueType::Boolean: return value.asBoolean() ? "true" : "false";
    case ValueType::Numeric: return std::to_string(value.asNumeric());
    case ValueType::Set: return "set " + std::to_string(value.asSet());
    case ValueType::String: return '"' + value.asString().toUtf8() + '"';
    case ValueType::Dictionary: {
        std::string out;
        for (const auto& [key, entry] : value.asDictionary().entries())
            out += describe(key) + " -> " + describe(entry) + "; ";
        return out;
    }
    default: return "other";
    }
}

// The run starts with no variables; the first merge copies value, strategy None and slot 3 as they
// are. The counters add on each merge: 5 + 5 = 10 matches and 2 + 2 = 4 games. The second merge
// under None leaves "true".
TEST(MergeTest, FirstWorkerIsCopiedWhateverItsStrategy) {
    RunResults run;
    RunResults worker = withVariable(Value::makeBoolean(true), MergeStrategy::None);
    worker.totalMatches = 5;
    worker.matchingGames = 2;
    run.mergeWorkerResults(worker);
    run.mergeWorkerResults(worker);
    EXPECT_EQ(run.totalMatches, 10u);
    EXPECT_EQ(run.matchingGames, 4u);
    const PersistentVariable& variable = run.persistentVariables.at("v");
    EXPECT_EQ(describe(variable.value), "true");
    EXPECT_EQ(variable.mergeStrategy, MergeStrategy::None);
    EXPECT_EQ(variable.slot, 3u);
}

// Sum on int64 wraps: INT64_MAX + 1 gives -9223372036854775808. Sum on sets is their union:
// (A1|B2) with (B2|C3) gives A1|B2|C3. Min and Max compare strings, so "a" beats "b" for Min.
TEST(MergeTest, VariablesMergeByStrategy) {
    constexpr auto Min = MergeStrategy::Min;
    constexpr auto Max = MergeStrategy::Max;
    constexpr auto Sum = MergeStrategy::Sum;
    struct Case {
        Value run, worker;
        MergeStrategy strategy;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {number(5), number(3), Min, "3"},
        {number(5), number(9), Min, "5"},
        {number(5), number(9), Max, "9"},
        {number(5), number(3), Max, "5"},
        {text("b"), text("a"), Min, "\"a\""},
        {text("b"), text("a"), Max, "\"b\""},
        {text("a"), text("b"), Max, "\"b\""},
        // Level for the collation: the value merged first stays.
        {text("\u00e9"), text("e\u0301"), Min, "\"\u00e9\""},
        {text("\u00e9"), text("e\u0301"), Max, "\"\u00e9\""},
        {number(std::numeric_limits<std::int64_t>::max()), number(1), Sum, "-9223372036854775808"},
        {Value::makeSet(A1 | B2), Value::makeSet(B2 | C3), Sum, "set " + std::to_string(A1 | B2 | C3)},
        // Kinds the strategy does not handle keep the run's value.
        {Value::makeBoolean(true), Value::makeBoolean(false), Sum, "true"},
        {Value::makeSet(A1), Value::makeSet(B1), Min, "set " + std::to_string(A1)},
        {text("x"), text("y"), Sum, "\"x\""},
        // A side without a value (unbound) takes the other's.
        {Value(), number(4), Sum, "4"},
        {number(4), Value(), Sum, "4"},
        {Value(), text("a"), Min, "\"a\""},
    };
    // Rows carry no names, so the trace labels each failure with both inputs, as rendered by
    // describe.
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.run) + " with " + describe(c.worker));
        EXPECT_EQ(describe(merged(c.run, c.worker, c.strategy)), c.expected);
    }
}

// The Int strategies read string scalars as integers: "-3" + "5" gives "2", and IntMin of "10" and
// "9" gives "9", where text order would keep "10". The worker's "x7" is not a number, so the run's
// "12" stays. Under Sum, keys found on one side only are kept, a shared key adds (3 + 4 = 7), and
// bitboards unite.
TEST(MergeTest, DictionariesMergeEntryByEntry) {
    struct Case {
        Value run, worker;
        MergeStrategy strategy;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {dictionary({{"a", scalarText("12")}}), dictionary({{"a", scalarText("x7")}}), MergeStrategy::IntSum,
         "\"a\" -> \"12\"; "},
        {dictionary({{"a", scalarText("-3")}}), dictionary({{"a", scalarText("5")}}), MergeStrategy::IntSum,
         "\"a\" -> \"2\"; "},
        {dictionary({{"a", scalarText("10")}}), dictionary({{"a", scalarText("9")}}), MergeStrategy::IntMin,
         "\"a\" -> \"9\"; "},
        {dictionary({{"a", scalarText("10")}}), dictionary({{"a", scalarText("-9")}}), MergeStrategy::IntMax,
         "\"a\" -> \"10\"; "},
        {dictionary({{"a", std::int64_t{1}}, {"k", std::int64_t{3}}}),
         dictionary({{"b", std::int64_t{2}}, {"k", std::int64_t{4}}}), MergeStrategy::Sum,
         "\"a\" -> 1; \"b\" -> 2; \"k\" -> 7; "},
        {dictionary({{"k", std::int64_t{3}}}), dictionary({{"k", std::int64_t{4}}}), MergeStrategy::Min,
         "\"k\" -> 3; "},
        {dictionary({{"k", scalarText("b")}}), dictionary({{"k", scalarText("a")}}), MergeStrategy::Max,
         "\"k\" -> \"b\"; "},
        {dictionary({{"k", Bitboard{A1}}}), dictionary({{"k", Bitboard{B1}}}), MergeStrategy::Sum,
         "\"k\" -> set " + std::to_string(A1 | B1) + "; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.run) + " with " + describe(c.worker));
        EXPECT_EQ(describe(merged(c.run, c.worker, c.strategy)), c.expected);
    }
}

// After the merge the result reads 7, while the test checks that both inputs still read 4 and 3.
TEST(MergeTest, WorkerDictionaryIsNotChangedByTheMerge) {
    Value worker = dictionary({{"k", std::int64_t{4}}});
    Value run = dictionary({{"k", std::int64_t{3}}});
    Value result = merged(run, worker, MergeStrategy::Sum);
    EXPECT_EQ(describe(result), "\"k\" -> 7; ");
    EXPECT_EQ(describe(worker), "\"k\" -> 4; ");
    EXPECT_EQ(describe(run), "\"k\" -> 3; ");
}

// The empty pattern accepts any dying output. The three pairs mismatch as numeric against string,
// numeric against dictionary, and one key holding an integer against the same key holding a
// string.
TEST(MergeTest, KindMismatchAborts) {
    EXPECT_DEATH(merged(number(1), text("a"), MergeStrategy::Min), "");
    EXPECT_DEATH(merged(number(1), dictionary({{"a", std::int64_t{1}}}), MergeStrategy::Sum), "");
    EXPECT_DEATH(merged(dictionary({{"a", std::int64_t{1}}}), dictionary({{"a", scalarText("1")}}),
                        MergeStrategy::Sum),
                 "");
}

}  // namespace
}  // namespace orvanta::zol
