// The parser core driven through test handlers: the top-level parse, back-off
// and precedence vitiation, decline, range mode, exact lookahead, the nesting
// and expansion limits, and the rules of Parser::report.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/structure.h"
#include "frontend/parser.h"
#include "tests/frontend/test_handlers.h"

namespace orvanta::zol::testing {
namespace {

std::string offsetText(const std::optional<std::uint64_t>& offset) {
    return offset ? std::to_string(*offset) : "-";
}

// "error@4 message [0-1]": severity, caret offset, text and ranges.
std::string describe(const Diagnostic& d) {
    // Formats the severity, caret offset, message and each range, with "-" for an absent offset,
    // so a whole diagnostic compares as one string.
    std::string text = std::string(severityName(d.severity)) + "@" + offsetText(d.position) + " " +
                       d.message.toUtf8();
    for (const SourceRange& range : d.ranges)
        text += " [" + offsetText(range.begin) + "-" + offsetText(range.end) + "]";
    return text;
}

std::vector<std::string> describeAll(const Parser& parser) {
    std::vector<std::string> all;
    for (const Diagnostic& d : parser.diagnostics) all.push_back(describe(d));
    return all;
}

// The parts of a parse the tests check: diagnostics in order, the root's filter count, its value
// type and the first filter's vitiation flag.
struct Parsed {
    std::vector<std::string> diagnostics;
    std::size_t filters = 0;
    ValueType rootType = ValueType::Empty;
    bool firstVitiated = false;
};

Parsed parseWithTestHandlers(std::string_view text) {
    Parser parser;
    installTestHandlers(parser);
    QuerySource source;
    source.addChunk("q.zol", text);
    // parse returns a root even when it reports an error, and the error cases below rely on this.
    const ParsedQuery query = parser.parse(source);
    Parsed parsed{describeAll(parser), query.root->filters.size(), query.root->valueType, false};
    // The flag is read only when a first filter exists; otherwise firstVitiated stays false.
    if (!query.root->filters.empty()) parsed.firstVitiated = query.root->filters[0]->vitiatedPrecedence;
    return parsed;
}

TEST(ParserCore, TopLevelParse) {
    struct Case {
        const char* text;
        std::vector<std::string> diagnostics;
        std::size_t filters;
        ValueType rootType;
    };
    // The root's type follows its last filter: "1 "s" 3" is Numeric and "1 "s"" is String. With no
    // filter the type is Boolean. A missing operand is reported at the end of input, offset 3 for
    // "1 -". A missing ')' in "(1" is reported as an unexpected end marker at offset 2.
    const Case cases[] = {
        {"", {}, 0, ValueType::Boolean},
        {" /* only */ // comments", {}, 0, ValueType::Boolean},
        {"1 \"s\" 3", {}, 3, ValueType::Numeric},
        {"1 \"s\"", {}, 2, ValueType::String},
        {"1 -", {"error@3 Unexpected end of file"}, 0, ValueType::Boolean},
        {"-", {"error@1 Unexpected end of file"}, 0, ValueType::Boolean},
        {")", {"error@0 Unexpected token: ')'"}, 0, ValueType::Boolean},
        // The first error ends the parse: the text after it is not read.
        {"1 ] 2 ]", {"error@2 Unexpected token: ']'"}, 1, ValueType::Numeric},
        {"(1", {"error@2 Unexpected token: '<EOF>'"}, 1, ValueType::Numeric},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed parsed = parseWithTestHandlers(c.text);
        EXPECT_EQ(parsed.diagnostics, c.diagnostics);
        EXPECT_EQ(parsed.filters, c.filters);
        EXPECT_EQ(parsed.rootType, c.rootType);
    }
}

TEST(ParserCore, BackOffRegroupsOrReportsTheDeferredMessage) {
    // `abs` takes its operand below the precedence of `+`, so `+` first sees
    // the string alone, backs off, and then takes the whole `abs "s"`.
    const Parsed accepted = parseWithTestHandlers("abs \"s\" + 1");
    // The info sits at the '+', offset 8, and highlights `abs "s"`, offsets 0-6.
    EXPECT_EQ(accepted.diagnostics,
              std::vector<std::string>{
                  "info@8 Precedence vitiation was employed to obtain suitable LHS operand for '+' "
                  "filter, parenthesize the highlighted expression to silence this message [0-6]"});
    // There is one filter, because the sum took the whole `abs "s"` as its left operand.
    EXPECT_EQ(accepted.filters, 1u);
    EXPECT_TRUE(accepted.firstVitiated);

    // No level accepts: the deferred message, at the operator, highlighting
    // the last rejected operand.
    const Parsed rejected = parseWithTestHandlers("1 \"s\" * 2");
    // The error is reported at the '*', offset 6, with the string at 2-4 as the rejected operand.
    EXPECT_EQ(rejected.diagnostics,
              std::vector<std::string>{"error@6 left of '*' is not Numeric [2-4]"});
    EXPECT_EQ(rejected.filters, 2u);

    // An operator that can also start a filter starts the next one instead.
    const Parsed restarted = parseWithTestHandlers("\"s\" - 2");
    EXPECT_TRUE(restarted.diagnostics.empty());
    EXPECT_EQ(restarted.filters, 2u);
    EXPECT_FALSE(restarted.firstVitiated);
}

// Which operand of the top node is itself an operator node: "left" for
// `(a op b) op c`, "right" for `a op (b op c)`.
std::string grouping(std::string_view text) {
    Parser parser;
    installTestHandlers(parser);
    // ':' is added as a further numeric operator so that one operator groups to the right.
    installInfix<NumericOperatorHandler>(parser, TokenKind::Colon);
    startParsing(parser, text);
    const std::unique_ptr<ZOLNode> node = parser.parseExpression(0);
    // A failed parse or a lone operand has no operator node to inspect.
    if (!node || node->kind != NodeKind::Compound) return "none";
    // A compound node keeps its operands in filters, the left one at 0 and the right one at 1.
    const NodeList& operands = static_cast<const CompoundNode&>(*node).filters;
    if (operands[0]->kind == NodeKind::Compound) return "left";
    if (operands[1]->kind == NodeKind::Compound) return "right";
    return "flat";
}

TEST(ParserCore, BindingPowersDecideGrouping) {
    EXPECT_EQ(grouping("1 + 2 + 3"), "left");   // adjust 0
    EXPECT_EQ(grouping("1 : 2 : 3"), "right");  // adjust 1
    // '*' binds tighter than '+', so the product becomes the operand on whichever side it stands.
    EXPECT_EQ(grouping("1 + 2 * 3"), "right");
    EXPECT_EQ(grouping("1 * 2 + 3"), "left");
    EXPECT_EQ(grouping("1 + 2"), "flat");
}

TEST(ParserCore, DeclinedOperatorIsReadAgain) {
    Parser parser;
    installTestHandlers(parser);
    startParsing(parser, "1 /");
    // The integer comes back alone and without an error when the operator after it declines.
    const std::unique_ptr<ZOLNode> node = parser.parseExpression(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, NodeKind::Integer);
    // The decline flag is cleared once it is handled, so it cannot affect the next operator read.
    EXPECT_FALSE(parser.operatorDeclined);
    // The declined '/' was put back and is the next token.
    EXPECT_EQ(parser.next().kind, TokenKind::Slash);
    EXPECT_TRUE(parser.diagnostics.empty());
}

TEST(ParserCore, RangeModeReadsBoundsOnly) {
    struct Case {
        const char* text;
        bool parsed;
        TokenKind next;  // the token read after the attempt
    };
    // Only an integer, with or without a sign, makes a bound, and a failed bound reports nothing.
    // The token after the attempt shows how much was read: in "3 + 4" the '+' is left unread,
    // while the string and the parenthesized group are consumed before the parse fails.
    const Case cases[] = {
        {"3 4", true, TokenKind::IntegerLiteral},
        {"-3 4", true, TokenKind::IntegerLiteral},
        {"3 + 4", false, TokenKind::Plus},  // a binding operator fails the bound
        {"\"s\" 4", false, TokenKind::IntegerLiteral},
        {"(3) 4", false, TokenKind::IntegerLiteral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parser parser;
        installTestHandlers(parser);
        startParsing(parser, c.text);
        parser.rangeMode = true;
        EXPECT_EQ(parser.parseExpression(0) != nullptr, c.parsed);
        EXPECT_EQ(parser.next().kind, c.next);
        EXPECT_TRUE(parser.diagnostics.empty());
    }
}

TEST(ParserCore, PeekLeavesTheParserAsItWas) {
    // Tokens of the text, then of a replayed function body.
    Parser parser;
    installTestHandlers(parser);
    startParsing(parser, "1 ) \"s\" 2");
    EXPECT_EQ(parser.next().text, "1");
    const std::uint64_t cursor = parser.cursor;
    // peek(0) is the token after the current one. Peeking moves neither the cursor nor position,
    // and lookaheadDepth is back to 0 when it returns.
    EXPECT_EQ(parser.peek(0).text, ")");
    EXPECT_EQ(parser.cursor, cursor);
    EXPECT_EQ(parser.position, std::optional<std::uint64_t>(cursor));
    EXPECT_EQ(parser.lookaheadDepth, 0u);
    EXPECT_EQ(parser.peek(2).text, "2");
    EXPECT_EQ(parser.peek(9).kind, TokenKind::Eof);
    EXPECT_EQ(parser.currentToken.text, "1");
    // next returns the peeked tokens in order, so peeking consumed nothing.
    EXPECT_EQ(parser.next().text, ")");
    EXPECT_EQ(parser.next().text, "\"s\"");

    auto body = std::make_shared<const std::vector<Token>>(std::vector<Token>{
        Token{TokenKind::IntegerLiteral, 20, 20, "7"}, Token{TokenKind::RightParen, 22, 22, ")"}});
    parser.instantiations.push_back(FunctionInstantiation{"f", 5, body, 0});
    // With the body active, peek(0) would be "7" and peek(1) is the body's ')'. peek(2) is an end
    // marker rather than the text's "2", because lookahead stays inside the body.
    EXPECT_EQ(parser.peek(1).text, ")");
    EXPECT_EQ(parser.peek(2).kind, TokenKind::Eof);
    EXPECT_EQ(parser.next().text, "7");
    // Only next advances the body's nextToken.
    EXPECT_EQ(parser.instantiations.back().nextToken, 1u);
    EXPECT_EQ(parser.next().text, ")");

    // Nothing read in lookahead is reported: a parse that fails inside a
    // peek-like lookahead leaves no diagnostic and no error flag.
    Parser quiet;
    installTestHandlers(quiet);
    startParsing(quiet, ") 1");
    // Raising lookaheadDepth by hand puts the parse in the state a lookahead would. It is lowered
    // again before the checks.
    ++quiet.lookaheadDepth;
    EXPECT_EQ(quiet.parseExpression(0), nullptr);
    --quiet.lookaheadDepth;
    EXPECT_TRUE(quiet.diagnostics.empty());
    EXPECT_FALSE(quiet.errorSeen);
}

TEST(ParserCore, RestoreStatePutsBackWhatWasSaved) {
    Parser parser;
    installTestHandlers(parser);
    startParsing(parser, "1 2 3");
    parser.next();
    const ParserState saved = parser.saveState();
    parser.squareOffBoard = true;
    parser.transformStack.push_back(TransformFrame{});
    parser.noteTransformUse();
    // With one frame on the transform stack, noting a use counts 1 in its mark.
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{1});
    parser.next();
    parser.next();
    // restoreState clears the flag and puts the mark back to 0, though the entry stays. It also
    // rewinds the tokens, so "1" is current again and "2" follows.
    parser.restoreState(saved, true);
    EXPECT_FALSE(parser.squareOffBoard);
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{0});
    EXPECT_EQ(parser.currentToken.text, "1");
    EXPECT_EQ(parser.next().text, "2");
}

// Deep nesting ends in one error at the token that passes the limit, and
// the parse unwinds without exhausting the stack.
TEST(ParserCore, NestingDepthIsLimited) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"parentheses", std::string(10000, '(') + "1" + std::string(10000, ')')},
        {"prefix minus signs", std::string(10000, '-') + "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is one error despite 10000 openers: the token at offset 1000 is the one past the
        // limit, and nothing after it is reported.
        EXPECT_EQ(parseWithTestHandlers(c.text).diagnostics,
                  std::vector<std::string>{"error@1000 Query nesting too deep"});
    }
    // At the limit itself the query parses.
    const std::string deepest = std::string(999, '(') + "1" + std::string(999, ')');
    EXPECT_TRUE(parseWithTestHandlers(deepest).diagnostics.empty());
}

TEST(ParserCore, ExpansionsAreLimited) {
    Parser parser;
    startParsing(parser, "x");
    // Exactly maxExpansions charges succeed. The next one fails and reports one error at the
    // offset passed in.
    for (std::uint64_t i = 0; i < maxExpansions; ++i) ASSERT_TRUE(parser.chargeExpansion(0));
    EXPECT_FALSE(parser.chargeExpansion(0));
    EXPECT_EQ(describeAll(parser), std::vector<std::string>{"error@0 Query expansion too large"});
    parser.reset();
    // reset clears the expansion count.
    EXPECT_TRUE(parser.chargeExpansion(0));
}

TEST(ParserReport, KeepsOnlyWhatFollowsTheFirstErrorDirectly) {
    struct Message {
        Severity severity;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Message> reported;
        std::vector<std::string> kept;
    };
    // After the first error, only notes that directly follow it are kept. A warning ends that run,
    // so it and the note after it are dropped. A second error is dropped as well. Messages before
    // the first error are all kept.
    const Case cases[] = {
        {"error, note, note",
         {{Severity::Error, "e"}, {Severity::Note, "n1"}, {Severity::Note, "n2"}},
         {"error@0 e", "note@0 n1", "note@0 n2"}},
        {"error, warning, note",
         {{Severity::Error, "e"}, {Severity::Warning, "w"}, {Severity::Note, "n"}},
         {"error@0 e"}},
        {"error, error", {{Severity::Error, "e1"}, {Severity::Error, "e2"}}, {"error@0 e1"}},
        {"warning, info, then error",
         {{Severity::Warning, "w"}, {Severity::Info, "i"}, {Severity::Error, "e"}},
         {"warning@0 w", "info@0 i", "error@0 e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parser parser;
        startParsing(parser, "x");
        for (const Message& m : c.reported) parser.report(0, m.text, m.severity);
        EXPECT_EQ(describeAll(parser), c.kept);
    }
}

TEST(ParserReport, DropsSilencedMessagesWithoutTrace) {
    Parser parser;
    startParsing(parser, "x");
    // A lookahead depth of 1 is enough to drop the report.
    parser.lookaheadDepth = 1;
    parser.report(0, "in lookahead");
    parser.lookaheadDepth = 0;
    // The silent frame lies below a barrier, which does not hide it here.
    parser.transformStack.push_back(TransformFrame{{}, false, false});
    parser.transformStack.push_back(TransformFrame{{}, true, true});
    parser.transformStack.push_back(TransformFrame{});
    // With an instantiation open, a kept error would bring a note naming the function; a dropped
    // one brings none.
    parser.instantiations.push_back(FunctionInstantiation{"f", 0, nullptr, 0});
    parser.report(0, "in a silent transform copy");
    EXPECT_TRUE(parser.diagnostics.empty());
    EXPECT_FALSE(parser.errorSeen);
    // Nothing shows the drop: there is no diagnostic, no error flag and no lastDiagnosticDropped.
    EXPECT_FALSE(parser.lastDiagnosticDropped);
}

TEST(ParserReport, NamesTheFunctionsBeingInstantiatedInnermostFirst) {
    Parser parser;
    startParsing(parser, "outer(inner(1))");
    // The second field is the offset its note points at: 0 for "outer" here, 6 for "inner".
    parser.instantiations.push_back(FunctionInstantiation{"outer", 0, nullptr, 0});
    parser.instantiations.push_back(FunctionInstantiation{"inner", 6, nullptr, 0});
    const SourceRange range{12, 12};
    // The error keeps its range. One note per open instantiation follows, innermost first, and the
    // notes carry no range.
    parser.report(12, "e", Severity::Error, range);
    EXPECT_EQ(describeAll(parser),
              (std::vector<std::string>{"error@12 e [12-12]",
                                        "note@6 While instantiating function 'inner'",
                                        "note@0 While instantiating function 'outer'"}));
}

}  // namespace
}  // namespace orvanta::zol::testing
