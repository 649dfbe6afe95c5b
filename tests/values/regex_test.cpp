// Regular expressions: compiling, replacing with counts, error texts and the
// match state.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "values/values.h"

namespace orvanta::zol {
namespace {

// Compiles a UTF-8 pattern and records a non-fatal failure that names the pattern and the ICU
// status. The result is returned as it is even when that expectation fails.
std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto compiled = compileRegex(icu::UnicodeString::fromUTF8(pattern), status);
    EXPECT_TRUE(U_SUCCESS(status)) << pattern << ": " << u_errorName(status);
    return compiled;
}

// "foo boo" holds four matches of "o". By the table, 0 replaces all of them, a positive n replaces
// the first n (2 gives "f00 boo"), and a negative n replaces the last |n| (-2 gives "foo b00").
// Any magnitude of at least four replaces every match.
TEST(RegexReplace, CountChoosesWhichMatches) {
    struct Case {
        std::int64_t count;
        const char* expected;
    };
    // INT64_MIN and INT64_MAX replace all four matches, like ±9. The most negative count must give
    // the same result as any other count past the number of matches.
    const Case cases[] = {
        {0, "f00 b00"},  {1, "f0o boo"},  {-1, "foo bo0"}, {-2, "foo b00"},
        {-9, "f00 b00"}, {9, "f00 b00"},  {2, "f00 boo"},  {INT64_MIN, "f00 b00"},
        {INT64_MAX, "f00 b00"},
    };
    const auto pattern = compile("o");
    for (const Case& c : cases) {
        ZolString result, error;
        // The ASSERT stops the whole test at the first count whose replacement call fails. A fresh
        // result and error are made on each pass.
        ASSERT_TRUE(replaceRegexMatches(ZolString::fromUtf8("foo boo"), *pattern,
                                        ZolString::fromUtf8("0"), c.count, result, error))
            << "count " << c.count;
        EXPECT_EQ(result.toUtf8(), c.expected) << "count " << c.count;
    }
}

// With no match, every count, whether zero, positive or negative, still reports success and writes
// the input unchanged into the result.
TEST(RegexReplace, PatternWithoutMatchLeavesTheText) {
    const auto pattern = compile("x");
    for (std::int64_t count : {0, 1, -1, 5, -5}) {
        ZolString result, error;
        EXPECT_TRUE(replaceRegexMatches(ZolString::fromUtf8("foo boo"), *pattern,
                                        ZolString::fromUtf8("0"), count, result, error));
        EXPECT_EQ(result.toUtf8(), "foo boo") << "count " << count;
    }
}

// regexReplace takes the pattern as text and compiles it itself. A failure at compile time ("(b")
// and a failure at replace time ("$5" with one group) both return false and fill the error text as
// "<message> (<ICU name>)".
TEST(RegexReplace, GroupsAndErrors) {
    struct Case {
        const char* name;
        const char* input;
        const char* pattern;
        const char* replacement;
        bool ok;
        const char* expected;  // the result, or the error text
    };
    // "." matches once per code point, so the emoji, two UTF-16 units, is wrapped whole by "[$0]".
    // "^b$" replaces both "b" lines because the compiled pattern is multiline, as RegexCompile
    // checks below.
    const Case cases[] = {
        {"groups by number", "me@home, you@work", "(\\w+)@(\\w+)", "$2:$1", true,
         "home:me, work:you"},
        {"matches counted in code points", "a\xF0\x9F\x98\x80" "b", ".", "[$0]", true,
         "[a][\xF0\x9F\x98\x80][b]"},
        {"invalid group reference", "abc", "(b)", "$5", false,
         "invalid capture group (U_INDEX_OUTOFBOUNDS_ERROR)"},
        {"pattern that does not compile", "abc", "(b", "x", false,
         "mismatched parentheses (U_REGEX_MISMATCHED_PAREN)"},
        {"multiline anchors", "a\nb\nb", "^b$", "c", true, "a\nc\nc"},
    };
    for (const Case& c : cases) {
        // The result is seeded with "untouched" so that the failure cases can show it is not
        // written when the call returns false.
        ZolString result = ZolString::fromUtf8("untouched"), error;
        EXPECT_EQ(regexReplace(ZolString::fromUtf8(c.input), ZolString::fromUtf8(c.pattern),
                               ZolString::fromUtf8(c.replacement), 0, result, error),
                  c.ok)
            << c.name;
        // A successful case compares its result and a failed case compares its error text, against
        // the same expected column.
        EXPECT_EQ((c.ok ? result : error).toUtf8(), c.expected) << c.name;
        if (!c.ok) {
            EXPECT_EQ(result.toUtf8(), "untouched") << c.name;
        }
    }
}

// The set is the complement of the union of [-A-Za-z0-9_] and all non-ASCII characters. Removing
// its matches therefore drops every other ASCII character, such as the space, "/", ".", "(" and
// ")", and keeps "é".
TEST(RegexRemove, OutputNamePatternKeepsLettersDigitsAndNonAscii) {
    const auto pattern = compile("[^[-A-Za-z0-9_][^[:ascii:]]]");
    EXPECT_EQ(removeRegexMatches("a b/c.\xC3\xA9", *pattern), "abc\xC3\xA9");
    EXPECT_EQ(removeRegexMatches("Carlsen-Nepo_2021 (1)", *pattern), "Carlsen-Nepo_20211");
}

// Each code maps to a message followed by its ICU name in parentheses. U_REGEX_INTERNAL_ERROR and
// U_REGEX_INVALID_STATE share "internal error". Codes without a message of their own, such as
// U_REGEX_OCTAL_TOO_BIG, U_REGEX_STOPPED_BY_CALLER and U_ILLEGAL_ARGUMENT_ERROR, fall back to
// "unknown error".
TEST(RegexErrorText, EveryCodeOfTheTable) {
    struct Case {
        UErrorCode code;
        const char* text;
    };
    const Case cases[] = {
        {U_MEMORY_ALLOCATION_ERROR, "failed to allocate memory (U_MEMORY_ALLOCATION_ERROR)"},
        {U_INDEX_OUTOFBOUNDS_ERROR, "invalid capture group (U_INDEX_OUTOFBOUNDS_ERROR)"},
        {U_REGEX_INTERNAL_ERROR, "internal error (U_REGEX_INTERNAL_ERROR)"},
        {U_REGEX_RULE_SYNTAX, "syntax error (U_REGEX_RULE_SYNTAX)"},
        {U_REGEX_INVALID_STATE, "internal error (U_REGEX_INVALID_STATE)"},
        {U_REGEX_BAD_ESCAPE_SEQUENCE,
         "unrecognized backslash escape sequence (U_REGEX_BAD_ESCAPE_SEQUENCE)"},
        {U_REGEX_PROPERTY_SYNTAX, "invalid unicode property (U_REGEX_PROPERTY_SYNTAX)"},
        {U_REGEX_UNIMPLEMENTED, "attempted use of unimplemented feature (U_REGEX_UNIMPLEMENTED)"},
        {U_REGEX_MISMATCHED_PAREN, "mismatched parentheses (U_REGEX_MISMATCHED_PAREN)"},
        {U_REGEX_NUMBER_TOO_BIG, "decimal number is too large (U_REGEX_NUMBER_TOO_BIG)"},
        {U_REGEX_BAD_INTERVAL, "invalid repetition interval (U_REGEX_BAD_INTERVAL)"},
        {U_REGEX_MAX_LT_MIN, "max value less than min in repetition interval (U_REGEX_MAX_LT_MIN)"},
        {U_REGEX_INVALID_BACK_REF, "invalid back-reference (U_REGEX_INVALID_BACK_REF)"},
        {U_REGEX_INVALID_FLAG, "invalid match mode flag (U_REGEX_INVALID_FLAG)"},
        {U_REGEX_LOOK_BEHIND_LIMIT,
         "look-behind assertion must be bounded (U_REGEX_LOOK_BEHIND_LIMIT)"},
        {U_REGEX_SET_CONTAINS_STRING, "set cannot contain a string (U_REGEX_SET_CONTAINS_STRING)"},
        {U_REGEX_OCTAL_TOO_BIG, "unknown error (U_REGEX_OCTAL_TOO_BIG)"},
        {U_REGEX_MISSING_CLOSE_BRACKET, "missing closing bracket (U_REGEX_MISSING_CLOSE_BRACKET)"},
        {U_REGEX_INVALID_RANGE, "invalid character range (U_REGEX_INVALID_RANGE)"},
        {U_REGEX_STACK_OVERFLOW,
         "stack overflow during regular expression backtracking (U_REGEX_STACK_OVERFLOW)"},
        {U_REGEX_TIME_OUT, "maximum allowed match time exceeded (U_REGEX_TIME_OUT)"},
        {U_REGEX_STOPPED_BY_CALLER, "unknown error (U_REGEX_STOPPED_BY_CALLER)"},
        {U_REGEX_PATTERN_TOO_BIG, "pattern is too complex (U_REGEX_PATTERN_TOO_BIG)"},
        {U_REGEX_INVALID_CAPTURE_GROUP_NAME,
         "invalid capture group name (U_REGEX_INVALID_CAPTURE_GROUP_NAME)"},
        {U_ILLEGAL_ARGUMENT_ERROR, "unknown error (U_ILLEGAL_ARGUMENT_ERROR)"},
    };
    for (const Case& c : cases) EXPECT_EQ(regexErrorText(c.code), c.text) << u_errorName(c.code);
    // These assertions pin the numeric values of two enumerators in the ICU build this test links
    // against.
    EXPECT_EQ(static_cast<int>(U_REGEX_OCTAL_TOO_BIG), 0x1030E);
    EXPECT_EQ(static_cast<int>(U_REGEX_MISMATCHED_PAREN), 0x10306);
}

// "a{2,1}" has max below min. compileRegex returns nullptr and leaves the ICU status in its
// out-parameter. The parse-error argument can be omitted.
TEST(RegexCompile, ReportsTheStatus) {
    UErrorCode status = U_ZERO_ERROR;
    EXPECT_EQ(compileRegex(icu::UnicodeString(u"a{2,1}"), status), nullptr);
    EXPECT_EQ(status, U_REGEX_MAX_LT_MIN);
}

// ICU's place of the error: the line from 1, and the offset just past the
// offending character within that line.
TEST(RegexCompile, HandsBackThePlaceOfTheError) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError place{};
    EXPECT_EQ(compileRegex(icu::UnicodeString(u"ab\ncd)"), status, &place), nullptr);
    EXPECT_EQ(status, U_REGEX_MISMATCHED_PAREN);
    EXPECT_EQ(place.line, 2);
    EXPECT_EQ(place.offset, 3);

    // The status is reset so the second compile starts from success and not from the failure left
    // by the first call.
    status = U_ZERO_ERROR;
    const auto compiled = compileRegex(icu::UnicodeString(u"^a$"), status, &place);
    ASSERT_NE(compiled, nullptr);
    // The flags equal exactly UREGEX_MULTILINE for this compile. That is why "^" and "$" match at
    // each line break in the replace cases above.
    EXPECT_EQ(compiled->flags(), UREGEX_MULTILINE);
}

// --- Match state -------------------------------------------------------------------

void expectNoGroups(const RegexMatchState& state, std::int32_t group) {
    // A group that is unknown or did not take part in the match must be absent from all four
    // accessors.
    EXPECT_FALSE(state.group(group)) << "group " << group;
    EXPECT_FALSE(state.groupStart(group)) << "group " << group;
    EXPECT_FALSE(state.groupEnd(group)) << "group " << group;
    EXPECT_FALSE(state.groupStartCodePoint(group)) << "group " << group;
}

// A fresh state has no groups. Each later failed find must clear the earlier successful match
// rather than keep it. The cases show that a start past the only "b", past the end, or negative
// all fail and do not clamp to 0.
TEST(RegexMatchState, FreshAndFailedSearchesAnswerAbsent) {
    RegexMatchState state;
    expectNoGroups(state, 0);
    const auto pattern = compile("b");
    // A real match is made first, so the failures below must actively reset it. The final true
    // makes find take the given input.
    ASSERT_TRUE(state.find(*pattern, ZolString::fromUtf8("abc"), nullptr, 0, true));
    struct Case {
        const char* name;
        const char* input;
        std::int64_t start;
    };
    const Case cases[] = {{"no match", "xyz", 0},
                          {"start past the match", "abc", 2},
                          {"start past the end", "abc", 10},
                          {"negative start", "abc", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state.find(*pattern, ZolString::fromUtf8(c.input), nullptr, c.start, true));
        expectNoGroups(state, 0);
    }
}

// The optional group "(x)?" does not take part when matching "y". Group 1 is absent while group 0
// and the out-parameter both hold "y".
TEST(RegexMatchState, GroupsOfTheLastMatch) {
    RegexMatchState state;
    ZolString whole;
    const auto pattern = compile("(x)?y");
    ASSERT_TRUE(state.find(*pattern, ZolString::fromUtf8("y"), &whole, 0, true));
    EXPECT_EQ(whole.toUtf8(), "y");
    EXPECT_FALSE(state.group(1));
    ASSERT_TRUE(state.group(0));
    EXPECT_EQ(state.group(0)->toUtf8(), "y");
    // An index past the pattern's last group, or a negative index, answers absent from all four
    // accessors.
    expectNoGroups(state, 2);  // no such group
    expectNoGroups(state, -1);
}

// In "a😀b" the "b" is code point 2 but UTF-16 index 3, because the emoji takes units 1 and 2. The
// end, 4, is exclusive.
TEST(RegexMatchState, StartsInCodePointsAndUtf16) {
    RegexMatchState state;
    const auto pattern = compile("b");
    ASSERT_TRUE(
        state.find(*pattern, ZolString::fromUtf8("a\xF0\x9F\x98\x80" "b"), nullptr, 0, true));
    EXPECT_EQ(state.groupStartCodePoint(0), 2);
    EXPECT_EQ(state.groupStart(0), 3);
    EXPECT_EQ(state.groupEnd(0), 4);
}

// Starting at 1 skips the "ab" at 0. The match is the second "ab", with group 1 starting at 3 and
// group 2 ending at 5.
TEST(RegexMatchState, SearchesFromAStartIndex) {
    RegexMatchState state;
    const auto pattern = compile("(a)(b)");
    ASSERT_TRUE(state.find(*pattern, ZolString::fromUtf8("ab ab"), nullptr, 1, true));
    EXPECT_EQ(state.groupStart(1), 3);
    EXPECT_EQ(state.groupEnd(2), 5);
}

// The state keeps its own reference to the searched text. Changing the caller's input and then
// destroying it leaves group 1, the first "o" of "long" at index 3, unchanged.
TEST(RegexMatchState, KeepsTheSearchedTextAlive) {
    RegexMatchState state;
    const auto pattern = compile("(o+)");
    {
        ZolString input = ZolString::fromUtf8("a long text with foo in it");
        ASSERT_TRUE(state.find(*pattern, input, nullptr, 0, true));
        input.append(ZolString::fromUtf8(" changed"));
    }
    EXPECT_EQ(state.group(1)->toUtf8(), "o");
    EXPECT_EQ(state.groupStart(1), 3);
}

// A given subject is searched in place of the input: "z" is found at 2 in "xyz". The later call
// with false ignores "zzz" and fails, which shows the kept text is "abc" and neither "zzz" nor
// "xyz".
TEST(RegexMatchState, SearchesTheSubjectWhenOneIsGiven) {
    RegexMatchState state;
    const auto pattern = compile("z");
    const ZolString subject = ZolString::fromUtf8("xyz");
    ASSERT_TRUE(state.find(*pattern, ZolString::fromUtf8("abc"), nullptr, 0, true, &subject));
    EXPECT_EQ(state.groupStart(0), 2);
    // Without new input and without a subject the kept input is searched.
    EXPECT_FALSE(state.find(*pattern, ZolString::fromUtf8("zzz"), nullptr, 0, false));
}

}  // namespace
}  // namespace orvanta::zol
