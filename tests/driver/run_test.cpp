// The stages of a run that the executable cannot show on their own: the
// diagnostics by warning level with their injected-text notes, and the
// --parse exit when its second parse fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/unparse.h"
#include "driver/query_setup.h"
#include "driver/run.h"
#include "filters/filters.h"
#include "tests/driver/files.h"
#include "tests/driver/parse_arguments.h"

namespace orvanta::zol {
namespace {

void registerHandlersOnce() {
    static const bool registered = (registerFilterHandlers(), true);
    (void)registered;
}

Diagnostic diagnostic(Severity severity, const char* message, std::uint64_t position) {
    Diagnostic d;
    d.severity = severity;
    d.message = ZolString::fromUtf8(message);
    d.position = position;
    return d;
}

TEST(Run, DiagnosticsByWarningLevel) {
    Parser parser;
    parser.source.addChunk("p.zol", "abc def\n");
    const std::vector<Diagnostic> all = {
        diagnostic(Severity::Warning, "a warning", 0), diagnostic(Severity::Note, "its note", 1),
        diagnostic(Severity::Note, "its second note", 2), diagnostic(Severity::Error, "an error", 4),
        diagnostic(Severity::Note, "the error's note", 5), diagnostic(Severity::Info, "an info", 6),
        diagnostic(Severity::Note, "the info's note", 6),
    };
    parser.diagnostics = all;
    struct Case {
        std::uint32_t level;
        std::vector<std::size_t> shown;
    };
    const Case cases[] = {
        {1, {3, 4}},
        {2, {0, 1, 2, 3, 4}},
        {3, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (const std::size_t i : c.shown) expected += renderDiagnostic(parser, all[i]) + "\n";
        EXPECT_EQ(printedDiagnostics(parser, c.level), expected) << "level " << c.level;
    }
}

// A diagnostic inside injected text is followed by the note naming the option;
// one in the query file is not.
TEST(Run, InjectedTextNote) {
    Parser parser;
    parser.source.addChunk("<injected-text>", "{()}");
    parser.source.addPadding("\n");
    parser.source.addChunk("q.zol", "x");
    injectedTextOrigins.clear();
    injectedTextOrigins[0] = InjectedTextOrigin{3, "--Zol", {"()", "b c"}};
    const Diagnostic inside = diagnostic(Severity::Error, "inside", 1);
    const Diagnostic outside = diagnostic(Severity::Error, "outside", 5);
    parser.diagnostics = {inside, outside};
    EXPECT_EQ(printedDiagnostics(parser, 2),
              renderDiagnostic(parser, inside) +
                  "\n<cmdline-arg 3> note: Text injected for '--Zol' option:\n--Zol '()' 'b c'\n^\n" +
                  renderDiagnostic(parser, outside) + "\n");
    injectedTextOrigins.clear();
}

// The exit prints the first parse's text and the second parse's tree; when
// the second parse fails, only its diagnostics, never a tree.
TEST(Run, ParseExit) {
    registerHandlersOnce();
    ZOLDriverOptions options = defaultDriverOptions();
    options.ansiColors = false;
    options.consoleUnicode = false;
    options.querySource.addChunk("p.zol", "{1}");
    Parser parser;
    parser.elideParentheses = parser.elideBraces = parser.elideAuxNodes = false;
    const ParsedQuery first = parser.parse(options.querySource);
    ASSERT_FALSE(parser.errorSeen);
    std::string out;
    EXPECT_TRUE(parseExit(parser, first, options, out));
    EXPECT_EQ(out,
              "{ 1 }\n"
              "QueryContainer {Numeric} <Invalid location>\n"
              "`-CompoundExpr {Numeric} <p.zol:1:1-3>\n"
              "  `-Integer '1' {Numeric} <p.zol:1:2>\n\n");

    ZOLDriverOptions failing = options;
    failing.querySource = QuerySource();
    failing.querySource.addChunk("p.zol", "()");
    out.clear();
    EXPECT_FALSE(parseExit(parser, first, failing, out));
    ASSERT_TRUE(parser.errorSeen);
    EXPECT_EQ(out, printedDiagnostics(parser, 2));
    EXPECT_NE(out.find("error: "), std::string::npos);
    EXPECT_EQ(out.find("QueryContainer"), std::string::npos);
    EXPECT_EQ(out.find("{ 1 }"), std::string::npos);
}

// The query of --flip is parsed once per transform; the one copy kept holds
// the one zolbegin body listed.
TEST(Run, FlipOverZolbegin) {
    registerHandlersOnce();
    testing::TempDir dir;
    const std::string file = dir.write("q.zol", "zolbegin { true }");
    testing::Parsed p = testing::parseArguments({"--flip", file});
    ASSERT_TRUE(p.ok) << p.error;
    Parser parser;
    const ParsedQuery query = parser.parse(p.options.querySource);
    ASSERT_FALSE(parser.errorSeen);
    ASSERT_EQ(query.beginBodies.size(), 1u);
    UnparseContext context;
    query.beginBodies[0]->unparse(context);
    EXPECT_EQ(context.output, "{ true }");
}

}  // namespace
}  // namespace orvanta::zol
