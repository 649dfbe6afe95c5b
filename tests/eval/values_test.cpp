// The value of a query at the standard start (game E's one position): the
// control filters, variables, function calls, arithmetic and comparisons.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

// Ka1 never holds at the standard start, so each case using it takes the false path. `if Ka1 1` is
// still true because it has no else, and `not 0` fails because any value counts as true. A brace
// group gives its last filter's value, so `{ K k }` gives e8. The loop adds 1 until `x < 3` fails
// at x = 3, and the while loop stops when `x < 5` fails at 5.
TEST(RootValues, Control) {
    expectRootValues({
        {"if Ka1 1 else 4", "4"},
        {"if Ka1 1", "true"},
        {"not 0", std::nullopt},  // 0 is a value, so true
        {"not Ka1", "true"},
        {"{ K Ka1 k }", std::nullopt},
        {"{ K k }", "e8"},
        {"loop Ka1", std::nullopt},
        {"x = 0 loop { x += 1 x < 3 } x", "3"},
        {"while (Ka1) comment(\"never\")", "true"},
        {"x = 0 while (x < 5) x += 1 x", "5"},
        {"Ka1 or k", "true"},
        {"K and Ka1", std::nullopt},
    });
}

// Integer assignment truncates, so 7 /= 2 leaves 3. A /= by 0 inside a condition fails, leaves x
// at 7 and takes the else branch. The last two cases apply /= -1 and %= -1 to the smallest 64-bit
// value: the first keeps it, the second gives 0, and neither leaves a message.
TEST(RootValues, Variables) {
    expectRootValues({
        {"if Ka1 z = K v = z", std::nullopt},  // an unbound Set variable has no value
        {"if Ka1 z = K v = if Ka1 then K else z isbound v", "true"},  // v is the empty set
        {"x = 7 x /= 2 x", "3"},
        {"x = 7 if x /= 0 then 0 else x", "7"},
        {"x = 7 x %= 0", std::nullopt},
        {"s = \"ab\" s += \"cd\" s", "abcd"},
        {"if Ka1 y = 1 y += 1", std::nullopt},
        {"w =? Ka1", std::nullopt},
        {"w =? K w", "e1"},
        {"x = 1 unbind x isunbound x", "true"},
        {"isbound nosuch", std::nullopt},
        {"isunbound nosuch", "true"},
        {"x = -9223372036854775807 - 1 x /= -1 x", "-9223372036854775808"},
        {"x = -9223372036854775807 - 1 x %= -1 x", "0"},
    });
}

// Each declaration is true at the position. Naming a declared dictionary again gives its text
// form, 'Dictionary with 0 entries'.
TEST(RootValues, DeclarationsAreTrueAndDictionaryVariablesGiveTheirDictionary) {
    expectRootValues({
        {"zolbegin { 1 }", "true"},
        {"zolend { Ka1 }", "true"},
        {"zol(silent) zolbegin { Ka1 }", "true"},
        {"function f(x) { Ka1 }", "true"},
        {"dictionary D", "true"},
        {"dictionary D D", "Dictionary with 0 entries"},
        {"persistent pv = 3 pv", "3"},
    });
}

TEST(RootValues, FunctionCalls) {
    expectRootValues({
        {"function add(v w) { v + w } add(2 3)", "5"},
        {"{ function f() { 1 } }", "true"},  // no children left
    });
}

// Division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 is -3, -7 % 2
// is -1 and 7 % -2 is 1. Sums wrap, so the largest 64-bit value plus 1 gives the smallest, and abs
// leaves the smallest as it is. sqrt rounds down (99 gives 9). int skips leading blanks and stops
// at the first non-digit, and it has no value past the 64-bit range.
TEST(RootValues, Arithmetic) {
    expectRootValues({
        {"7 / 0", std::nullopt},
        {"7 % 0", std::nullopt},
        {"sqrt -1", std::nullopt},
        {"int \"abc\"", std::nullopt},
        {"int \"99999999999999999999\"", std::nullopt},
        {"-7 / 2", "-3"},
        {"-7 % 2", "-1"},
        {"7 % -2", "1"},
        {"9223372036854775807 + 1", "-9223372036854775808"},
        {"abs (-9223372036854775807 - 1)", "-9223372036854775808"},
        {"(-9223372036854775807 - 1) / -1", "-9223372036854775808"},
        {"(-9223372036854775807 - 1) % -1", "0"},
        {"sqrt 99", "9"},
        {"sqrt 0", "0"},
        {"int \"  42abc\"", "42"},
        {"int \"-5\"", "-5"},
        {"\"ab\" + \"cd\"", "abcd"},
        {"3 * -4 - 2", "-14"},
    });
}

// A true comparison gives its left operand, so `0 == 0` gives 0 and a true chain gives its first
// number. == on strings is exact, yet "a" < "B" holds, so the string order is not plain byte
// order.
TEST(RootValues, Comparisons) {
    expectRootValues({
        {"3 == 3", "3"},
        {"0 == 0", "0"},
        {"1 < 2 < 3", "1"},
        {"1 < 3 < 2", std::nullopt},
        {"2 >= 2", "2"},
        {"2 > 2", std::nullopt},
        {"K == k", std::nullopt},
        {"K == K", "true"},
        {"K != k", "true"},
        {"\"a\" == \"A\"", std::nullopt},
        {"\"a\" < \"B\"", "a"},
        {"\"a\" != \"a\"", std::nullopt},
    });
}

// min and max use the same string order as the comparisons, which is why max("a" "B") gives "B".
TEST(RootValues, MaxAndMin) {
    expectRootValues({
        {"max(3 7 7)", "7"},
        {"min(3 7 (-2))", "-2"},
        {"min(\"b\" \"a\")", "a"},
        {"max(\"a\" \"B\")", "B"},
        {"x = -9223372036854775807 - 1 max(x x)", "-9223372036854775808"},
    });
}

// Parentheses and braces around one Set filter pass an absent value on, as
// the variable itself does, so the assignment sees no value.
TEST(RootValues, GroupsKeptInTheTreePassAbsentSetsOn) {
    EvalOptions options;
    options.keepParentheses = true;
    // z is a Set variable left unbound because Ka1 fails. With the groups kept as nodes, an empty
    // match list means neither v = (z) nor v = { z } assigned anything.
    for (const char* query : {"if Ka1 z = K v = (z) isbound v", "if Ka1 z = K v = { z } isbound v"}) {
        const QueryRun run = runQuery(query, gameE, options);
        ASSERT_EQ(run.diagnostics, "") << query;
        EXPECT_TRUE(run.games.at(0).matches.empty()) << query;
    }
    // The kept parenthesis still groups its operands: the result is 9, not 7.
    const QueryRun run = runQuery("(1 + 2) * 3", gameE, options);
    ASSERT_EQ(run.games.at(0).matches.size(), 1u);
    EXPECT_EQ(run.games.at(0).matches[0].value, "9");
}

}  // namespace
}  // namespace orvanta::zol::testing
