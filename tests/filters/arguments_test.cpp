// Constant ranges, and Piece variables where a piece is wanted (pieceid,
// function arguments), driven through test handlers under a kind that has no
// handler of its own.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ast/ast.h"
#include "frontend/handler_registry.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

// Tests Parser::parseConstantRange and how Piece variables are typed, by having a registered
// prefix handler run a test-supplied callback partway through a real parse, so the callback sees
// the parser just as a filter handler would. Each test stores its callback in atTestHandler and
// writes `nonatomic` (testKind) into the query to reach it. After parseQuery returns, the test
// checks what the callback recorded. The fixture registers the handler before each test and
// unregisters it afterwards.
constexpr TokenKind testKind = TokenKind::KwNonatomic;

// What the test handler runs when it is reached; it returns `true` after it.
std::function<void(Parser&)> atTestHandler;

class TestHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    // The callback runs first, so anything it consumes or declares is in place before the node is
    // built. The TrueNode is the `True {Boolean}` line in the dump below, placed at the
    // `nonatomic` token.
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        atTestHandler(*parser);
        auto node = makeNodeAt<TrueNode>(token);
        return node;
    }
};

class WithTestHandler : public ::testing::Test {
protected:
    void SetUp() override { registerPrefix<TestHandler>(testKind); }
    void TearDown() override { registerPrefixHandler(testKind, nullptr); }
};

using ConstantRange = WithTestHandler;

TEST_F(ConstantRange, ReadsOneOrTwoBoundsOrNothing) {
    struct Case {
        const char* text;  // after the test keyword
        bool allowVariables;
        const char* range;  // its text, or "none"
        const char* next;   // the next token afterwards
    };
    // Rows such as "3 + 4", "3 -4" and "v -v" expect no range, with the first token still next. So
    // a failed read must give back every token it looked at. A variable is taken as a bound only
    // when allowVariables is set, and the string variable s never is.
    const Case cases[] = {
        {"3", true, "3", "<EOF>"},
        {"3 5", true, "3 5", "<EOF>"},
        {"3 5 7", true, "3 5", "7"},
        {"-3 v", true, "-3 v", "<EOF>"},
        {"-3 v", false, "-3", "v"},
        {"`3 `v", true, "`3 `v", "<EOF>"},
        {"v `v", true, "v `v", "<EOF>"},
        {"v -v", true, "none", "v"},
        {"3 + 4", true, "none", "3"},
        {"3 -4", true, "none", "3"},
        {"- -3", true, "none", "-"},
        {"fun(1)", true, "none", "fun"},
        {"s", true, "none", "s"},
        {"3 s", true, "3", "s"},
        {"check", true, "none", "check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.allowVariables ? " (variables)" : ""));
        std::string range = "?";
        std::string next = "?";
        std::size_t recorded = 0;
        atTestHandler = [&](Parser& parser) {
            // Counting diagnostics around the call checks that even the rows that read nothing
            // report nothing.
            const std::size_t before = parser.diagnostics.size();
            const std::unique_ptr<RangeNode> node = parser.parseConstantRange(c.allowVariables);
            recorded = parser.diagnostics.size() - before;
            range = node ? [&] {
                UnparseContext context;
                node->unparse(context);
                return context.output;
            }()
                         : "none";
            // After noting the next token, the callback drains the rest up to Eof. This keeps the
            // outer parse from seeing leftovers like "7" or "fun", so errorSeen reflects only the
            // prefix and the range read.
            next = parser.peek().text;
            while (parser.peek().kind != TokenKind::Eof) parser.next();
        };
        // The prefix declares numeric v, string s and function fun so that the rows can name them.
        const std::string query = "v = 1 s = \"a\" function fun(x) { x } nonatomic " + std::string(c.text);
        const ParseRun run = parseQuery(query);
        EXPECT_FALSE(run.parser->errorSeen) << run.firstLine();
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(recorded, 0u);
        EXPECT_EQ(run.query.variables.size(), 2u) << "the call in lookahead left no variable";
    }
}

TEST_F(ConstantRange, Positions) {
    std::unique_ptr<RangeNode> range;
    atTestHandler = [&](Parser& parser) { range = parser.parseConstantRange(true); };
    const ParseRun run = parseQuery("v = 1 nonatomic -3 v");
    ASSERT_NE(range, nullptr);
    // In this query `-` is at offset 16 and `v` at 19. So the range begins at the minus sign, and
    // its end is where the second bound starts.
    EXPECT_EQ(range->location, std::optional<std::uint64_t>(16));
    EXPECT_EQ(range->begin, std::optional<std::uint64_t>(16));
    EXPECT_EQ(range->end, std::optional<std::uint64_t>(19));
    EXPECT_EQ(range->valueType, ValueType::Numeric);
}

// The test handler declares `pv` a Piece variable, as `piece` will.
using PieceVariables = WithTestHandler;

std::string dumpOf(const ParseRun& run) {
    AstPrinter printer;
    run.query.root->dump(printer, true);
    return printer.output;
}

TEST_F(PieceVariables, ArePassedAsPiecesWhereAPieceIsWanted) {
    atTestHandler = [](Parser& parser) {
        // pv is declared as soon as the leading `nonatomic` is parsed, so every later use in the
        // query resolves to slot 0 with type Piece.
        parser.symbols.declare("pv", ValueType::Piece, false, false, false, MergeStrategy::None);
    };
    const ParseRun run =
        parseQuery("nonatomic function fun(x) { x } pieceid pv pieceid (pv) fun(pv) pv", false);
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    // A piece is accepted as it is by pieceid, directly or in parentheses, and as fun's argument
    // x. Where a set is wanted, such as the end of fun's body and the bare trailing pv, a
    // PieceIDToSetConversion is inserted instead.
    EXPECT_EQ(dumpOf(run),
              "QueryContainer {Set} <Invalid location>\n"
              "|-True {Boolean} <Invalid location>\n"
              "|-Function fun(x) {Boolean} <Invalid location>\n"
              "|-Pieceid {Numeric} <Invalid location>\n"
              "| `-Identifier (pv, slot=0) {Piece} <Invalid location>\n"
              "|-Pieceid {Numeric} <Invalid location>\n"
              "| `-ParenExpr {Piece} <Invalid location>\n"
              "|   `-Identifier (pv, slot=0) {Piece} <Invalid location>\n"
              "|-FunctionCall fun {Set} <Invalid location>\n"
              "| |-Identifier (x, slot=0) [arg. 1] {Piece} <Invalid location>\n"
              "| | `-Identifier (pv, slot=0) {Piece} <Invalid location>\n"
              "| `-CompoundExpr [function body] {Set} <Invalid location>\n"
              "|   `-PieceIDToSetConversion {Set} <Invalid location>\n"
              "|     `-Identifier (x, slot=0) {Piece} <Invalid location>\n"
              "`-PieceIDToSetConversion {Set} <Invalid location>\n"
              "  `-Identifier (pv, slot=0) {Piece} <Invalid location>\n");
    EXPECT_EQ(run.query.variables.size(), 1u) << "the parameter is another name of pv";
}

}  // namespace
}  // namespace orvanta::zol::testing
