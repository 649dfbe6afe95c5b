// User functions: errors, the variable rows of parameters, and the bounds on
// expansion (recursion, the sub-parse budget, the nesting limit).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ast/functions.h"
#include "ast/variables.h"
#include "frontend/handler_registry.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

// Each case must fail with its first diagnostic exactly as given.
TEST(Functions, Errors) {
    struct Case {
        const char* query;
        const char* firstLine;
    };
    const Case cases[] = {
        {"function 3", "p.zol:1:10 error: Missing function name for 'function' filter"},
        {"x = 1 function x() {}",
         "p.zol:1:16 error: Cannot reuse existing variable name 'x' to define a function"},
        {"function fun x", "p.zol:1:14 error: Missing '(' after function name"},
        {"function fun() { 1 } fun", "p.zol:1:22 error: Missing '(' after function name"},
        {"function fun(x x) {}", "p.zol:1:16 error: Duplicated parameter name 'x'"},
        {"function f(x, y) {}", "p.zol:1:13 error: Missing ')' after function parameter list"},
        {"function fun(x) x", "p.zol:1:17 error: Missing '{' after function parameter list"},
        {"function f() { 1", "???:0:0 error: Missing '}' for function body"},
        {"function g() { g() } g()", "p.zol:1:16 error: Recursive call to inline function 'g'"},
        {"function f(x y) { x + y } f(1)",
         "p.zol:1:30 error: Too few arguments for call to function 'f': expected 2 arguments, received 1"},
        {"function f(x) { x } f(1 2)",
         "p.zol:1:26 error: Too many arguments for call to function 'f': expected 1 arguments, received 2"},
        {"function f(x) { x } f(true)",
         "p.zol:1:23 error: Function call argument must have set, numeric, piece, position, or "
         "dictionary type"},
        {"function f(x) { x } f(check)",
         "p.zol:1:23 error: Function call argument must have set, numeric, piece, position, or "
         "dictionary type"},
        {"function f(x) { ) } f(1)", "p.zol:1:17 error: Unexpected token: ')'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        EXPECT_TRUE(run.parser->errorSeen);
        EXPECT_EQ(run.firstLine(), c.firstLine);
        // The failed call left neither its scope nor its instantiation behind.
        EXPECT_TRUE(run.parser->symbols.scopes.empty());
        EXPECT_TRUE(run.parser->instantiations.empty());
    }
}

// A bare variable argument reuses the caller's slot and adds no row. A literal or a grouped
// argument ((v), {v}), with or without elision, makes a new local row for the parameter. In the
// third-from-last case, f(v) f(2) f(v) gives 0, 1, 0, and the literal call adds row 1.
TEST(Functions, ParametersAliasBareVariablesOnly) {
    struct Case {
        const char* query;
        bool elide;
        std::vector<std::uint32_t> parameterSlots;  // of the calls, in order
        std::size_t rows;
    };
    const Case cases[] = {
        {"function f(w) { w } f(1)", true, {0}, 1},
        {"v = 1 function f(w) { w } f(v)", true, {0}, 1},
        {"v = 1 function f(w) { w } f((v))", false, {1}, 2},
        {"v = 1 function f(w) { w } f((v))", true, {1}, 2},
        {"v = 1 function f(w) { w } f({v})", true, {1}, 2},
        {"v = 1 function f(w) { w } f(v) f(2) f(v)", true, {0, 1, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The second argument is the elision switch, so the same query is tried both ways.
        const ParseRun run = parseQuery(c.query, c.elide);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        std::vector<std::uint32_t> slots;
        for (const auto& filter : run.query.root->filters)
            if (filter->kind == NodeKind::FunctionCall)
                for (const auto& parameter : static_cast<const FunctionCallNode&>(*filter).parameterNodes)
                    slots.push_back(static_cast<const IdentifierNode&>(*parameter).slot);
        EXPECT_EQ(slots, c.parameterSlots);
        ASSERT_EQ(run.query.variables.size(), c.rows);
        // The last row, the one a parameter adds, is never global.
        EXPECT_FALSE(run.query.variables.back().global);
    }
}

// Elision is off so that the definition stays a FunctionNode among the filters.
TEST(Functions, DefinitionAndSymbolShareTheBody) {
    const ParseRun run = parseQuery("function f(x) { x } 1", false);
    ASSERT_FALSE(run.parser->errorSeen);
    const auto& definition = static_cast<const FunctionNode&>(*run.query.root->filters[0]);
    const Symbol* symbol = run.parser->symbols.lookup("f");
    ASSERT_NE(symbol, nullptr);
    // The symbol and the definition node point at one body object rather than holding two copies
    // of its tokens.
    EXPECT_EQ(static_cast<const FunctionBodyTokens*>(symbol->body.get()), definition.body.get());
    EXPECT_EQ(symbol->body->tokens.size(), 3u);
}

// For count 3 and callsPerBody 2: "function fun0(x) { x } function fun1(x) { fun0(x) fun0(x) }
// function fun2(x) { fun1(x) fun1(x) } fun2(1)". Each level multiplies the calls by callsPerBody.
std::string chainOfFunctions(int count, int callsPerBody) {
    std::string query = "function fun0(x) { x }";
    for (int i = 1; i < count; ++i) {
        query += " function fun" + std::to_string(i) + "(x) {";
        for (int call = 0; call < callsPerBody; ++call) query += " fun" + std::to_string(i - 1) + "(x)";
        query += " }";
    }
    return query + " fun" + std::to_string(count - 1) + "(1)";
}

// Only errors are kept, so the notes and warnings that go with an error do not change the
// comparison.
std::vector<std::string> errors(const Parser& parser) {
    std::vector<std::string> texts;
    for (const Diagnostic& diagnostic : parser.diagnostics)
        if (diagnostic.severity == Severity::Error) texts.push_back(diagnostic.message.toUtf8());
    return texts;
}

// Parses its operand in one of several ways that drop diagnostics, then
// once more as usual: the way is chosen by the test.
std::function<void(Parser&)> quietParse;

class QuietTestHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token&) override {
        // The state is saved before the quiet parse so that restoring it rewinds the tokens, and
        // the ordinary parse on the return line reads the operand again.
        const ParserState saved = parser->saveState();
        quietParse(*parser);
        parser->restoreState(saved, true);
        return parser->parseExpression(0);
    }
};

// Twenty-five functions that each call the previous one twice expand to
// 2^25 bodies: the budget stops them with one error at the call that passed
// it, also when the budget runs out where diagnostics are dropped.
TEST(Functions, ExponentialExpansionEndsWithOneError) {
    const std::string query = chainOfFunctions(25, 2);
    // Raising lookaheadDepth around the parse is what the test uses as one way to drop its
    // diagnostics.
    const auto lookahead = [](Parser& parser) {
        ++parser.lookaheadDepth;
        parser.parseExpression(0);
        --parser.lookaheadDepth;
    };
    // An extra transform frame with both flags false is the second way; it is popped so the stack
    // is balanced again.
    const auto silentCopy = [](Parser& parser) {
        parser.transformStack.push_back(TransformFrame{Transform{}, false, false});
        parser.parseExpression(0);
        parser.transformStack.pop_back();
    };
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Parser&)> quiet;
    };
    const Case cases[] = {
        {"plain", query, nullptr},
        {"lookahead", query + " nonatomic fun24(1)", lookahead},
        {"silent copy", query + " nonatomic fun24(1)", silentCopy},
    };
    // Putting the handler on nonatomic sends the "nonatomic fun24(1)" tail through quietParse. The
    // plain case has no nonatomic, so its null function is never called.
    registerPrefix<QuietTestHandler>(TokenKind::KwNonatomic);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quietParse = c.quiet;
        Parser parser;
        // A million bodies take long under the sanitizers; the limit is the
        // same mechanism at a smaller size.
        parser.expansionLimit = 10'000;
        parser.parse(querySource(c.text));
        // Whichever way the budget runs out, exactly one error must remain.
        EXPECT_EQ(errors(parser), std::vector<std::string>{"Query expansion too large"});
        ASSERT_FALSE(parser.diagnostics.empty());
        // At the name of a call inside a body (the 10,001st call).
        const std::uint64_t at = *parser.diagnostics[0].position;
        // "fun", one character, then "(x)" means a call to a function with a one-digit number,
        // made inside a body.
        EXPECT_EQ(parser.source.text().substr(at, 3), "fun");
        EXPECT_EQ(parser.source.text().substr(at + 4, 3), "(x)");
        EXPECT_TRUE(parser.symbols.scopes.empty());
        EXPECT_TRUE(parser.instantiations.empty());
    }
    // Removing the handler keeps nonatomic unhandled for later tests.
    registerPrefixHandler(TokenKind::KwNonatomic, nullptr);
}

TEST(Functions, CallChainsNestWithinTheNestingLimit) {
    {
        // A chain of 100 calls, each nested one deeper, stays within the limit and yields a
        // Numeric root.
        const ParseRun run = parseQuery(chainOfFunctions(100, 1));
        EXPECT_FALSE(run.parser->errorSeen) << run.firstLine();
        EXPECT_EQ(run.query.root->valueType, ValueType::Numeric);
    }
    {
        // 2000 levels pass the limit; the failure must also unwind every instantiation.
        const ParseRun run = parseQuery(chainOfFunctions(2000, 1));
        EXPECT_EQ(errors(*run.parser), std::vector<std::string>{"Query nesting too deep"});
        EXPECT_TRUE(run.parser->instantiations.empty());
    }
}

// A saved state holds no reference to the body being replayed, so saving
// inside a call copies none of its tokens.
TEST(Functions, SavingStateInsideACallCopiesNoBodyTokens) {
    long before = 0;
    long during = 0;
    // The use counts of the shared body pointer are read around saveState, so any extra owner the
    // saved state took would raise during.
    quietParse = [&](Parser& parser) {
        before = parser.instantiations.back().bodyTokens.use_count();
        const ParserState state = parser.saveState();
        during = parser.instantiations.back().bodyTokens.use_count();
        parser.restoreState(state, true);
    };
    registerPrefix<QuietTestHandler>(TokenKind::KwNonatomic);
    const ParseRun run = parseQuery("function fun(x) { nonatomic x } fun(1)");
    // The handler is removed before the assertions, because a failing ASSERT returns early and
    // would leave it registered.
    registerPrefixHandler(TokenKind::KwNonatomic, nullptr);
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    // A positive count shows that the instantiation does hold the body through a shared pointer.
    EXPECT_GT(before, 0);
    EXPECT_EQ(during, before);
}

}  // namespace
}  // namespace orvanta::zol::testing
