// ZolString: index tables, copy on write, conversions and shared handles.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "values/values.h"

namespace orvanta::zol {
namespace {

// Both are supplementary code points, each stored as two UTF-16 units.
constexpr UChar32 Grin = 0x1F600;
constexpr UChar32 Beam = 0x1F601;

// UnicodeString::append(UChar32) writes a surrogate pair for each supplementary code point before
// the text is wrapped.
ZolString fromCodePoints(std::initializer_list<UChar32> codePoints) {
    icu::UnicodeString text;
    for (UChar32 c : codePoints) text.append(c);
    return ZolString::fromUnicode(text);
}

std::vector<UChar32> codePointsOf(const ZolString& s) {
    std::vector<UChar32> out;
    const icu::UnicodeString& t = s.text();
    // Stepping with moveIndex32 yields one element per code point. A lone surrogate yields itself.
    for (std::int32_t i = 0; i < t.length(); i = t.moveIndex32(i, 1)) out.push_back(t.char32At(i));
    return out;
}

using Table = std::vector<std::int32_t>;

// --- The index tables after each kind of change --------------------------------

TEST(ZolStringTables, EdgeCases) {
    // supplementaryCodePointIndexes holds the code-point index of each supplementary character,
    // and trailSurrogateIndexes holds the UTF-16 index of its trail unit. For a, 😀, b, 😁 the units
    // are a=0, 😀=1–2, b=3 and 😁=4–5, which gives {1,3} and {2,5}. substring and replaceRange take
    // UTF-16 start and count, clamped to the text, so (1,2) covers exactly the emoji.
    struct Case {
        const char* name;
        ZolString (*make)();
        std::vector<UChar32> text;
        Table codePointIndexes;
        Table trailIndexes;
    };
    const Case cases[] = {
        {"made from a, U+1F600, b", [] { return fromCodePoints({'a', Grin, 'b'}); },
         {'a', Grin, 'b'}, {1}, {2}},
        {"two supplementary characters", [] { return fromCodePoints({'a', Grin, 'b', Beam}); },
         {'a', Grin, 'b', Beam}, {1, 3}, {2, 5}},
        {"substring(1, 2) is the emoji alone",
         [] { return fromCodePoints({'a', Grin, 'b'}).substring(1, 2); }, {Grin}, {0}, {1}},
        {"substring(0, 0) is empty",
         [] { return fromCodePoints({'a', Grin, 'b'}).substring(0, 0); }, {}, {}, {}},
        {"substring with a negative length is empty",
         [] { return fromCodePoints({'a', Grin, 'b'}).substring(1, -1); }, {}, {}, {}},
        {"substring bounds are clamped to the text",
         [] { return fromCodePoints({'a', Grin, 'b'}).substring(-3, 100); },
         {'a', Grin, 'b'}, {1}, {2}},
        {"replacing a by U+1F600 in ab",
         [] {
             ZolString s = ZolString::fromUtf8("ab");
             s.replaceRange(0, 1, fromCodePoints({Grin}));
             return s;
         },
         {Grin, 'b'}, {0}, {1}},
        {"replacing U+1F600 by xy shifts the later entry",
         [] {
             ZolString s = fromCodePoints({'a', Grin, 'b', Beam});
             s.replaceRange(1, 2, ZolString::fromUtf8("xy"));
             return s;
         },
         {'a', 'x', 'y', 'b', Beam}, {4}, {5}},
        {"replacing past the end appends",
         [] {
             ZolString s = fromCodePoints({'a', Grin, 'b'});
             s.replaceRange(10, 5, fromCodePoints({Beam}));
             return s;
         },
         {'a', Grin, 'b', Beam}, {1, 3}, {2, 5}},
        {"replacing with a negative length inserts",
         [] {
             ZolString s = fromCodePoints({'a', Grin});
             s.replaceRange(0, -4, ZolString::fromUtf8("z"));
             return s;
         },
         {'z', 'a', Grin}, {2}, {3}},
        {"appending U+1F600 to U+1F601",
         [] {
             ZolString s = fromCodePoints({Beam});
             s.append(fromCodePoints({Grin}));
             return s;
         },
         {Beam, Grin}, {0, 1}, {1, 3}},
        {"appending a string to itself",
         [] {
             ZolString s = fromCodePoints({'a', Grin});
             s.append(s);
             return s;
         },
         {'a', Grin, 'a', Grin}, {1, 3}, {2, 5}},
        {"appending to a default handle",
         [] {
             ZolString s;
             s.append(fromCodePoints({Grin}));
             return s;
         },
         {Grin}, {0}, {1}},
        {"invalid UTF-8 becomes U+FFFD", [] { return ZolString::fromUtf8("a\xFF" "b"); },
         {'a', 0xFFFD, 'b'}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZolString s = c.make();
        EXPECT_EQ(codePointsOf(s), c.text);
        EXPECT_EQ(s.length(), static_cast<std::int32_t>(c.text.size()));
        // impl() exposes the shared implementation, so the tables can be compared directly.
        EXPECT_EQ(s.impl().supplementaryCodePointIndexes, c.codePointIndexes);
        EXPECT_EQ(s.impl().trailSurrogateIndexes, c.trailIndexes);
    }
}

// utf16Index clamps into [0, utf16Length], so 9 gives 4 and -5 gives 0. Code point 2, "b", is at
// UTF-16 index 3 because the emoji occupies units 1 and 2.
TEST(ZolStringIndexes, ConvertBetweenCodePointsAndUtf16) {
    const ZolString s = fromCodePoints({'a', Grin, 'b'});
    EXPECT_EQ(s.utf16Length(), 4);
    EXPECT_EQ(s.length(), 3);
    struct Case {
        std::int32_t codePoint, utf16;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 4}, Case{9, 4}, Case{-5, 0}})
        EXPECT_EQ(s.utf16Index(c.codePoint), c.utf16) << "code point " << c.codePoint;
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 4}})
        EXPECT_EQ(s.codePointIndex(c.utf16), c.codePoint) << "UTF-16 index " << c.utf16;
    EXPECT_EQ(ZolString().utf16Index(3), 0);
}

// indexOf answers in code points, so "b" after the emoji is at 2, not its UTF-16 index 3. An empty
// needle gives 0, and a missing or bogus needle gives -1.
TEST(ZolStringIndexOf, CountsCodePoints) {
    icu::UnicodeString bogus;
    bogus.setToBogus();
    struct Case {
        const char* name;
        ZolString haystack, needle;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"after a supplementary character", fromCodePoints({'a', Grin, 'b'}),
         ZolString::fromUtf8("b"), 2},
        {"empty needle", ZolString::fromUtf8("abc"), ZolString::fromUtf8(""), 0},
        {"empty needle in an empty string", ZolString(), ZolString(), 0},
        {"needle that does not occur", ZolString::fromUtf8("abc"), ZolString::fromUtf8("x"), -1},
        {"unusable needle", ZolString::fromUtf8("abc"), ZolString::fromUnicode(bogus), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.haystack.indexOf(c.needle), c.expected) << c.name;
}

// Leading white space is skipped, including U+2003 and tabs. An optional sign and decimal digits
// are read and trailing text is ignored. Text without digits, or a value out of range, fails.
// INT64_MIN itself is accepted.
TEST(ZolStringToInteger, ReadsLeadingDecimalNumber) {
    struct Case {
        std::string text;
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"  42abc", true, 42},
        {"-17", true, -17},
        {"abc", false, 0},
        {"+", false, 0},
        {"", false, 0},
        {"99999999999999999999", false, 0},
        {"-9223372036854775808", true, INT64_MIN},
        {std::string(60, ' ') + "7", true, 7},
        {std::string(45, ' ') + "12345678", true, 12345678},
        {std::string(51, ' '), false, 0},
        {std::string(48, ' ') + "\xE2\x80\x83" "\t 5", true, 5},  // U+2003 is white space
    };
    for (const Case& c : cases) {
        // The sentinel 1234 shows that a failed parse leaves the output untouched. A null output
        // pointer is accepted, as the last check shows.
        std::int64_t value = 1234;
        EXPECT_EQ(ZolString::fromUtf8(c.text).toInteger(&value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.ok ? c.value : 1234) << "'" << c.text << "'";
    }
    EXPECT_TRUE(ZolString::fromUtf8("8").toInteger(nullptr));
}

// equalsUtf8 compares the whole text, so a longer string or a prefix does not match. fromCString
// decodes UTF-8, so "é" is one code point. assign returns the string itself.
TEST(ZolStringUtf8, RoundTripsAndCompares) {
    const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80 and a longer tail";
    const ZolString s = ZolString::fromUtf8(text);
    EXPECT_EQ(s.toUtf8(), text);
    EXPECT_TRUE(s.equalsUtf8(text));
    EXPECT_FALSE(s.equalsUtf8(text + "x"));
    EXPECT_FALSE(s.equalsUtf8("caf"));
    EXPECT_EQ(ZolString::fromCString("\xC3\xA9").length(), 1);
    ZolString assigned;
    EXPECT_EQ(assigned.assign(std::string("xy")).toUtf8(), "xy");
    EXPECT_EQ(assigned.assign(icu::UnicodeString(u"z")).toUtf8(), "z");
}

// --- Copy on write ---------------------------------------------------------------

TEST(ZolStringSharing, ChangingACopyLeavesTheOriginal) {
    // Every mutator, rebuildIndex included, must detach the copy first. The original keeps its
    // text and tables, and the two handles end up with separate implementations.
    struct Case {
        const char* name;
        void (*change)(ZolString&);
    };
    const Case cases[] = {
        {"append", [](ZolString& s) { s.append(fromCodePoints({Beam})); }},
        {"replaceRange", [](ZolString& s) { s.replaceRange(0, 3, ZolString::fromUtf8("q")); }},
        {"assign", [](ZolString& s) { s.assign("other"); }},
        {"rebuildIndex", [](ZolString& s) { s.rebuildIndex(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZolString original = fromCodePoints({'a', Grin, 'b'});
        ZolString copy = original;
        c.change(copy);
        EXPECT_EQ(codePointsOf(original), (std::vector<UChar32>{'a', Grin, 'b'}));
        EXPECT_EQ(original.impl().supplementaryCodePointIndexes, Table{1});
        EXPECT_EQ(original.impl().trailSurrogateIndexes, Table{2});
        EXPECT_NE(&original.impl(), &copy.impl());
    }
}

// The tables a full scan of the text gives, computed independently.
void expectTablesOfRebuild(const ZolString& s, const std::u16string& model) {
    // Any unit in DC00–DFFF, lone ones included, is counted as closing the previous code point. It
    // records that code point's index, n-1, and its own UTF-16 index. Every other unit starts a
    // new code point.
    Table codePoints, trails;
    std::int32_t n = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (model[i] >= 0xDC00 && model[i] <= 0xDFFF) {
            codePoints.push_back(n - 1);
            trails.push_back(static_cast<std::int32_t>(i));
        } else {
            ++n;
        }
    }
    // The text is compared unit for unit before the tables, so a table mismatch is not reported
    // for text that is already wrong.
    ASSERT_EQ(std::u16string(s.text().getBuffer(), s.utf16Length()), model);
    ASSERT_EQ(s.impl().supplementaryCodePointIndexes, codePoints);
    ASSERT_EQ(s.impl().trailSurrogateIndexes, trails);
}

// std::clamp needs high ≥ 0, which holds because every bound passed here is a length or a length
// minus a clamped start.
std::int32_t clampIndex(std::int32_t v, std::int32_t high) { return std::clamp(v, 0, high); }

// Six handles are changed at random alongside plain UTF-16 models. After every step, each handle
// is checked, so a change that leaks into a handle sharing the text is caught. The fixed seed
// makes failures reproducible.
TEST(ZolStringSharing, RandomChangesKeepTablesAndOtherHandles) {
    std::mt19937 rng(20240611);
    // ASCII, other BMP characters, supplementary characters and lone surrogates.
    const UChar32 alphabet[] = {'a',  'Z',  0xE9,    0x4E2D, 0xFFFD,
                                Grin, Beam, 0x10348, 0xD800, 0xDC00};
    // The draw is inclusive of both ends, 0 to high.
    auto pick = [&](int high) { return std::uniform_int_distribution<int>(0, high)(rng); };
    auto randomText = [&] {
        icu::UnicodeString text;
        for (int n = pick(10); n > 0; --n) text.append(alphabet[pick(std::size(alphabet) - 1)]);
        return text;
    };

    constexpr int Handles = 6;
    std::vector<ZolString> pool(Handles);
    std::vector<std::u16string> model(Handles);
    for (int step = 0; step < 5000; ++step) {
        const int i = pick(Handles - 1), j = pick(Handles - 1);
        const auto len = static_cast<std::int32_t>(model[j].size());
        // Start and count range from -2 to len+2, so negative and past-end bounds occur. They are
        // drawn from model[j]'s length, and op 4 clamps them against model[i].
        const std::int32_t start = pick(len + 4) - 2, count = pick(len + 4) - 2;
        // Draws give ops 0 to 4. Append and replace are skipped once the combined length reaches
        // 400, which keeps the texts small. A skipped step is still checked.
        const int op = pick(4);
        if (op == 0) {
            const icu::UnicodeString text = randomText();
            pool[i] = ZolString::fromUnicode(text);
            model[i] = std::u16string(text.getBuffer(), text.length());
        } else if (op == 1) {
            // After this, both handles share one implementation, and a later change to either must
            // leave the other alone.
            pool[i] = pool[j];
            model[i] = model[j];
        } else if (op == 2 && model[i].size() + model[j].size() < 400) {
            // i may equal j here, so a handle can be appended to itself.
            pool[i].append(pool[j]);
            model[i] += std::u16string(model[j]);
        } else if (op == 3) {
            pool[i] = pool[j].substring(start, count);
            const std::int32_t s = clampIndex(start, len);
            model[i] = model[j].substr(s, clampIndex(count, len - s));
        } else if (op == 4 && model[i].size() + model[j].size() < 400) {
            const auto target = static_cast<std::int32_t>(model[i].size());
            const std::int32_t s = clampIndex(start, target);
            const std::int32_t n = clampIndex(count, target - s);
            const std::u16string replacement = model[j];
            // The raw bounds go to replaceRange and the clamped ones to the model. Matching
            // results show that replaceRange clamps the same way.
            pool[i].replaceRange(start, count, pool[j]);
            model[i].replace(s, n, replacement);
        }
        for (int k = 0; k < Handles; ++k) {
            SCOPED_TRACE(testing::Message()
                         << "step " << step << ", op " << op << ", handle " << k);
            expectTablesOfRebuild(pool[k], model[k]);
            // An ASSERT only returns from the helper, so the test stops itself here instead of
            // reporting thousands of follow-on failures.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// Eight threads copy and move the shared handle a million times each. Once all threads have
// joined, the atomic reference count must be back to 1 and the text unchanged.
TEST(ZolStringSharing, HandlesCopiedAndReleasedOnManyThreads) {
    const ZolString shared = ZolString::fromUtf8("shared text \xF0\x9F\x98\x80");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&shared] {
            for (int n = 0; n < 1'000'000; ++n) {
                ZolString copy = shared;
                ZolString moved = std::move(copy);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared.impl().refs.load(), 1);
    EXPECT_EQ(shared.toUtf8(), "shared text \xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace orvanta::zol
