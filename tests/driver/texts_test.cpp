// The usage layout, the build line and the licence.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unicode/uvernum.h>
#include <vector>

#include "driver/texts.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

// Splits at each newline with getline, so a trailing newline adds no empty last element ("a\n"
// gives one line), while a blank first line still gives "" at index 0.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Texts, UsageLayout) {
    const std::string text = usageText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> all = lines(text);
    // The count works out as 2 opening lines, then a blank line and a header for each of the 6
    // groups (12), then the 95 entry lines, plus the one continuation line after --year: 2 + 12 +
    // 95 + 1 = 110.
    ASSERT_EQ(all.size(), 110u);
    EXPECT_EQ(all[0], "");
    EXPECT_EQ(all[1], "Usage: dravi [options] [file.zol]");

    // column is the character position where every description in the group must begin; the header
    // is indented by the same amount.
    struct Group {
        const char* name;
        std::size_t column;
        std::vector<const char*> entries;
    };
    const Group groups[] = {
        {"General Options", 24,
         {"--append / -a", "--zol", "--createdirectories", "--dryrun", "--gamenumber / -g", "--help / -h",
          "--input / -i", "--license", "--limit", "--lineincrement", "--mainline", "--matchcount",
          "--matchstring", "--maxopenoutputfiles", "--nestedcomments", "--noclobber", "--nosort",
          "--output / -o", "--showmatches", "--singlethreaded / -s", "--skipunknownvariants", "--threads",
          "--variantalias", "--variations", "--version", "--vi", "--vii", "--warnlevel / -w"}},
        {"Feature Options", 24,
         {"--alwayscomment", "--keepallbest", "--noasyncmessages", "--nocommitlog", "--noremovecomment",
          "--noremovetag", "--nosettag", "--nosmartcomments", "--pipetimeout", "--secure",
          "--showdictionaries"}},
        {"PGN Output Options", 28,
         {"--coalescecomments", "--compactcomments", "--compactmoves", "--compactvariations",
          "--elidecomments", "--elidenags", "--elidevariations", "--movenumberaftercomment",
          "--movenumberafternag", "--movenumbers", "--nocoalescecomments", "--nocompactcomments",
          "--nocompactmoves", "--nocompactvariations", "--noelidecomments", "--noelidenags",
          "--noelidevariations", "--nomovenumberaftercomment", "--nomovenumberafternag", "--nomovenumbers",
          "--nosplitmoves", "--nouniquecomments", "--pgnlinewidth", "--splitmoves", "--uniquecomments"}},
        {"Comment Options", 20, {"--noheader", "--quiet", "--silent"}},
        {"Filter Injection Options", 20,
         {"--assign", "--black", "--btm", "--event", "--fen", "--flip", "--flipcolor", "--fliphorizontal",
          "--flipvertical", "--yorv", "--player", "--reversecolor", "--result", "--rotate45", "--rotate90",
          "--shift", "--shifthorizontal", "--shiftvertical", "--site", "--virtualmainline", "--white",
          "--wtm", "--year"}},
        {"Debugging Options", 20, {"--ansicolors", "--consoleunicode", "--parse", "--noansicolors",
                                   "--noconsoleunicode"}},
    };
    // Starts at 2 to skip the blank line and the usage line; at walks the lines in order, so any
    // missing, extra or reordered line shifts every later check.
    std::size_t at = 2, entries = 0;
    for (const Group& group : groups) {
        SCOPED_TRACE(group.name);
        const std::string indent(group.column, ' ');
        // Stops the test before all[at] is indexed past the end when the text is shorter than the
        // groups expect.
        ASSERT_LT(at + 1, all.size());
        EXPECT_EQ(all[at++], "");
        EXPECT_EQ(all[at++], indent + "----- " + group.name + " -----");
        for (const char* option : group.entries) {
            ASSERT_LT(at, all.size());
            const std::string& line = all[at++];
            const std::string name(option);
            EXPECT_EQ(line.substr(0, name.size()), name);
            // The first non-space after the name must sit exactly at the group's column, so
            // "--zol" in General Options is padded with 19 spaces to reach 24; a name as long as
            // the column would fail here.
            EXPECT_EQ(line.find_first_not_of(' ', name.size()), group.column) << line;
            EXPECT_NE(line.back(), ' ') << line;
            ++entries;
            // Only --year has its description carried onto a second line, indented to the same
            // column; that line is consumed here without being counted as an entry.
            if (name == "--year") {
                ASSERT_LT(at, all.size());
                EXPECT_EQ(all[at].find_first_not_of(' '), group.column) << all[at];
                ++at;
            }
        }
    }
    // at must land exactly on the end, so no lines may follow the last group.
    EXPECT_EQ(at, all.size());
    EXPECT_EQ(entries, 95u);
}

// Each flip says which way it mirrors the board: fliphorizontal turns a1
// into a8, flipvertical turns a1 into h1.
TEST(Texts, FlipDescriptions) {
    struct Case {
        const char* option;
        const char* description;
    };
    const Case cases[] = {
        {"--fliphorizontal", "try the query flipped top to bottom"},
        {"--flipvertical", "try the query flipped left to right"},
    };
    const std::vector<std::string> all = lines(usageText());
    for (const Case& c : cases) {
        // The trailing space makes the match exact, so an option name that is only a prefix of a
        // longer one does not match it.
        const std::string entry = std::string(c.option) + " ";
        std::size_t found = 0;
        for (const std::string& line : all) {
            if (line.compare(0, entry.size(), entry) != 0) continue;
            ++found;
            // Skips the padding after the name; the rest of the line must be the whole
            // description.
            EXPECT_EQ(line.substr(line.find_first_not_of(' ', entry.size())), c.description) << c.option;
        }
        // Each option must be described on exactly one line.
        EXPECT_EQ(found, 1u) << c.option;
    }
}

TEST(Texts, BuildLine) {
    // Built from the compiler's __DATE__ and ICU's U_ICU_VERSION, so it matches only when the text
    // was compiled on the same date against the same ICU headers.
    EXPECT_EQ(buildInfoText(), std::string("Built on ") + __DATE__ + " with ICU4C version " + U_ICU_VERSION);
}

TEST(Texts, LicenseEqualsLicenseFile) {
    EXPECT_EQ(licenseText(), testing::readFile(std::string(DRAVI_SOURCE_DIR) + "/LICENSE"));
    EXPECT_NE(licenseText().find("Copyright (c) 2026 The dravi authors\n"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::zol
