// The text rules of the yorv filter, one table each, called directly on the
// texts they read. Texts with bytes of 0x80 and above check that such bytes
// are never digits, letters or blanks (run under the sanitizers).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/yorv.h"

namespace orvanta::zol::testing {
namespace {

using OptionalText = std::optional<std::string_view>;
using OptionalNumber = std::optional<std::int64_t>;
// A short name for an absent result, so the table rows stay on one line.
constexpr std::nullopt_t none = std::nullopt;

// gbrField picks a field out of the Black text: a sign, four digits, a dot, two digits and two
// squares. The field may follow other words, and in "++" it starts at the second sign. It fails on
// a square off the board (b9, i1, b0), on '#' as the sign, on a comma for the dot, on three digits
// or on a missing rank. A byte of 0x80 or above in place of a digit or a file letter also breaks
// the field.
TEST(YorvRules, GbrField) {
    const struct {
        std::string_view black;
        OptionalText field;
    } cases[] = {
        {"+0300.03a1b2 AN", "+0300.03a1b2"},
        {"AN -1234.56h1a8", "-1234.56h1a8"},
        {"=1013.12h8c6 TW U2 C", "=1013.12h8c6"},
        {"++0300.03a1b2", "+0300.03a1b2"},
        {"+0300.03a1b9", none},
        {"+030.03a1b2x", none},
        {"+0300.03a1b", none},
        {"#0300.03a1b2", none},
        {"+0300,03a1b2", none},
        {"+0300.03i1b2", none},
        {"+0300.03a1b0", none},
        {"+0300.03\xC3\xA9" "1b2", none},
        {"+03\xD9\xA0" "0.03a1b2", none},
        {"Kappa U1", none},
        {"", none},
    };
    for (const auto& c : cases) EXPECT_EQ(gbrField(c.black), c.field) << c.black;
}

// Gives the node the award parameters among `words`.
void setAwardWords(YORVNode& node, std::string_view words) {
    // "nonspecial" contains "special", so special is set only where "nonspecial" is absent;
    // otherwise both flags would be set.
    node.special = words.find("nonspecial") == std::string_view::npos && words.find("special") != std::string_view::npos;
    node.nonspecial = words.find("nonspecial") != std::string_view::npos;
    node.sortable = words.find("sortable") != std::string_view::npos;
    node.max = words.find("max") != std::string_view::npos;
    // The chain tests prize first, then hm, then commendation, so the first of these words found
    // sets the kind, and 0 means none.
    node.awardKind = words.find("prize") != std::string_view::npos          ? 1
                     : words.find("hm") != std::string_view::npos           ? 2
                     : words.find("commendation") != std::string_view::npos ? 3
                                                                             : 0;
}

// By these cases the award is the number before the dot and the maximum is the number after a
// slash: 2/3.hm gives 2, or 3 with max. Without a slash the maximum equals the award, as in 1.p.
// With no number at all the maximum is 10000, as in .p. The sortable values fit one leading digit
// per kind followed by two five-digit fields: 40000200003 reads as 4, 00002, 00003. Rejected
// events include an award above its maximum, 3/3, 0 and 10001, too many digits, a missing dot, an
// unknown kind letter, and a word "special" that sits outside the award field.
TEST(YorvRules, Award) {
    const struct {
        std::string_view event;
        std::string_view words;
        OptionalNumber value;
    } cases[] = {
        {"2/3.hm", "", 2},
        {"2/3.hm", "max", 3},
        {"2/3.hm", "hm", 2},
        {"2/3.hm", "prize", none},
        {"2/3.hm", "sortable", 40000200003},
        {"2/5.hm Tourney #17a", "sortable", 40000200005},
        {"1.p", "special", none},
        {"1.p", "nonspecial", 1},
        {"1.p", "max", 1},
        {"10000.p", "", 10000},
        {"5sp.p", "special", 5},
        {"4.p special", "special", none},
        {"4.p special", "", 4},
        {"1.sp.p", "special prize", 1},
        {"1.sp.p", "nonspecial", none},
        {"1.sp.p", "sortable", 30000100001},
        {"sp.c #", "", 1},
        {"sp.c #", "max", 10000},
        {"sp.c #", "commendation sortable", 70000110000},
        {"3.c", "sortable", 60000300003},
        {".p", "max", 10000},
        {"2/10000.hm", "max", 10000},
        {"1.hmx", "hm", 1},
        // Nothing is an award where a rule fails.
        {"3/2.p", "", none},
        {"3/3.p", "max", none},
        {"10001.p", "", none},
        {"99999999999999999999.p", "", none},
        {"2/99999999999999999999.p", "max", none},
        {"0.p", "", none},
        {"2/.p", "", none},
        {"2.h", "", none},
        {"1.x", "", none},
        {"1p", "", none},
        {"1", "", none},
        {"1/", "", none},
        {"", "sortable", none},
        {"\xC3\xA9" "1.p", "", none},
        {"1\xC3\xA9.p", "", none},
    };
    for (const auto& c : cases) {
        YORVNode node;
        setAwardWords(node, c.words);
        // The message names both the Event text and the words, because the same Event appears with
        // several word sets.
        EXPECT_EQ(awardValue(c.event, node), c.value) << c.event << " / " << c.words;
    }
}

// By these cases, a White tag ending in " NN" takes the name from the start comments, up to the
// first period, when that period comes before any newline: "X. Yb" gives "X". Otherwise the name
// is White without NN. "NNx" is not that suffix, and a bare "NN" stays as it is. Without NN, a
// comment opening with "MC: " adds the name that follows. "MC:Dahl", with no blank after the
// colon, and "see MC: Carl", not at the start, add nothing.
TEST(YorvRules, Composer) {
    const struct {
        std::string_view white;
        std::string_view startComments;
        std::string_view composer;
    } cases[] = {
        {"Xa Yb NN", "Xa Yb and Zc Wd. Source", "Xa Yb and Zc Wd"},
        {"Xa Yb NN", "X. Yb and Z. Wd.", "X"},
        {"Xa Yb NN", "Xa Yb\nmore.", "Xa Yb"},
        {"Xa Yb NN", "", "Xa Yb"},
        {"Alpha, A. NN", "Alpha and Beta. EG#204 stipulation: Win in 3; remark\nsolution corrected", "Alpha and Beta"},
        {"Kappa NN", "Kappa solo\nsee. below", "Kappa"},
        {"Alpha NN", "MC: x. y", "MC: x"},
        {" NN", "", ""},
        {"NN", "", "NN"},
        {"Xa NNx", "Yb. more", "Xa NNx"},
        {"A. Berg", "MC: Carl Dahl; more", "A. Berg Carl"},
        {"A. Berg", "MC: Dahl; more", "A. Berg Dahl"},
        {"A. Berg", "MC: Carl Dahl", "A. Berg Carl"},
        {"A. Berg", "MC: Dahl", "A. Berg Dahl"},
        {"A. Berg", "MC:Dahl", "A. Berg"},
        {"A. Berg", "MC: ", "A. Berg"},
        {"A. Berg", "MC: X", "A. Berg X"},
        {"A. Berg", "MC: (x", "A. Berg "},
        {"A. Berg", "MC: Carl Dahl (\xC3\xA9)", "A. Berg Carl Dahl"},
        {"A. Berg", "see MC: Carl", "A. Berg"},
        {"Gamma, G.", "MC: Delta Epsilon (2001); stipulation: Draw.", "Gamma, G. Delta Epsilon"},
        {"Lambda", "", "Lambda"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(composerText(c.white, c.startComments), c.composer) << c.white << " / " << c.startComments;
}

// The marker must be lowercase and followed by a blank. It is still found inside a word, as in
// "xstipulation". The text has a value only when a terminator closes it on the same line. With no
// terminator, a newline before the period, or a colon inside, the result is none. "stipulation: ."
// gives the empty text. Before a semicolon the cases drop the last word: "Win in 3;" gives "Win
// in".
TEST(YorvRules, Stipulation) {
    const struct {
        std::string_view startComments;
        OptionalText stipulation;
    } cases[] = {
        {"stipulation: Win.", "Win"},
        {"stipulation: draw: more", none},
        {"xstipulation: Mate in 2.", "Mate in 2"},
        {"stipulation: Draw\nmore.", none},
        {"stipulation:Win.", none},
        {"Alpha and Beta. EG#204 stipulation: Win in 3; remark", "Win in"},
        {"MC: Delta Epsilon (2001); stipulation: Draw.", "Draw"},
        {"stipulation: Win in 3", none},
        {"stipulation: .", ""},
        {"stipulation: ", none},
        {"Stipulation: Win.", none},
        {"stipulation: \xC3\xA9 x; y", "\xC3\xA9"},
        {"", none},
    };
    for (const auto& c : cases) EXPECT_EQ(stipulationText(c.startComments), c.stipulation) << c.startComments;
}

// The mark is uppercase "EG#" followed directly by digits. Leading zeros drop out and the digits
// stop at the first non-digit, so "0012x" gives 12. A mark with a blank after it is skipped for a
// later one, so "EG# 12 EG#5" gives 5. The number must fit in 64 bits: 9223372036854775807 passes
// and one more fails. A sign or a byte of 0x80 or above is not a digit.
TEST(YorvRules, Egdiagram) {
    const struct {
        std::string_view startComments;
        OptionalNumber number;
    } cases[] = {
        {"EG#1234 more", 1234},
        {"EG# 12", none},
        {"EG# 12 EG#5", 5},
        {"EG#0012x", 12},
        {"EG#99999999999999999999", none},
        {"EG#9223372036854775807", 9223372036854775807},
        {"EG#9223372036854775808", none},
        {"eg#12", none},
        {"xEG#7", 7},
        {"EG#", none},
        {"EG#-3", none},
        {"EG#\xD9\xA1", none},
        {"", none},
    };
    for (const auto& c : cases) EXPECT_EQ(egdiagramNumber(c.startComments), c.number) << c.startComments;
}

// The text runs from the first '#' to the next space, tab, newline or carriage return, and it
// keeps any later '#': "a#b#c d" gives "b#c". A byte of 0xA0 is not a blank, so it stays in the
// text. An empty text, as in "#", "# 12" or "#\vb", gives none.
TEST(YorvRules, Diagram) {
    const struct {
        std::string_view event;
        OptionalText diagram;
    } cases[] = {
        {"a#b#c d", "b#c"},
        {"x#12\ty", "12"},
        {"#", none},
        {"# 12", none},
        {"x #\xC3\xA9" "1 y", "\xC3\xA9" "1"},
        {"#\xA0x", "\xA0x"},
        {"2/5.hm Tourney #17a", "17a"},
        {"#a\nb", "a"},
        {"#a\rb", "a"},
        {"#\vb", none},
        {"no mark", none},
        {"", none},
    };
    for (const auto& c : cases) EXPECT_EQ(diagramText(c.event), c.diagram) << c.event;
}

// U1 or U2 makes a study sound unless cooked, and U3, U4 or U5 makes it unsound. When both kinds
// appear, unsound wins in either order. A code is also found inside a word, as in "UU3". "U"
// alone, U0, U6, U9 and lowercase "u3" count for nothing and leave the study sound.
TEST(YorvRules, SoundnessAndUCodes) {
    const struct {
        std::string_view black;
        Soundness soundness;
        bool uCode;
    } cases[] = {
        {"", Soundness::Sound, false},
        {"+0100.00a8h1 (m)", Soundness::Sound, false},
        {"Kappa U1", Soundness::SoundUnlessCooked, true},
        {"=1013.12h8c6 TW U2 C", Soundness::SoundUnlessCooked, true},
        {"U3", Soundness::Unsound, true},
        {"U1 U4", Soundness::Unsound, true},
        {"U5 U1", Soundness::Unsound, true},
        {"UU3", Soundness::Unsound, true},
        {"U", Soundness::Sound, false},
        {"U0 U6 U9", Soundness::Sound, false},
        {"u3", Soundness::Sound, false},
        {"U\xC3\xA9", Soundness::Sound, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blackSoundness(c.black), c.soundness) << c.black;
        EXPECT_EQ(hasUCode(c.black), c.uCode) << c.black;
    }
}

// The letter is given in lowercase. A mark is either "(c)" in lowercase or the capital letter as a
// word of its own after a blank: "A C B" and "x M" are marked. "AC", "CE", "(C)", an unclosed "(v"
// and a lone "C" with no blank before it are not.
TEST(YorvRules, RevisionMarks) {
    const struct {
        std::string_view black;
        char letter;
        bool marked;
    } cases[] = {
        {"=1013.12h8c6 TW U2 C", 'c', true},
        {"x (c)", 'c', true},
        {"A C B", 'c', true},
        {"AC", 'c', false},
        {"x CE", 'c', false},
        {"C", 'c', false},
        {"(C)", 'c', false},
        {"+0100.00a8h1 (m)", 'm', true},
        {"+0100.00a8h1 (m)", 'c', false},
        {"x M", 'm', true},
        {"x V y", 'v', true},
        {"(v", 'v', false},
        {"", 'v', false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasRevisionMark(c.black, c.letter), c.marked) << c.black << " / " << c.letter;
}

}  // namespace
}  // namespace orvanta::zol::testing
