// The query text --parse prints is a query: written forms whose printed text
// once dropped a word, changed an arrow or glued two tokens print as they
// were written (or in one fixed spelling) and read back as the same tree,
// with and without elided parentheses.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

TEST(ReadBack, PrintedQueriesMeanWhatWasWritten) {
    struct Case {
        const char* written;
        const char* printed;
    };
    const Case cases[] = {
        // `all` makes the iterators Boolean.
        {"square all y in [a1,h8] check", "square all y in [a1,h8] check"},
        {"piece all y in [Aa] check", "piece all y in [Aa] check"},
        {"square y in [a1,h8] check", "square y in [a1,h8] check"},
        // A group takes the arrow of its line, at any depth.
        {"line <-- (check <-- mate)", "line <-- (check <-- mate)"},
        {"line <-- ((check <-- mate)+ <-- check)* <-- mate", "line <-- ((check <-- mate)+ <-- check)* <-- mate"},
        {"line --> (check --> mate)", "line --> (check --> mate)"},
        // `restrict` keeps the squares shifted off the board.
        {"shift restrict Ka1", "shift restrict Ka1"},
        {"shiftvertical restrict count Ka1", "shiftvertical restrict count Ka1"},
        // Without a literal `originalcomment` is the String of the comments.
        {"originalcomment", "originalcomment"},
        {"originalcomment \"\"", "originalcomment \"\""},
        {"hascomment \"!!\"", "originalcomment \"$3\""},
        {"str(originalcomment)", "str(originalcomment)"},
        // "~~" is the match operator.
        {"~ ~a1", "~ ~a1"},
        {"~ ~ ~a1", "~ ~ ~a1"},
        {"~(~a1)", "~(~a1)"},
        // `find` reads `quiet` before the arrow.
        {"find quiet <-- all check", "find quiet <-- all check"},
        {"find quiet 2 check", "find quiet 2 check"},
        // A sort without documentation whose body starts with a string
        // literal gets an empty one, which reads back as none.
        {"sort \"\" \"a\"", "sort \"\" \"a\""},
        {"sort min \"\" \"a\" + \"b\"", "sort min \"\" \"a\" + \"b\""},
        {"sort \"\" 3", "sort 3"},
        {"sort \"d\" \"a\"", "sort \"d\" \"a\""},
        // A sort whose body starts with a min or max filter writes its
        // direction, which would otherwise be read from the body.
        {"sort max min(ply movenumber)", "sort max min(ply movenumber)"},
        {"sort max max(ply movenumber)", "sort max max(ply movenumber)"},
        {"sort quiet max max(ply movenumber)", "sort quiet max max(ply movenumber)"},
        {"sort max max(ply movenumber) + 1", "sort max max(ply movenumber) + 1"},
        {"sort min max(ply movenumber)", "sort min max(ply movenumber)"},
        {"sort min min(ply movenumber)", "sort min min(ply movenumber)"},
        {"sort max \"d\" min(ply movenumber)", "sort \"d\" min(ply movenumber)"},
        {"sort max ply", "sort ply"},
        {"maximum = 1 sort max maximum", "maximum = 1\nsort maximum"},
        // `int` prints its parentheses once, and a parenthesis written right
        // after it is its own: "int(x)" reads back as what "int x" does.
        {"int \"5\"", "int(\"5\")"},
        {"int(\"5\")", "int(\"5\")"},
        {"int((\"5\"))", "int((\"5\"))"},
        {"int (\"1\") + 2", "int(\"1\") + 2"},
        // The grouping found after a back-off is printed in parentheses.
        {"str halfmoveclock ~~ \"a\"", "str(halfmoveclock) ~~ \"a\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const Printout first = parsePrintout(c.written);
        ASSERT_FALSE(first.error) << first.diagnostics;
        EXPECT_EQ(first.queryText, std::string(c.printed) + "\n");
        EXPECT_EQ(readBackFault(c.written, first), "");
    }
}

// The query fuzz target parses with a smaller budget than the program's:
// every parse of a printout and of its read-back keeps to the budget given.
TEST(ReadBack, ParsesWithTheBudgetGiven) {
    const char* const query = "shift Ka1";  // one sub-parse for each of 224 shifts
    PrintoutOptions small;
    small.expansionLimit = 100;
    EXPECT_FALSE(parsePrintout(query).error);
    EXPECT_NE(parsedTree(query, true, {}), "");
    const Printout printout = parsePrintout(query, small);
    EXPECT_TRUE(printout.error);
    EXPECT_EQ(printout.diagnostics, "p.zol:1:1 error: Query expansion too large\nshift Ka1\n^        \n");
    for (const bool elided : {true, false}) EXPECT_EQ(parsedTree(query, elided, small), "");
    small = {};
    small.scanLimit = 100;
    EXPECT_TRUE(parsePrintout(query, small).error);
    EXPECT_EQ(parsedTree(query, true, small), "");
}

}  // namespace
}  // namespace orvanta::zol::testing
