// The string filters: slices read and assigned, `str`, case mapping,
// `ascii`, `indexof`, `~~` with its groups, the loop over matches and
// `replace` with its run-time errors. Unless a case says otherwise a query
// runs on game E (the standard start, one position) in a fresh context.

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"
#include "values/format.h"

namespace orvanta::zol::testing {
namespace {

TEST(Strings, SlicesCountCodePointsAndClampIn64Bits) {
    expectRootValues({
        {R"~(s = "gambit" s[0])~", "g"},
        {R"~(s = "gambit" s[-1])~", "t"},
        {R"~(s = "gambit" s[-6])~", "g"},
        {R"~(s = "gambit" s[6])~", std::nullopt},
        {R"~(s = "gambit" s[-7])~", std::nullopt},
        {R"~(s = "gambit" s[4294967296])~", std::nullopt},  // not the first character
        {R"~(s = "gambit" s[-9223372036854775807])~", std::nullopt},
        {R"~(s = "gambit" s[2:4])~", "mb"},
        {R"~(s = "gambit" s[4:2])~", ""},
        {R"~(s = "gambit" s[-3:])~", "bit"},
        {R"~(s = "gambit" s[:-1])~", "gambi"},
        {R"~(s = "gambit" s[:])~", "gambit"},
        {R"~(s = "gambit" s[-9:2])~", "ga"},
        {R"~(s = "gambit" s[0:4294967298])~", "gambit"},
        {R"~(s = "gambit" s[9:])~", ""},  // a value, so a match
        {R"~(s = "gambit" s[-9223372036854775807:9223372036854775807])~", "gambit"},
        {"t = \"a\xF0\x9F\x98\x80" "b\" t[1]", "\xF0\x9F\x98\x80"},
        {"t = \"a\xF0\x9F\x98\x80" "b\" t[-1]", "b"},
        {"t = \"a\xF0\x9F\x98\x80" "b\" t[1:]", "\xF0\x9F\x98\x80" "b"},
        {"t = \"a\xF0\x9F\x98\x80" "b\" t[-2:-1]", "\xF0\x9F\x98\x80"},
        {R"~(if Ka1 s = "x" s[0])~", std::nullopt},  // an unbound string
        {R"~(s = "gambit" if Ka1 x = 1 s[x])~", std::nullopt},  // an index without a value
    });
}

TEST(Strings, SliceAssignmentChangesOnlyTheVariable) {
    expectRootValues({
        {R"~(v = "gambit" w = v v[0] = "J" str(v " " w))~", "Jambit gambit"},
        {R"~(v = "gambit" v[-1] = "ster" v)~", "gambister"},
        {R"~(v = "gambit" v[2:4] = "" v)~", "gait"},
        {R"~(v = "gambit" v[9:] = "!" v)~", "gambit!"},
        {R"~(v = "gambit" v[:0] = ">" v)~", ">gambit"},
        {R"~(v = "gambit" v[0] = "J")~", "true"},
        {R"~(v = "gambit" not (v[9] = "x") v)~", "gambit"},
        {R"~(v = "gambit" not (v[4294967296] = "x") v)~", "gambit"},
        {"t = \"a\xF0\x9F\x98\x80" "b\" t[1] = \"xy\" t", "axyb"},
        {"t = \"a\xF0\x9F\x98\x80" "b\" t[2:] = \"\xF0\x9F\x98\x80\" t[-1]", "\xF0\x9F\x98\x80"},
        // The range is taken from the string the variable holds at the store.
        {R"~(v = "gambit" v[-1] = { v = "xy" "J" } v)~", "xJ"},
        {R"~(v = "gambit" not (v[0] = { unbind v "J" }) isunbound v)~", "true"},
        // The replacement is evaluated even when an index has no value.
        {R"~(v = "gambit" w = "" if Ka1 x = 1 not (v[x] = { w += "r" "J" }) str(v "/" w))~", "gambit/r"},
    });
}

TEST(Strings, WholeStringFilters) {
    expectRootValues({
        {R"~(str("x" 1 + 2 K))~", "x3e1"},
        {R"~(str("a" \1 "b"))~", "a<None>b"},
        {"uppercase \"Stra\xC3\x9F" "e\"", "STRASSE"},
        {"lowercase \"\xC3\x80" "B1\"", "\xC3\xA0" "b1"},
        {R"~(lowercase "12-3")~", "12-3"},
        {R"~(ascii 65)~", "A"},
        {R"~(ascii "A")~", "65"},
        {R"~(ascii \n)~", "10"},
        {R"~(ascii 127)~", "\x7F"},
        {R"~(ascii 0)~", std::nullopt},
        {R"~(ascii 128)~", std::nullopt},
        {R"~(ascii -1)~", std::nullopt},
        {R"~(ascii 4294967361)~", std::nullopt},  // not "A"
        {R"~(ascii "")~", std::nullopt},
        {R"~(ascii "AB")~", std::nullopt},
        {"ascii \"\xC3\xA9\"", std::nullopt},
        {R"~(indexof("mb" "gambit"))~", "2"},
        {R"~(indexof("" "gambit"))~", "0"},
        {"indexof(\"\xF0\x9F\x98\x80\" \"a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\")", "1"},
        {"indexof(\"b\" \"\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "b\")", "2"},
        {R"~(indexof("x" "gambit"))~", std::nullopt},
    });
}

// `str` shows a position inside a variation with its id but, unlike a
// comment, leaves no "id:" comment of its own.
TEST(Strings, StrOfAPositionInAVariation) {
    const PointRun run = evaluateAt("str(currentposition)", gameB, 5, {});
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.value, "move 1(btm)[5]");
    EXPECT_TRUE(run.comments.empty());
}

// The value of `query` at the standard start with the variable t bound to
// `text`: its display text, or "none". The query's first filter only
// declares t and is not evaluated.
std::string valueWithText(const std::string& query, const icu::UnicodeString& text) {
    PreparedQuery prepared;
    prepareQuery(prepared, query);
    if (!prepared.diagnostics.empty()) return prepared.diagnostics;
    EvalContext context;
    Game game;
    prepareGame(context, game, prepared.query);
    for (const VariableInfo& variable : prepared.query.variables) {
        if (variable.name == "t") context.variables.valueSlot(variable.slot) = Value::makeString(ZolString::fromUnicode(text));
    }
    Value value;
    for (std::size_t i = 1; i < prepared.query.root->filters.size(); ++i) {
        if (!evaluate(value, context, *prepared.query.root->filters[i], game).isTruthy()) return "none";
    }
    return formatValueAt(value, context).toUtf8();
}

// No filter of the language makes an unpaired surrogate from UTF-8 text, but
// every filter must still stay inside such a text (checked by the address
// sanitizer). Here a trail unit comes first and a lead unit last, around
// "a"; a lone surrogate shows as U+FFFD.
TEST(Strings, UnpairedSurrogatesStayInsideTheText) {
    icu::UnicodeString text;
    text.append(static_cast<UChar>(0xDC00)).append(static_cast<UChar>(u'a')).append(static_cast<UChar>(0xD83D));
    const std::string shown = "\xEF\xBF\xBD";
    const struct {
        std::string query;
        std::string value;
    } cases[] = {
        {"t = \"\" y = 0 while (t ~~ \".\") y += 1 y", "3"},
        {"t = \"\" y = 0 while (t ~~ \"\") y += 1 y", "4"},
        {"t = \"\" t[-1]", shown},
        {"t = \"\" t[-1:] + t[:1]", shown + "a"},
        {"t = \"\" indexof(\"a\" t)", "0"},
        {"t = \"\" uppercase t", shown + "A" + shown},
        {"t = \"\" ascii t[0:1]", "97"},
        {"t = \"\" t[0] = \"b\" t", shown + "b" + shown},
        {"t = \"\" t ~~ \"a(.)\" \\1", shown},
        {"t = \"\" replace(t \"\\p{Cs}\" \"-\")", "-a-"},
    };
    for (const auto& c : cases) EXPECT_EQ(valueWithText(c.query, text), c.value) << c.query;
}

TEST(Matching, TheMatchAndItsGroups) {
    const std::string match = R"~(s = "Kasparov, G." s ~~ "K(\w+), (G)" )~";
    expectRootValues({
        {match, "Kasparov, G"},
        {match + R"~(\0)~", "Kasparov, G"},
        {match + R"~(\1)~", "asparov"},
        {match + R"~(\2)~", "G"},
        {match + R"~(\-2)~", "10"},
        {match + R"~(\-0)~", "0"},
        {match + R"~(\3)~", std::nullopt},
        {R"~("abc" ~~ "z*" \-0)~", "0"},  // the empty match is a value
        {R"~("abc" ~~ "z*")~", ""},
        {R"~("xyz" ~~ "q")~", std::nullopt},
        {R"~("ab" ~~ "(a)" not ("cd" ~~ "(x)") \1)~", std::nullopt},
        // A subject without a value leaves the state alone.
        {R"~("ab" ~~ "(b)" not (\7 ~~ "q") \1)~", "b"},
        {R"~("ab" ~~ "(a)|(b)" \2)~", std::nullopt},  // a group that took no part
        {R"~(\0)~", std::nullopt},                    // no match yet
        {R"~(s = "a" + \n + "b" s ~~ "^b")~", "b"},  // multiline
        {"t = \"\xF0\x9F\x98\x80x\xF0\x9F\x98\x80y\" t ~~ \"y\" \\-0", "3"},
        // The state keeps its own share of the subject.
        {R"~(s = "abc" s ~~ "(b)" s = "xyz" \1)~", "b"},
    });
}

// The match survives from position to position and is cleared with the game.
TEST(Matching, StateLastsThroughAGameOnly) {
    const char* queries[] = {
        R"~(if initial and gamenumber == 1 then "xyz" ~~ "y(z)" \1)~",
        R"~(dictionary int --> int D D[1] += 1 if D[1] == 1 then "xyz" ~~ "y(z)" \1)~",
    };
    EvalOptions mainLines;
    mainLines.searchVariations = false;
    for (const char* query : queries) {
        const QueryRun run = runQuery(query, std::string(gameA) + gameC, mainLines);
        ASSERT_EQ(run.diagnostics, "") << query;
        ASSERT_EQ(run.games.size(), 2u) << query;
        ASSERT_EQ(run.games[0].matches.size(), 8u) << query;
        for (const MatchRow& row : run.games[0].matches) EXPECT_EQ(row.value, "z") << query << " " << row;
        EXPECT_TRUE(run.games[1].matches.empty()) << query;
    }
}

TEST(Replace, CountsAndReplacementSyntax) {
    expectRootValues({
        {R"~(replace("a-b-c" "-" "+"))~", "a+b+c"},
        {R"~(replace("a-b-c" "-" "+" 1))~", "a+b-c"},
        {R"~(replace("a-b-c" "-" "+" -1))~", "a-b+c"},
        {R"~(replace("a-b-c" "-" "+" 5))~", "a+b+c"},
        {R"~(replace("a-b-c" "-" "+" -5))~", "a+b+c"},
        {R"~(replace("a-b-c" "-" "+" (-9223372036854775807 - 1)))~", "a+b+c"},
        {R"~(replace("2024-06" "(\d+)-(\d+)" "$2/$1"))~", "06/2024"},
        {R"~(replace("ab" "b" "\$"))~", "a$"},
        {R"~(replace("abc" "x" "y"))~", "abc"},
        {R"~(w = "b+" replace("abbc" w "-"))~", "a-c"},
        {"replace(\"a\xF0\x9F\x98\x80" "b\" \"\\p{So}\" \"-\")", "a-b"},
        {R"~(if Ka1 x = 1 replace("abc" "b" "x" x))~", std::nullopt},  // no count: no value, no error
    });
}

// A failed replace is a run-time error located at the filter; the run stops
// after the position.
TEST(Replace, FailuresAreRunTimeErrors) {
    const std::string prefix = "regular expression error while evaluating 'replace' filter: ";
    const struct {
        std::string query;
        std::string text;
    } cases[] = {
        {R"~(w = "a)" replace("abc" w "x"))~", prefix + "mismatched parentheses (U_REGEX_MISMATCHED_PAREN)"},
        {R"~(replace("abc" "b" "$1"))~", prefix + "invalid capture group (U_INDEX_OUTOFBOUNDS_ERROR)"},
        {R"~(if Ka1 w = "b" replace("abc" w "x"))~", prefix},
    };
    for (const auto& c : cases) {
        const QueryRun run = runQuery(c.query, gameA);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        const GameRun& game = run.games.at(0);
        EXPECT_TRUE(game.matches.empty()) << c.query;
        const MessageRow expected{0, c.text, 0, 5, c.query.find("replace")};
        EXPECT_EQ(game.messages, std::vector<MessageRow>{expected}) << c.query;
    }
}

TEST(MatchLoop, VisitsEveryMatchOnce) {
    expectRootValues({
        {R"~(t = "a1b22c333" y = 0 while (t ~~ "\d+") y += 1 y)~", "3"},
        {R"~(t = "ab" y = 0 while (t ~~ "x*") y += 1 y)~", "3"},  // an empty match at every position
        {R"~(t = "ab" y = 0 while (t ~~ "$") y += 1 y)~", "1"},
        {R"~(t = "ab" y = 0 while (t ~~ "(?=b)") y += 1 y)~", "1"},
        {R"~(t = "ab cd" y = 0 while (t ~~ "\b") y += 1 y)~", "4"},
        {R"~(t = "" y = 0 while (t ~~ "") y += 1 y)~", "1"},
        // The body works on a detached copy of the subject.
        {R"~(t = "aXbX" while (t ~~ "X") t += "X" t)~", "aXbXXX"},
        // A match made in the body does not disturb the loop's own.
        {R"~(t = "ab" y = 0 while (t ~~ "[ab]") { "zz" ~~ "z" y += 1 } y)~", "2"},
        {R"~(t = "xyz" while (t ~~ "q") true)~", "true"},
        {R"~(t = "ab" while (t ~~ "b") true \0)~", std::nullopt},  // no match after the loop
        {R"~(t = "ab" while (t ~~ "x*") true \-0)~", std::nullopt},
        {R"~(while (\5 ~~ "a") true)~", std::nullopt},
    });
}

// Comments name the groups and positions of each match, in code points.
TEST(MatchLoop, BodySeesEachMatch) {
    const struct {
        std::string query;
        std::vector<std::string> comments;
    } cases[] = {
        {R"~(t = "k=1,q=9" while (t ~~ "(\w)=(\d)") comment(\1 \2 "@" \-2))~", {"k1@2", "q9@6"}},
        {"t = \"a\xF0\x9F\x98\x80" "b\" while (t ~~ \"\") comment(\\-0)", {"0", "1", "2", "3"}},
        {"t = \"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\" while (t ~~ \".\") comment(\\-0 \\0)",
         {"0\xF0\x9F\x98\x80", "1\xF0\x9F\x98\x80"}},
    };
    for (const auto& c : cases) {
        const QueryRun run = runQuery(c.query, gameE);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        const GameRun& game = run.games.at(0);
        ASSERT_EQ(game.matches.size(), 1u) << c.query;
        EXPECT_EQ(game.matches[0].value, "true") << c.query;
        std::vector<std::string> texts;
        for (const CommentRow& comment : game.comments) texts.push_back(comment.text);
        EXPECT_EQ(texts, c.comments) << c.query;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
