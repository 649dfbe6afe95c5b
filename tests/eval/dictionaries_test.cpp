// Dictionary entries read, stored with every assignment operator and
// iterated, also by bodies that change the dictionary they walk. Unless a
// case says otherwise a query runs on game E in a fresh context.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

TEST(Dictionaries, ReadsInsertNothing) {
    expectRootValues({
        {"dictionary int --> int D D[7]", std::nullopt},
        {"dictionary int --> int D not D[1] key z in D false", "true"},  // no entry to visit
        // A missing Set entry has no value, not the empty set.
        {"dictionary int --> set D not (x = D[1])", "true"},
        {"dictionary int --> set D D[1] &= a1 x = D[1] isbound x", "true"},
        {"dictionary int --> int D if Ka1 x = 1 D[x]", std::nullopt},
        {R"~(dictionary str --> str D D["a"] = "b" D["a"])~", "b"},
        // Parentheses keep a bracketed square from reading as a designator.
        {"dictionary set --> int D D[(a1)] = 3 D[(a1)]", "3"},
        {"dictionary set --> int D D[(a1)] = 3 D[(h8)]", std::nullopt},
    });
}

TEST(Dictionaries, StoresWithEveryOperator) {
    const std::string numbers = "dictionary int --> int D ";
    const std::string sets = "dictionary int --> set D ";
    expectRootValues({
        {numbers + "D[7] += 1 D[7]", "1"},
        {numbers + "D[7] += 1", "true"},
        {R"~(dictionary int --> str D D[7] += "ab" D[7] += "c" D[7])~", "abc"},
        {numbers + "D[7] = 5 D[7] -= 7 D[7] *= 3 D[7]", "-6"},
        {numbers + "D[7] = -7 D[7] /= 2 D[7]", "-3"},
        {numbers + "D[7] = -7 D[7] %= 2 D[7]", "-1"},
        {numbers + "D[7] *= 5 D[7]", "0"},
        {numbers + "D[7] = 9 not (D[7] /= 0) D[7]", "9"},
        {numbers + "not (D[7] /= 0) not (D[8] %= 0) not D[7] not D[8]", "true"},
        {numbers + "D[1] = (-9223372036854775807 - 1) D[1] /= -1 D[1]", "-9223372036854775808"},
        {numbers + "D[1] = 9223372036854775807 D[1] += 1 D[1]", "-9223372036854775808"},
        {numbers + "D[1] = (-9223372036854775807 - 1) D[1] %= -1 D[1]", "0"},
        {sets + "D[1] |= a1 D[1] |= h8 D[1]", "[a1,h8]"},
        {sets + "D[1] |= a1 D[1] |= h8 D[1] &= h8 D[1]", "h8"},
        {sets + "D[1] =? a1 D[1]", "a1"},
        {sets + "not (D[1] =? Ka1) not (x = D[1])", "true"},
        {numbers + "if Ka1 x = 1 not (D[1] = x) not D[1]", "true"},  // a value without a value
        // An earlier copy of an entry keeps its text.
        {R"~(dictionary int --> str D D[1] = "ab" x = D[1] D[1] += "c" str(x "/" D[1]))~", "ab/abc"},
    });
}

// The key is evaluated before the value, and nothing after a key without a
// value; the value's own stores into the dictionary survive the store.
TEST(Dictionaries, OperandsInOrder) {
    expectRootValues({
        {R"~(s = "" dictionary int --> int D D[{ s += "k" 1 }] = { s += "v" 2 } s)~", "kv"},
        {R"~(if Ka1 num = 1 s = "" dictionary int --> int D not (D[num] = { s += "v" 2 }) s)~", ""},
        {"dictionary int --> int D D[1] = { D[2] = 7 3 } D[1] + D[2]", "10"},
        {"dictionary int --> int D D[1] += { D[1] = 5 2 } D[1]", "7"},
        {R"~(dictionary int --> int D D[1] = { unbind D 3 } D[1])~", "3"},
    });
}

TEST(Dictionaries, IterationInKeyOrder) {
    expectRootValues({
        {R"~(dictionary int --> int D D[10] = 1 D[2] = 1 D[-1] = 1 s = "" key z in D s += str(z " ") s)~",
         "-1 2 10 "},
        {R"~(dictionary str --> int D D["b"] = 1 D["B"] = 1 D["a"] = 1 s = "" string z in D s += z s)~", "Bab"},
        {"dictionary int --> int D y = 0 key z in D y += 1 y", "0"},
        {"dictionary int --> int D key z in D false", "true"},
        {R"~(dictionary int --> int D D[4] = 1 D[9] = 1 s = "" key z in D { s += str(z) if z < 6 D[z + 1] = 0 } s)~", "4569"},
        {R"~(dictionary str --> int D D["a"] = 1 D["b"] = 2 unbind D["a"] s = "" key z in D s += z s)~", "b"},
    });
}

// A body that changes the dictionary it walks: every key greater than the
// current one that exists when the body ends is visited, and nothing else.
// Each value shows the keys visited, then the number of entries left.
TEST(Dictionaries, BodyChangesTheDictionaryItWalks) {
    const std::string start = R"~(dictionary str --> int D s = "" )~";
    const std::string result = R"~( str(s "/" # D))~";
    expectRootValues({
        {start + R"~(D["b"] = 0 D["d"] = 0 key z in D { s += z if z == "b" D["c"] = 0 if z == "c" D["a"] = 0 })~" +
             result,
         "bcd/4"},
        {start + R"~(D["a"] = 0 D["b"] = 0 D["c"] = 0 key z in D { s += z unbind D[z] })~" + result, "abc/0"},
        {start + R"~(D["a"] = 0 D["b"] = 0 D["c"] = 0 key z in D { s += z unbind D["c"] })~" + result, "ab/2"},
        {start + R"~(D["a"] = 0 D["b"] = 0 key z in D { s += z unbind D })~" + result, "a/0"},
        {start + R"~(D["a"] = 0 D["b"] = 0 key z in D { s += z D[z] += 1 D["b"] += 1 } str(s D["a"] D["b"]))~",
         "ab13"},
    });
}

// `#` counts the entries of a dictionary, and of a missing Set entry has no
// value; `unbind` removes one entry.
TEST(Dictionaries, CountsOfEntries) {
    const std::string sets = "dictionary int --> set D ";
    expectRootValues({
        {"dictionary int --> str D not D[1] # D", "0"},  // a read inserts nothing
        {"dictionary int --> int D not (D[7] /= 0) not (D[8] %= 0) # D", "0"},
        {sets + "D[1] &= a1 # D[1]", "0"},
        {sets + "# D[1]", std::nullopt},
        {sets + "D[1] |= a1 D[1] |= h8 # D[1]", "2"},
        {sets + "D[1] =? a1 # D[1]", "1"},
        {sets + "not (D[1] =? (a1 & h8)) # D", "0"},
        {R"~(if Ka1 num = 1 s = "" dictionary int --> int D not (D[num] = { s += "v" 2 }) str(s "/" # D))~", "/0"},
        {R"~(dictionary str --> int D D["a"] = 1 D["b"] = 2 unbind D["a"] # D)~", "1"},
        {R"~(dictionary str --> int D D["a"] = 1 unbind D["b"] # D)~", "1"},
    });
}

// Dictionaries keep their entries from game to game.
TEST(Dictionaries, PersistAcrossGames) {
    EvalOptions mainLines;
    mainLines.searchVariations = false;
    const QueryRun run = runQuery("dictionary int --> int D D[1] += 1 D[1]", std::string(gameA) + gameC, mainLines);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 2u);
    std::vector<std::string> values[2];
    for (int game = 0; game < 2; ++game) {
        for (const MatchRow& row : run.games[game].matches) values[game].push_back(row.value);
    }
    EXPECT_EQ(values[0], (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(values[1], (std::vector<std::string>{"9", "10", "11", "12"}));
}

}  // namespace
}  // namespace orvanta::zol::testing
