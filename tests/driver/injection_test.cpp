// Filter injection: the query text the command line builds, its chunks and
// their origins, and the messages of the injecting options.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.h"
#include "tests/driver/parse_arguments.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::Parsed;
// Each call turns an argument list into a Parsed result, which carries ok, error and the options
// built so far; every case below parses afresh.
constexpr auto parse = testing::parseArguments;

// "@" in an argument stands for the query file q.zol, which holds "check".
TEST(Injection, QueryText) {
    testing::TempDir dir;
    // The returned path replaces every "@" argument, so each file case reads the single word
    // "check" into the query.
    const std::string file = dir.write("q.zol", "check");
    struct Case {
        Args args;
        const char* text;
    };
    // Each transform option opens a brace that closes after the rest of the query; with no query
    // file the default "true" fills the innermost brace. For example, --flip --rotate90 yields
    // "flip{", padding, "rotate90{", padding, "true", then two closers: "flip{ rotate90{true}}".
    const Case cases[] = {
        {{}, "true"},
        {{"--flip", "@"}, "flip{\ncheck}"},
        {{"--player", "Alpha", "--result", "1-0", "@"}, "player \"Alpha\" result \"1-0\"\ncheck"},
        {{"--black", "Alpha", "--flip"}, "player black \"Alpha\" flip{true}"},
        {{"--flip", "--white", "Beta"}, "flip{ player white \"Beta\"}"},
        {{"--flip", "--rotate90"}, "flip{ rotate90{true}}"},
        {{"--zol", "check"}, "{check}"},
        {{"--zol", ""}, "{}"},
        {{"--assign", "x", "5", "--assign", "s", "abc"}, "x = 5 s = \"abc\""},
        {{"--assign", "x", ""}, "x = \"\""},
        {{"--assign", "x", " -7"}, "x =  -7"},
        {{"--assign", "$y_1", "5x"}, "$y_1 = \"5x\""},
        {{"--year", "1990"}, "{year == 1990}"},
        {{"--year", "1990", "1999"}, "{1990 <= year <= 1999}"},
        {{"--year", "1990", "@"}, "{year == 1990}\ncheck"},
        {{"--event", "Open", "--site", "Oslo", "--fen", "8/8", "--white", "W"},
         "event \"Open\" site \"Oslo\" fen \"8/8\" player white \"W\""},
        {{"--btm", "--wtm"}, "btm wtm"},
        {{"--FlipColor", "--ShiftVertical", "--Rotate45"}, "flipcolor{ shiftvertical{ rotate45{true}}}"},
        {{"--fliphorizontal", "--flipvertical", "--reversecolor", "--shift", "--shifthorizontal"},
         "fliphorizontal{ flipvertical{ reversecolor{ shift{ shifthorizontal{true}}}}}"},
        {{"--flip", "--btm"}, "flip{ btm}"},
        {{"--yorv", "award", "prize", "sortable"}, "yorv award prize sortable"},
        {{"--yorv", "search", "mate"}, "yorv search \"mate\""},
        {{"--yorv", "gbr", "kings", "0320"}, "yorv gbr kings \"0320\""},
        {{"--yorv", "gbr", "0320"}, "yorv gbr \"0320\""},
        {{"--yorv", "(c)"}, "yorv \"(c)\""},
        {{"--yorv", "<cook>", "--wtm"}, "yorv \"<cook>\" wtm"},
        {{"--yorv", "twin", "@"}, "yorv twin\ncheck"},
        {{"--yorv", "award", "@"}, "yorv award\ncheck"},
        {{"--yorv", "egdiagram", "--btm"}, "yorv egdiagram btm"},
        {{"--yorv", "sort", "composer", "Troitzky"}, "yorv sort composer \"Troitzky\""},
    };
    for (const Case& c : cases) {
        // A copy is changed, so that the trace below prints the case with "@" instead of the
        // temporary path, whose name differs from run to run.
        Args args = c.args;
        for (std::string& arg : args)
            if (arg == "@") arg = file;
        const Parsed p = parse(args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ASSERT_TRUE(p.ok) << p.error;
        // text() is the concatenation of every chunk, injected ones included.
        EXPECT_EQ(p.options.querySource.text(), c.text);
    }
    // --virtualmainline injects its name and searches the variations.
    const Parsed p = parse({"--virtualmainline"});
    // A lone --virtualmainline is expected to set both the search flag and the flag that records
    // that variations were asked for.
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.querySource.text(), "virtualmainline");
    EXPECT_TRUE(p.options.searchVariations);
    EXPECT_TRUE(p.options.variationsGiven);
}

TEST(Injection, ChunksAndOrigins) {
    const Parsed p = parse({"--black", "Alpha", "--flip"});
    ASSERT_TRUE(p.ok);
    struct Chunk {
        const char* name;
        const char* text;
    };
    // Offsets follow from the text "player black \"Alpha\" flip{true}" of 31 bytes: the first
    // chunk spans bytes 0 to 19, the padding is byte 20, "flip{" starts at 21, "true" at 26 and
    // "}" at 30.
    const Chunk chunks[] = {{"<injected-text>", "player black \"Alpha\""},
                            {"<padding>", " "},
                            {"<injected-text>", "flip{"},
                            {"<default query>", "true"},
                            {"<injected-text>", "}"}};
    const QuerySource& source = p.options.querySource;
    // The size check comes first, so the loop below cannot index past the end of the chunk list.
    ASSERT_EQ(source.chunks().size(), std::size(chunks));
    for (std::size_t i = 0; i < std::size(chunks); ++i) {
        const SourceChunk& chunk = source.chunks()[i];
        EXPECT_EQ(chunk.name, chunks[i].name) << i;
        EXPECT_EQ(source.text().substr(chunk.start, chunk.length), chunks[i].text) << i;
    }
    // injectedTextOrigins is keyed by chunk index and holds only injected chunks, which is why the
    // padding at 1 and the default query at 3 leave three entries.
    ASSERT_EQ(injectedTextOrigins.size(), 3u);
    const InjectedTextOrigin& black = injectedTextOrigins.at(0);
    // argumentIndex counts positions in the argument list, so "Alpha" at 1 puts --flip at 2.
    EXPECT_EQ(black.argumentIndex, 0);
    EXPECT_EQ(black.optionSpelling, "--black");
    EXPECT_EQ(black.optionArguments, Args{"Alpha"});
    const InjectedTextOrigin& flip = injectedTextOrigins.at(2);
    EXPECT_EQ(flip.argumentIndex, 2);
    EXPECT_EQ(flip.optionSpelling, "--flip");
    EXPECT_TRUE(flip.optionArguments.empty());
    const InjectedTextOrigin& closer = injectedTextOrigins.at(4);
    // The closer is credited to the option that opened its brace, not to any argument after it.
    EXPECT_EQ(closer.argumentIndex, 2);
    EXPECT_EQ(closer.optionSpelling, "--flip");
    EXPECT_TRUE(closer.optionArguments.empty());
}

// The closing brace follows the file's last byte and names the option that
// opened it; a yorv origin records every word it consumed.
TEST(Injection, OriginsOfFileAndYorv) {
    testing::TempDir dir;
    const std::string file = dir.write("q.zol", "check");
    Parsed p = parse({"--Flip", file});
    ASSERT_TRUE(p.ok) << p.error;
    const auto& chunks = p.options.querySource.chunks();
    // The file chunk sits at index 2, between the opening injection and the closer.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[2].name, file);
    EXPECT_EQ(chunks[3].name, "<injected-text>");
    // The spelling is recorded as typed, capital letter included, while the injected text itself
    // is lower case.
    EXPECT_EQ(injectedTextOrigins.at(3).optionSpelling, "--Flip");
    // A chunk read from a file has no origin entry.
    EXPECT_EQ(injectedTextOrigins.count(2), 0u);

    // Key 0 is read again below, so the test relies on this parse's origins replacing those of the
    // previous one; --dryrun shifts --yorv to argument index 1.
    p = parse({"--dryrun", "--yorv", "gbr", "kings", "0320"});
    ASSERT_TRUE(p.ok) << p.error;
    const InjectedTextOrigin& yorv = injectedTextOrigins.at(0);
    EXPECT_EQ(yorv.argumentIndex, 1);
    // All words the yorv option consumed are kept in order, the trailing search parameter
    // included.
    EXPECT_EQ(yorv.optionArguments, (Args{"gbr", "kings", "0320"}));
}

TEST(Injection, Errors) {
    struct Case {
        Args args;
        const char* message;
    };
    // The twenty-digit value fails --year with the same message as a non-number, while --assign
    // reports it as out of range; a value such as "5x" is instead accepted by --assign as a
    // string.
    const Case cases[] = {
        {{"--player"}, "missing argument for '--player' option"},
        {{"--Site", ""}, "empty argument for '--Site' option"},
        {{"--white", "a\"b"}, "argument for '--white' option should not contain quotes"},
        {{"--zol"}, "missing argument for '--zol' option"},
        {{"--year"}, "missing argument for '--year' option"},
        {{"--year", "x"}, "argument to '--year' option must be a non-negative integer"},
        {{"--year", "-1990"}, "argument to '--year' option must be a non-negative integer"},
        {{"--year", "99999999999999999999"}, "argument to '--year' option must be a non-negative integer"},
        {{"--year", "1990", "-1"}, "second argument to '--year' option must be a non-negative integer"},
        {{"--year", "1990", "99999999999999999999"},
         "second argument to '--year' option must be a non-negative integer"},
        {{"--year", "1999", "1990"}, "second argument to '--year' option cannot be smaller than first argument"},
        {{"--assign"}, "missing required variable name argument for '--assign' option"},
        {{"--assign", "x"}, "missing required variable value argument for '--assign' option"},
        {{"--assign", "", "5"}, "variable name argument to '--assign' must not be empty"},
        {{"--assign", "1x", "5"}, "invalid variable name '1x' for '--assign' option"},
        {{"--assign", "a-b", "5"}, "invalid variable name 'a-b' for '--assign' option"},
        {{"--assign", "x", "99999999999999999999"},
         "numeric variable value '99999999999999999999' for '--assign' option is out of range"},
        {{"--yorv"}, "missing argument for '--yorv' option"},
        {{"--yorv", "Award"}, "'Award' is not a valid yorv command"},
        {{"--yorv", "composer"}, "missing required search parameter for '--yorv' option with 'composer' command"},
        {{"--yorv", "award", "gbr", "kings"},
         "missing required search parameter for '--yorv' option with 'award' command"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // EXPECT rather than ASSERT lets every failing case in the table be reported in one run.
        EXPECT_FALSE(p.ok) << ::testing::PrintToString(c.args);
        EXPECT_EQ(p.error, c.message) << ::testing::PrintToString(c.args);
    }
}

// A repeated yorv word ends the list and is left to the loop, which takes it
// as the query file.
TEST(Injection, YorvLeavesRepeatedWord) {
    // The second "award" is not consumed by --yorv, so the argument loop treats it as the query
    // file and the open fails.
    const Parsed p = parse({"--yorv", "award", "award"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "failed to open ZOL file 'award': No such file or directory");
    // The file name is stored even though opening it failed.
    EXPECT_EQ(p.options.queryFile, "award");
}

}  // namespace
}  // namespace orvanta::zol
