// The dravi executable: texts, command-line errors, diagnostics, the
// inspection exits and the lookup of the query file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <unicode/uvernum.h>
#include <vector>

#include "tests/driver/run_program.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::runProgram;
using Args = std::vector<std::string>;

// Every expected output below starts with this banner, so a change to the version text changes
// every case at once.
const std::string banner = "Dravi version 1.0.6\n";

// Splits text at newlines without keeping them, and a final newline adds no empty entry: "a\n\n"
// gives {"a", ""}, which is why the usage text's closing blank line shows up as all[111].
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Reads the LICENSE at the root of the source tree named by DRAVI_SOURCE_DIR; --license must print
// this file byte for byte.
std::string licenseFile() { return testing::readFile(std::string(DRAVI_SOURCE_DIR) + "/LICENSE"); }

TEST(Command, Help) {
    const auto result = runProgram({"--help"});
    EXPECT_EQ(result.status, 0);
    const auto all = lines(result.out);
    // The usage text is exactly 112 lines, banner and blank lines included; VersionAndLicense
    // counts on the 111 lines after the banner, so adding an option line changes both tests.
    ASSERT_EQ(all.size(), 112u);
    EXPECT_EQ(all[0] + "\n", banner);
    EXPECT_EQ(all[1], "");
    EXPECT_EQ(all[2], "Usage: dravi [options] [file.zol]");
    EXPECT_EQ(all[3], "");
    EXPECT_EQ(all[4], std::string(24, ' ') + "----- General Options -----");
    EXPECT_EQ(all[5].substr(0, 13), "--append / -a");
    // Option descriptions start in column 24: after the 13 characters of "--append / -a", the
    // first non-space is at index 24, the same indent as the section heading above.
    EXPECT_EQ(all[5].find_first_not_of(' ', 13), 24u);
    EXPECT_EQ(all[111], "");
    EXPECT_EQ(result.err, "");
}

TEST(Command, VersionAndLicense) {
    // __DATE__ is the date this test file was compiled, so the expectation holds only when the
    // program's build line carries that same date and ICU version.
    const std::string buildLine = std::string("Built on ") + __DATE__ + " with ICU4C version " + U_ICU_VERSION + "\n";
    auto result = runProgram({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + buildLine);

    // -v gives the version too; the licence then follows after one blank line.
    result = runProgram({"--license", "-v"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + buildLine + "\n" + licenseFile());

    // Version, then usage, then the licence; nothing runs.
    result = runProgram({"--license", "--help", "--version", "--zol", "("});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.substr(0, banner.size() + buildLine.size()), banner + buildLine);
    EXPECT_EQ(result.out.substr(result.out.size() - licenseFile().size() - 2), "\n\n" + licenseFile());
    // 2 lines of banner and build line, 111 lines of usage after its own banner, 1 blank
    // separator, then the licence: no part is printed twice.
    EXPECT_EQ(lines(result.out).size(), 2 + 111 + 1 + lines(licenseFile()).size());
}

TEST(Command, CommandLineErrors) {
    // The fixtures give distinct open failures: an empty query file, a directory named like a
    // query file, and a plain directory.
    testing::TempDir dir;
    dir.write("empty.zol", "");
    dir.write("q.zol", "{1}");
    std::filesystem::create_directories(dir.path() / "d.zol");
    std::filesystem::create_directories(dir.path() / "folder");
    struct Case {
        Args args;
        const char* message;
    };
    // The limits show here: 4294967296 (2^32) is rejected where smaller values pass,
    // "--LineIncrement" is reported lowercased with one dash, and an argument after the query file
    // is an error.
    const Case cases[] = {
        {{"--limit"}, "missing argument for '--limit' option"},
        {{"--LineIncrement"}, "missing argument for '-lineincrement' option"},
        {{"--limit", "12x"}, "argument to '--limit' option must be a non-negative integer"},
        {{"--limit", "4294967296"}, "argument to '--limit' option must be a non-negative integer"},
        {{"-g", "0"}, "argument to '-g' option must be an integer greater than 0 (game numbers start at 1)"},
        {{"-g", "7", "5"}, "second argument to '-g' option cannot be smaller than first argument"},
        {{"-g", "1", "4294967296"}, "second argument to '-g' option must be an integer greater than 0"},
        {{"--pgnlinewidth", "99999999999"}, "argument to '--pgnlinewidth' option must be a non-negative integer"},
        {{"--pipetimeout", "500", "600"},
         "second argument to '--pipetimeout' option cannot specify a larger timeout than the first argument"},
        {{"-W", "4"}, "argument to '-W' option must be an integer between 1 and 3"},
        {{"-o", "a.pgn", "-o", "b.pgn"}, "multiple -a/-o options encountered"},
        {{"--variantalias", "chess960"}, "missing variant alias argument for '--variantalias' option"},
        {{"--Bogus"}, "unknown option '--Bogus'"},
        {{"--site", ""}, "empty argument for '--site' option"},
        {{"--assign", "x", "99999999999999999999"},
         "numeric variable value '99999999999999999999' for '--assign' option is out of range"},
        {{"--year", "1999", "1990"}, "second argument to '--year' option cannot be smaller than first argument"},
        {{"--yorv", "composer"}, "missing required search parameter for '--yorv' option with 'composer' command"},
        {{"nosuch.zol"}, "failed to open ZOL file 'nosuch.zol': No such file or directory"},
        {{"empty.zol"}, "ZOL file 'empty.zol' was empty"},
        {{"d.zol"}, "failed to open ZOL file 'd.zol': Is a directory"},
        {{"folder"}, "failed to open ZOL file 'folder': Is a directory"},
        {{"q.zol", "--parse"}, "zol filename must be the last argument"},
        {{"-"}, "unknown option '-'"},
        {{"--"}, "unknown option '--'"},
        {{"-\xc3"}, "unknown option '-\xc3'"},
        {{""}, "failed to open ZOL file '': No such file or directory"},
    };
    for (const Case& c : cases) {
        // LC_ALL=C fixes the wording of the system error texts, and running in the temporary
        // directory makes the relative names resolve there.
        const auto result = runProgram(c.args, {"LC_ALL=C"}, dir.path().string());
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(result.status, 1);
        // Command-line errors go to standard output after the banner, one line each, with exit
        // status 1.
        EXPECT_EQ(result.out, banner + "Error while processing commandline arguments: " + c.message + "\n");
    }
}

// An error inside injected text is followed by the note that names the
// option; --parse prints nothing more.
TEST(Command, DiagnosticsOfInjectedText) {
    // The injected text is shown wrapped in braces as "{()}", so column 2 is the "(" and "^~"
    // marks the two characters "()".
    const std::string diagnostic =
        "<injected-text>:1:2 error: A parenthesized expression must enclose exactly one filter\n"
        "{()}\n"
        " ^~ \n";
    auto result = runProgram({"--noansicolors", "--zol", "()"});
    EXPECT_EQ(result.status, 1);
    // The index in "<cmdline-arg N>" is the 0-based position of --zol among the arguments. Here it
    // is 1, and 2 in the --parse run, whose output is otherwise the same: no tree is printed.
    EXPECT_EQ(result.out, banner + diagnostic + "<cmdline-arg 1> note: Text injected for '--zol' option:\n--zol '()'\n^\n");
    result = runProgram({"--parse", "--noansicolors", "--zol", "()"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + diagnostic + "<cmdline-arg 2> note: Text injected for '--zol' option:\n--zol '()'\n^\n");
}

TEST(Command, ParseWithoutQuery) {
    // With neither a query file nor --zol, the query is the default "true". --parse prints the
    // query text, then the tree, whose root has no location.
    const auto result = runProgram({"--parse", "--noansicolors", "--noconsoleunicode"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner +
                              "true\n"
                              "QueryContainer {Boolean} <Invalid location>\n"
                              "`-True {Boolean} <<default query>:1:1-4>\n\n");
}

TEST(Command, DumpNfaDiagramsStopsAfterTheParse) {
    // Both runs print only the banner: the option ends the run after parsing, even before --parse
    // would print its tree.
    for (const Args& args : {Args{"--dump-nfa-diagrams", "--zol", "1"}, Args{"--dump-nfa-diagrams", "--parse", "--zol", "1"}}) {
        const auto result = runProgram(args);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, banner) << ::testing::PrintToString(args);
    }
}

// The query file is looked up along VX_PATH, with ".zol" appended, and its
// chunk is named as the file was typed.
TEST(Command, QueryFileLookup) {
    testing::TempDir dir;
    dir.write("a/other.zol", "{2}");
    dir.write("b/q.zol", "{1}");
    dir.write("work/here.zol", "{3}");
    dir.write("b/here.zol", "{4}");
    const std::string work = dir / "work";
    // VX_PATH lists directories separated by ";", and they are searched in that order.
    const std::vector<std::string> environment{"LC_ALL=C", "VX_PATH=" + (dir / "a") + ";" + (dir / "b")};
    const Args flags{"--parse", "--noansicolors", "--noconsoleunicode"};
    const auto run = [&](const std::string& query) {
        Args args = flags;
        args.push_back(query);
        return runProgram(args, environment, work);
    };
    // "q" is not found in work/ or a/, so ".zol" is appended and b/q.zol is used. Its locations
    // still read "q", the name as typed.
    auto result = run("q");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner +
                              "{ 1 }\n"
                              "QueryContainer {Numeric} <Invalid location>\n"
                              "`-CompoundExpr {Numeric} <q:1:1-3>\n"
                              "  `-Integer '1' {Numeric} <q:1:2>\n\n");
    // An absolute path is used as given, and its locations carry the full path.
    result = run(dir / "b/q.zol");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("<" + (dir / "b/q.zol") + ":1:2>"), std::string::npos) << result.out;
    // here.zol exists in both work/ and b/. The "{ 3 }" output shows that the working directory is
    // searched before VX_PATH.
    result = run("here.zol");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("{ 3 }"), std::string::npos) << result.out;
    // A directory of the query's name in the working directory hides nothing.
    std::filesystem::create_directories(dir.path() / "work/other.zol");
    // The directory work/other.zol is skipped, and the search goes on to a/other.zol, whose query
    // is {2}.
    result = run("other.zol");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("{ 2 }"), std::string::npos) << result.out;
}

// A query file may start with a UTF-8 byte-order mark: the query, and the
// count of its lines and columns, begins after it. Anywhere else the mark is
// text of the query.
TEST(Command, QueryFileByteOrderMark) {
    const std::string mark = "\xEF\xBB\xBF";
    testing::TempDir dir;
    const Args flags{"--parse", "--noansicolors", "--noconsoleunicode", "q.zol"};
    for (const std::string query : {")", "check", "wtm\n  )", "{1}\n"}) {
        dir.write("plain/q.zol", query);
        dir.write("marked/q.zol", mark + query);
        const auto plain = runProgram(flags, {"LC_ALL=C"}, dir / "plain");
        const auto marked = runProgram(flags, {"LC_ALL=C"}, dir / "marked");
        EXPECT_EQ(marked.status, plain.status) << query;
        EXPECT_EQ(marked.out, plain.out) << query;
    }
    dir.write("marked/q.zol", mark + ")");
    auto result = runProgram(flags, {"LC_ALL=C"}, dir / "marked");
    EXPECT_EQ(result.status, 1);
    // The error is at 1:1, so columns are counted from the first byte after the mark.
    EXPECT_EQ(result.out, banner + "q.zol:1:1 error: Unexpected token: ')'\n)\n^\n");

    dir.write("marked/q.zol", mark + "wtm");
    const std::string games = std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn";
    // A full run of the marked file over mini.pgn must match the same query given by --zol. Only
    // the output before the first "\nAnalyzed" is compared.
    result = runProgram({"-s", "-i", games, "-o", "stdout", "q.zol"}, {"LC_ALL=C"}, dir / "marked");
    const auto expected = runProgram({"-s", "-i", games, "-o", "stdout", "--zol", "wtm"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out.substr(0, result.out.find("\nAnalyzed")),
              expected.out.substr(0, expected.out.find("\nAnalyzed")));

    // After a space, the mark is query text: the error lands at column 2, where the mark starts.
    dir.write("marked/q.zol", " " + mark + "check");
    result = runProgram(flags, {"LC_ALL=C"}, dir / "marked");
    EXPECT_EQ(result.status, 1);
    // 34 is the length of "q.zol:1:2 error: Unexpected token:"; the token text after it is not
    // compared.
    EXPECT_EQ(result.out.substr(0, banner.size() + 34), banner + "q.zol:1:2 error: Unexpected token:") << result.out;
}

// A NUL byte in the query is printed like every other byte: in the --parse
// text and tree, and in a diagnostic's header, source line and caret line.
TEST(Command, NulBytesInQueryTexts) {
    using namespace std::string_literals;
    testing::TempDir dir;
    // The s suffix keeps the embedded NUL; a plain literal would be cut at it.
    dir.write("nul.zol", "\"a\0b\" + \"c\"\ncheck"s);
    auto result = runProgram({"--parse", "--noansicolors", "--noconsoleunicode", "nul.zol"}, {"LC_ALL=C"},
                             dir.path().string());
    EXPECT_EQ(result.status, 0);
    // The NUL counts as one column: "a\0b" spans columns 1-5 and "c" spans 9-11.
    EXPECT_EQ(result.out, banner +
                              "\"a\0b\" + \"c\"\n"
                              "check\n"
                              "QueryContainer {Boolean} <Invalid location>\n"
                              "|-AddOperator {String} <nul.zol:1:1-11>\n"
                              "| |-String \"a\0b\" {String} <nul.zol:1:1-5>\n"
                              "| `-String \"c\" {String} <nul.zol:1:9-11>\n"
                              "`-Check {Boolean} <nul.zol:2:1-5>\n\n"s);

    dir.write("nul2.zol", "check \0 mate"s);
    result = runProgram({"--parse", "--noansicolors", "nul2.zol"}, {"LC_ALL=C"}, dir.path().string());
    EXPECT_EQ(result.status, 1);
    // "check \0 mate" is 12 bytes, so the caret line is 6 spaces, "^" and 5 spaces, padded to the
    // width of the source line.
    EXPECT_EQ(result.out, banner +
                              "nul2.zol:1:7 error: Unexpected token: '\0'\n"
                              "check \0 mate\n"
                              "      ^     \n"s);
}

// Input text quoted by a message shows at most its first 200 bytes, cut at
// a character boundary and followed by "...": PGN words, file names, option
// arguments and the text an option injected.
TEST(Command, EchoedTextIsCut) {
    testing::TempDir dir;
    // A one-mebibyte word as the first move, far past the 200-byte cut.
    const std::string word(1 << 20, 'x');
    dir.write("huge.pgn", "[Event \"a\"]\n\n1. " + word + " *\n");
    // A 301-byte relative path under a directory that does not exist, so every open of it fails.
    const std::string path = std::string(150, 'a') + "/" + std::string(150, 'b');  // no such file
    const std::string arg(100000, 'y');
    const std::string cut = std::string(200, 'y') + "...";
    // A two-byte UTF-8 character: placed after "-" and 198 bytes, it would span bytes 200 and 201.
    // It is dropped whole, leaving 199 bytes before "...".
    const std::string e = "\xC3\xA9";
    struct Case {
        Args args;
        std::string line;  // a whole line of the output
        int status;
    };
    const Case cases[] = {
        {{"-s", "-i", "huge.pgn", "-o", "/dev/null", "--zol", "true"},
         "  line 3: col 4: failed to parse move '" + std::string(200, 'x') + "...': malformed move", 0},
        {{"-i", path, "--zol", "true"},
         "Failed to open file '" + path.substr(0, 200) + "...': No such file or directory", 1},
        {{"-i", "huge.pgn", "-o", path, "--zol", "true"},
         "Failed to open output file '" + path.substr(0, 200) + "...': No such file or directory", 1},
        {{path}, "Error while processing commandline arguments: failed to open ZOL file '" + path.substr(0, 200) +
                     "...': No such file or directory", 1},
        {{"--" + arg},
         "Error while processing commandline arguments: unknown option '--" + std::string(198, 'y') + "...'", 1},
        {{"-" + std::string(198, 'y') + e}, "Error while processing commandline arguments: unknown option '-" +
                                             std::string(198, 'y') + "...'", 1},
        {{"--variantalias", arg, "x"},
         "Error while processing commandline arguments: unknown variant name '" + cut + "'", 1},
        {{"--zol", ")" + arg}, "--zol ')" + std::string(199, 'y') + "...'", 1},
    };
    for (const Case& c : cases) {
        const auto result = runProgram(c.args, {"LC_ALL=C"}, dir.path().string());
        // Only the first 2000 bytes of output are attached to a failure, so a failing case does
        // not dump megabytes.
        SCOPED_TRACE(result.out.substr(0, 2000));
        EXPECT_EQ(result.status, c.status);
        const std::vector<std::string> all = lines(result.out);
        // The expected line must appear as a whole line of the output. A failure message shows
        // only its first 80 characters.
        EXPECT_NE(std::find(all.begin(), all.end(), c.line), all.end()) << c.line.substr(0, 80);
        // The whole output stays under 4000 bytes, so no message echoes the full mebibyte word or
        // the 100000-byte argument.
        EXPECT_LT(result.out.size(), 4000u);
    }
}

}  // namespace
}  // namespace orvanta::zol
