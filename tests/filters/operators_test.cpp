// Operators and comparisons beyond what the golden printouts show: the quiet
// right operand of + and * ends with the operand, and long operator chains
// meet the nesting limit instead of the end of the stack.

#include <gtest/gtest.h>

#include <string>

#include "ast/operators.h"
#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

// The first line of the printed diagnostics: location, severity and message.
std::string firstDiagnostic(const std::string& text) {
    const std::string printed = parsePrintout(text).diagnostics;
    return printed.substr(0, printed.find('\n'));
}

// Whatever way + and * end, the token messages of the rest of the query are
// reported again: a quiet flag left behind would let a broken query through.
TEST(Operators, QuietRightOperandEndsWithTheOperator) {
    struct Case {
        const char* text;
        const char* diagnostic;  // empty: none
    };
    const Case cases[] = {
        {"1 + )", "p.zol:1:3 error: Unexpected token: '+'"},
        {"1 *", "p.zol:1:3 error: Unexpected token: '*'"},
        {"{1 + }", "p.zol:1:4 error: Unexpected token: '+'"},
        {"1 + \"a\" )", "p.zol:1:3 error: the operands to operator '+' must both be a numeric or string filter"},
        {"1 * (2 3) 4", "p.zol:1:8 error: A parenthesized expression must enclose exactly one filter, use "
                        "braces to enclose multiple filters"},
        {"1 * \"a\"", "p.zol:1:3 error: Right operand to operator '*' must be a numeric filter"},
        {"1 + 2 )", "p.zol:1:7 error: Unexpected token: ')'"},
        {"1 * 2 )", "p.zol:1:7 error: Unexpected token: ')'"},
        // `-` parses its right operand aloud and reports the missing one itself.
        {"1 - )", "p.zol:1:5 error: Unexpected token: ')'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parser parser;
        parser.parse(querySource(c.text));
        EXPECT_FALSE(parser.quietOperands);
        EXPECT_EQ(firstDiagnostic(c.text), c.diagnostic);
    }
}

// `first` followed by `count` - 1 times `operator` and `term`.
std::string chain(const std::string& first, const std::string& op, const std::string& term, int count) {
    std::string text = first;
    for (int i = 1; i < count; ++i) text += op + term;
    return text;
}

// A left-associative chain nests one node per operator. Up to the nesting
// limit it parses and prints; beyond it the parse stops at the operator
// where the limit is passed.
TEST(Operators, LongChainsMeetTheNestingLimit) {
    struct Case {
        const char* op;
        const char* term;
        NodeKind kind;
    };
    const Case cases[] = {
        {" + ", "1", NodeKind::Add},
        {" - ", "1", NodeKind::Subtract},
        {" and ", "check", NodeKind::And},
        {" | ", "K", NodeKind::BitOr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const std::string fine = chain(c.term, c.op, c.term, 500);
        const Printout printout = parsePrintout(fine);
        EXPECT_FALSE(printout.error) << printout.diagnostics;
        EXPECT_EQ(printout.queryText, fine + "\n");
        const std::string line = std::string(nodeDisplayName(c.kind));
        std::size_t lines = 0;
        for (std::size_t at = printout.tree.find(line); at != std::string::npos; at = printout.tree.find(line, at + 1))
            ++lines;
        EXPECT_EQ(lines, 499u);

        const std::string tooLong = chain(c.term, c.op, c.term, 5000);
        // The 1000th operator would put the tree 1001 levels deep.
        const std::size_t operatorAt = std::string(c.term).size() * 1000 + std::string(c.op).size() * 999 + 1;
        EXPECT_EQ(firstDiagnostic(tooLong),
                  "p.zol:1:" + std::to_string(operatorAt + 1) + " error: Query nesting too deep");
    }
}

// A chain to the right (comparisons, `:`) nests through the expression calls
// and meets the same limit.
TEST(Operators, RightChainsMeetTheNestingLimit) {
    const std::string tooLong = chain("1", " < ", "1", 5000);
    const Printout printout = parsePrintout(tooLong);
    EXPECT_TRUE(printout.error);
    EXPECT_NE(printout.diagnostics.find("error: Query nesting too deep"), std::string::npos);
    EXPECT_FALSE(parsePrintout(chain("1", " < ", "1", 500)).error);
}

}  // namespace
}  // namespace orvanta::zol::testing
