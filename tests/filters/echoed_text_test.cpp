// Diagnostics that quote a token or a name of the query show at most its
// first 200 bytes; the source line below them keeps its window.

#include <gtest/gtest.h>

#include <string>

#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

TEST(EchoedText, DiagnosticsQuoteAtMost200Bytes) {
    const std::string big(1 << 20, 'v');  // a megabyte name
    const std::string shown = std::string(200, 'v') + "...";
    const std::string e = "\xC3\xA9";
    struct Case {
        std::string query;
        std::string message;  // the first diagnostic's text
    };
    const Case cases[] = {
        {"\"" + big, "Unexpected token: '\"" + std::string(199, 'v') + "...'"},
        // The two bytes of é are bytes 200 and 201 of the token: both go.
        {"\"" + std::string(198, 'v') + e + "z", "Unexpected token: '\"" + std::string(198, 'v') + "...'"},
        {big, "Attempted use of undefined variable '" + shown + "'"},
        {"unbind " + big, "No accessible variable named '" + shown + "' to unbind"},
        {big + " = 2 persistent " + big + " = 1",
         "'persistent' must be applied to first reference of variable '" + shown + "'"},
        {big + " = 1 function " + big + "() {}",
         "Cannot reuse existing variable name '" + shown + "' to define a function"},
        {"function f(" + big + " " + big + ") {}", "Duplicated parameter name '" + shown + "'"},
        // Followed by the note "While instantiating function '<name>'".
        {"function " + big + "() { " + big + "() } " + big + "()",
         "Recursive call to inline function '" + shown + "'"},
        {"function " + big + "(x) { x } " + big + "(1 2)",
         "Too many arguments for call to function '" + shown +
             "': expected 1 arguments, received 2"},
        {big + " = 5 dictionary " + big,
         "'" + shown + "' used in dictionary declaration is already defined as a Numeric variable"},
        {"dictionary int --> str " + big + " " + big + "[3] = 5",
         "Value type for dictionary '" + shown + "' is String not Numeric"},
        {"dictionary int --> str " + big + " " + big + "[\"a\"]",
         "Key type for dictionary '" + shown + "' is Numeric not String"},
        {"yorv " + big, "'" + shown + "' is not a valid yorv command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 60));
        const ParseRun run = parseQuery(c.query);
        EXPECT_TRUE(run.parser->errorSeen);
        const std::string printed = printedDiagnostics(*run.parser, 2);
        const std::string header = printed.substr(0, printed.find('\n'));
        EXPECT_EQ(header.substr(header.find(" error: ") + 8), c.message);
        // Each diagnostic (notes that name a function included) is its header,
        // its windowed source line and its caret line.
        EXPECT_LT(printed.size(), 2000u);
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
