// Query text that ends inside a comment or a string literal: an inline
// query, a query file without a final newline, text before a transform
// option's closing brace. Whatever the program appends after that text (the
// closing braces, the next option's filter) is still read.

#include <gtest/gtest.h>

#include <string>

#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::runProgram;
using testing::operator+;

const std::string banner = "Dravi version 1.0.6\n";

// The output before the closing line with its timing.
std::string withoutTiming(const std::string& out) { return out.substr(0, out.find("\nAnalyzed")); }

// The query text that --parse prints, before the tree.
std::string printedQuery(const std::string& out) { return out.substr(0, out.find("QueryContainer")); }

// Each query with a comment at the end of a text runs, and prints under
// --parse, as the same query without the comment.
TEST(QueryTextEnd, CommentsEndWithTheirText) {
    testing::TempDir dir;
    dir.write("note.zol", "check // note");
    dir.write("block.zol", "check /* note");
    dir.write("plain.zol", "check");
    struct Case {
        Args withComment;
        Args without;
    };
    const Case cases[] = {
        {{"--zol", "check // note"}, {"--zol", "check"}},
        {{"--zol", "check /* note"}, {"--zol", "check"}},
        {{"--zol", "check // a", "--zol", "not mate"}, {"--zol", "check", "--zol", "not mate"}},
        {{"--zol", "check // a", "--player", "Alpha"}, {"--zol", "check", "--player", "Alpha"}},
        {{"--flipcolor", "--zol", "wtm // a"}, {"--flipcolor", "--zol", "wtm"}},
        {{"--zol", "\"a//b\" == \"a//b\" // c"}, {"--zol", "\"a//b\" == \"a//b\""}},
        {{"--flipcolor", "note.zol"}, {"--flipcolor", "plain.zol"}},
        {{"--flip", "--rotate90", "block.zol"}, {"--flip", "--rotate90", "plain.zol"}},
    };
    const Args run{"-s", "-i", std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn", "-o", "stdout"};
    const Args parse{"--parse", "--noansicolors", "--noconsoleunicode"};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.withComment));
        const auto expected = runProgram(run + c.without, {"LC_ALL=C"}, dir.path().string());
        const auto result = runProgram(run + c.withComment, {"LC_ALL=C"}, dir.path().string());
        ASSERT_EQ(expected.status, 0) << expected.out;
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(withoutTiming(result.out), withoutTiming(expected.out));

        const auto expectedParse = runProgram(parse + c.without, {"LC_ALL=C"}, dir.path().string());
        const auto parsed = runProgram(parse + c.withComment, {"LC_ALL=C"}, dir.path().string());
        EXPECT_EQ(parsed.status, 0) << parsed.out;
        EXPECT_EQ(printedQuery(parsed.out), printedQuery(expectedParse.out));
    }
}

// An error after such a text, or in it, is reported in the chunk of the
// option that holds it, at its column there.
TEST(QueryTextEnd, DiagnosticsAfterTheText) {
    struct Case {
        Args args;
        std::string out;  // after the banner
    };
    const Case cases[] = {
        {{"--zol", "check // a", "--zol", "chekc"},
         "<injected-text>:1:2 error: Attempted use of undefined variable 'chekc'\n"
         "{check // a} {chekc}\n"
         "              ^     \n"
         "<cmdline-arg 4> note: Text injected for '--zol' option:\n--zol 'chekc'\n^\n"},
        {{"--zol", "check or // a"},
         "<injected-text>:1:15 error: Unexpected token: '}'\n"
         "{check or // a}\n"
         "              ^\n"
         "<cmdline-arg 2> note: Text injected for '--zol' option:\n--zol 'check or // a'\n^\n"},
        {{"--zol", "comment \"abc", "--zol", "comment \"x\""},
         "<injected-text>:1:10 error: Unexpected token: '\"abc'\n"
         "{comment \"abc} {comment \"x\"}\n"
         "         ^                  \n"
         "<cmdline-arg 2> note: Text injected for '--zol' option:\n--zol 'comment \"abc'\n^\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto result = runProgram(Args{"--parse", "--noansicolors"} + c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, banner + c.out);
    }
}

}  // namespace
}  // namespace orvanta::zol
