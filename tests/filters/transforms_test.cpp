// Transform filters: what the copies hold beyond what the dump shows, the
// number of copies parsed, and the parser state the handler leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/ast.h"
#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

// The kind check is a non-fatal expectation, so the cast below runs whatever it finds. Callers
// pass nodes the query is meant to have parsed as transforms.
const TransformNode& asTransform(const ZOLNode& node) {
    EXPECT_EQ(node.kind, NodeKind::Transform);
    return static_cast<const TransformNode&>(node);
}

// Expects the root to hold exactly one filter and hands back the first. Every query in these tests
// is a single top-level filter.
const ZOLNode& onlyFilter(const ParsedQuery& query) {
    EXPECT_EQ(query.root->filters.size(), 1u);
    return *query.root->filters.front();
}

// With expand false, a transform prints as written, e.g. "flipcolor Ka1". With expand true, it
// prints its copies joined, e.g. "((Ka8) | (ka1))".
std::string text(const ZOLNode& node, bool expand = false) {
    UnparseContext context;
    context.expandtransforms = expand;
    node.unparse(context);
    return context.output;
}

// Every node of the tree below `node`, copies and bodies of transforms
// included, in tree order (a transform's body before its copies).
void collect(const ZOLNode& node, std::vector<const ZOLNode*>& out) {
    // Each node is pushed before its children, so the order is preorder. Only Transform and
    // Compound nodes are descended into; any other kind, a parenthesis included, ends the walk on
    // that branch.
    out.push_back(&node);
    switch (node.kind) {
    case NodeKind::Transform: {
        const auto& transform = static_cast<const TransformNode&>(node);
        collect(*transform.body, out);
        for (const auto& copy : transform.copies) collect(*copy, out);
        break;
    }
    case NodeKind::Compound:
        for (const auto& filter : static_cast<const CompoundNode&>(node).filters) collect(*filter, out);
        break;
    default: break;
    }
}

// The texts of the currenttransform nodes below `node`, in tree order.
std::vector<std::string> currentTransformTexts(const ZOLNode& node) {
    // Walks the whole subtree first and then filters by kind, so the texts come out in the same
    // preorder that collect produces.
    std::vector<const ZOLNode*> nodes;
    collect(node, nodes);
    std::vector<std::string> texts;
    for (const ZOLNode* found : nodes) {
        if (found->kind == NodeKind::CurrentTransform)
            texts.push_back(static_cast<const CurrentTransformNode*>(found)->text);
    }
    return texts;
}

// Checks the state the parser must be back in after any parse, successful or not. The transform
// stack is empty, the use marks hold a single zero, no rotate45 range is open at either end, and
// no lookahead is in progress.
void expectBalanced(const Parser& parser) {
    EXPECT_TRUE(parser.transformStack.empty());
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{0});
    EXPECT_FALSE(parser.rotate45Range.begin);
    EXPECT_FALSE(parser.rotate45Range.end);
    EXPECT_EQ(parser.lookaheadDepth, 0u);
}

// A set or numeric body keeps its type under a transform. A string or boolean body under flip
// becomes Boolean, while under notransform a string body stays String.
TEST(Transforms, ValueTypeFollowsTheBodyAndTheCount) {
    const struct {
        const char* query;
        ValueType type;
    } cases[] = {
        {"flip Ka1", ValueType::Set},         {"flip { 1 }", ValueType::Numeric},
        {"flip \"a\"", ValueType::Boolean},   {"flip check", ValueType::Boolean},
        {"shift count check", ValueType::Numeric}, {"shift 1 3 Ka1", ValueType::Numeric},
        {"notransform \"a\"", ValueType::String}, {"notransform 1", ValueType::Numeric},
        {"reversecolor Ka1", ValueType::Set},
    };
    // Each case gets a fresh parser, so no variable or transform state carries from one query to
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Parser parser;
        const ParsedQuery query = parser.parse(querySource(c.query));
        ASSERT_FALSE(parser.errorSeen);
        EXPECT_EQ(onlyFilter(query).valueType, c.type);
    }
}

TEST(Transforms, CurrentTransformNamesTheTransformsInForce) {
    Parser parser;
    const ParsedQuery query = parser.parse(querySource("fliphorizontal flipcolor { Ka1 currenttransform }"));
    ASSERT_FALSE(parser.errorSeen);
    const TransformNode& outer = asTransform(onlyFilter(query));
    std::vector<std::string> texts;
    // The texts are gathered outer copy by outer copy, then inner copy by inner copy, so the
    // expected vector below follows that copy order.
    for (const auto& copy : outer.copies) {
        for (const auto& inner : asTransform(*copy).copies) {
            for (std::string& found : currentTransformTexts(*inner)) texts.push_back(std::move(found));
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"", "reflect_h invertcolor", "reflect_h",
                                                "reflect_h invertcolor reflect_h"}));

    // Under notransform, or with no transform at all, every currenttransform must read as empty.
    // The emptiness check on the vector makes sure at least one such node was found before the
    // loop compares texts.
    for (const char* query : {"notransform currenttransform", "flip notransform currenttransform",
                              "currenttransform"}) {
        SCOPED_TRACE(query);
        Parser inner;
        const ParsedQuery parsed = inner.parse(querySource(query));
        const std::vector<std::string> texts = currentTransformTexts(onlyFilter(parsed));
        EXPECT_FALSE(texts.empty());
        for (const std::string& found : texts) EXPECT_EQ(found, "");
    }
}

// The outer body keeps the inner keyword as written. Each of the two outer copies holds an inner
// transform whose body is the bare "Ka1". Expanded, the second outer copy shows a1 moved to a8 and
// the K/k swap of the colour flip.
TEST(Transforms, BodiesAreParsedAsWrittenAndCopiesTransformed) {
    Parser parser;
    const ParsedQuery query = parser.parse(querySource("fliphorizontal flipcolor Ka1"));
    const TransformNode& outer = asTransform(onlyFilter(query));
    EXPECT_EQ(text(*outer.body), "flipcolor Ka1");
    ASSERT_EQ(outer.copies.size(), 2u);
    for (const auto& copy : outer.copies) EXPECT_EQ(text(*asTransform(*copy).body), "Ka1");
    EXPECT_EQ(text(*outer.copies[1], true), "((Ka8) | (ka1))");
    EXPECT_EQ(text(outer, true), "((((Ka1) | (ka8))) | (((Ka8) | (ka1))))");

    // Parsed in lookahead, an inner transform has a body and no copies.
    Parser nested;
    // The outer body is parsed only to look ahead, so the inner flip there gets a body but no
    // copies and expands to "()".
    const ParsedQuery flips = nested.parse(querySource("flip flip Ka1"));
    const TransformNode& body = asTransform(*asTransform(onlyFilter(flips)).body);
    EXPECT_TRUE(body.copies.empty());
    EXPECT_EQ(text(body, true), "()");
    EXPECT_EQ(text(body), "flip Ka1");
}

// One variable row and one slot serve all four copies, so an assignment in one copy is seen by the
// reference in every other.
TEST(Transforms, CopiesShareTheirVariables) {
    Parser parser;
    const ParsedQuery query = parser.parse(querySource("flip { y = Ka1 y }"));
    ASSERT_FALSE(parser.errorSeen);
    ASSERT_EQ(query.variables.size(), 1u);
    EXPECT_EQ(query.variables[0].name, "y");
    const TransformNode& node = asTransform(onlyFilter(query));
    EXPECT_EQ(node.copies.size(), 4u);
    AstPrinter printer;
    node.dump(printer, true);
    std::size_t identifiers = 0;
    // The search restarts one character past each hit so the same hit is not counted twice. 22 is
    // the length of "Identifier (y, slot=0)".
    for (std::size_t at = 0; (at = printer.output.find("Identifier", at)) != std::string::npos; ++at) {
        EXPECT_EQ(printer.output.compare(at, 22, "Identifier (y, slot=0)"), 0) << printer.output;
        ++identifiers;
    }
    // Four copies, each with one assignment target and one reference to y, give the eight
    // identifiers.
    EXPECT_EQ(identifiers, 8u);  // two per copy
}

TEST(Transforms, InnerTransformsWithoutCopiesDropTheirOuterCopy) {
    Parser parser;
    // Outer copies whose inner shifthorizontal would leave no copies on the board are dropped
    // rather than kept empty.
    const ParsedQuery query = parser.parse(querySource("shift shifthorizontal a1"));
    ASSERT_FALSE(parser.errorSeen);
    const TransformNode& outer = asTransform(onlyFilter(query));
    EXPECT_FALSE(outer.copies.empty());
    for (std::size_t i = 0; i < outer.copies.size(); ++i) {
        // transforms[i] is the transform that produced copies[i], so it names the copy in the
        // failure message.
        EXPECT_FALSE(asTransform(*outer.copies[i]).copies.empty()) << transformText(outer.transforms[i]);
        EXPECT_GE(outer.transforms[i].rankShift, 0);  // a downward shift leaves only off-board copies
    }
    // Dropping off-board copies must not leave the off-board flag set once the parse is over.
    EXPECT_FALSE(parser.squareOffBoard);
}

// Every square of a fen pattern goes through the transforms, `.` included:
// a copy that moves any of them off the board is dropped.
TEST(Transforms, FenPatternSquaresLeaveTheBoardWhateverTheyHold) {
    // Seven ranks of eight dots, each ending in a slash. Each case appends its own first rank.
    const std::string dots = "......../......../......../......../......../......../......../";
    const struct {
        std::string query;
        std::size_t copies;
    } cases[] = {
        {"shifthorizontal {fen \"" + dots + "...K....\" Kd1}", 1},
        {"shifthorizontal {fen \"8/8/8/8/8/8/8/3K4\" Kd1}", 1},
        {"shifthorizontal {fen \"8/8/8/8/8/8/8/...K_1__\" Kd1}", 1},
        {"shift {fen \"" + dots + "........\" Kd1}", 1},
        // Shifted up or down, the dots of rank 8 or rank 1 leave the board.
        {"shiftvertical {fen \"" + dots + "...K....\" Kd1}", 1},
        // Flips keep every square on the board.
        {"flip {fen \"" + dots + "...K....\" Kd1}", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Parser parser;
        const ParsedQuery query = parser.parse(querySource(c.query));
        ASSERT_FALSE(parser.errorSeen);
        EXPECT_EQ(asTransform(onlyFilter(query)).copies.size(), c.copies);
        // The superfluous-transform warning must come first exactly when only the identity copy
        // survives. That covers every shift case here, whether the empty squares are written as
        // dots, digits or underscores.
        EXPECT_EQ(printedDiagnostics(parser, 2).starts_with(
                      "p.zol:1:1 warning: Superfluous transform does not modify any filters in the target filter"),
                  c.copies == 1);
        EXPECT_FALSE(parser.squareOffBoard);
        expectBalanced(parser);
    }
}

// expansionCount counts copies parsed. Nesting multiplies: the outer transform parses its own
// copies, and each outer copy parses the inner transform's copies. So "flip flip check" costs 8 +
// 8 * 8 = 72 and "shift shift Ka1" costs 225 + 225 * 225.
TEST(Transforms, CopiesParsedCountAgainstTheBudget) {
    const struct {
        const char* query;
        std::uint64_t copies;
    } cases[] = {
        {"shiftvertical stalemate", 2},  // the identity, then the first shift consults nothing
        {"shiftvertical a1", 15},
        {"flip check", 8},
        {"notransform check", 1},
        {"flip flip check", 8 + 8 * 8},
        {"flip Ka1", 8},
        {"shift shift Ka1", 225 + 225 * 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Parser parser;
        parser.parse(querySource(c.query));
        EXPECT_FALSE(parser.errorSeen);
        EXPECT_EQ(parser.expansionCount, c.copies);
        expectBalanced(parser);
    }
}

// A leaf naming a side or a square colour gets one copy per distinct result. Boolean copies are
// joined with "or" and set copies with "|". A leaf with nothing to change, such as "elo" or
// "sidetomove reverse", stays a single copy, as does anything under notransform.
TEST(Transforms, ColourAndSquareColourLeavesFollowTheParities) {
    const struct {
        const char* query;
        const char* expanded;
    } cases[] = {
        {"flipcolor elo white", "((elo black) or (elo white))\n"},
        {"flipcolor elo", "((elo))\n"},
        {"flipcolor flipcolor wtm", "((((btm) or (wtm))))\n"},
        {"flipcolor notransform black", "((((black))))\n"},
        {"shift black", "((black))\n"},
        {"fliphorizontal dark a1", "((dark a1) | (light a8))\n"},
        {"rotate90 flipcolor light h1", "((((dark a1) | (light a8))) | (((dark a1) | (light h1))) | "
                                        "(((dark h8) | (light a8))) | (((dark h8) | (light h1))))\n"},
        {"flipcolor notransform light a1", "((((light a1))))\n"},
        {"flipcolor imagine sidetomove white : wtm",
         "((imagine sidetomove black : btm) or (imagine sidetomove white : wtm))\n"},
        {"flipcolor imagine sidetomove reverse : check", "((imagine sidetomove reverse : check))\n"},
        {"flipcolor flipcolor imagine sidetomove black : true",
         "((((imagine sidetomove black : true) or (imagine sidetomove white : true))))\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Parser parser;
        const ParsedQuery query = parser.parse(querySource(c.query));
        ASSERT_FALSE(parser.errorSeen);
        EXPECT_EQ(text(*query.root, true), c.expanded);
    }
}

// The rotate45 warning is counted once per square designator in the written body. Nested rotate45
// or an inner flip does not repeat it, and notransform or a designator without a square silences
// it.
TEST(Transforms, Rotate45WarnsAboutSquareDesignatorsOnce) {
    const struct {
        const char* query;
        std::size_t warnings;
    } cases[] = {
        {"rotate45 { Ke1 }", 1},
        {"rotate45 { Ke1 Qd1 }", 2},
        {"rotate45 rotate45 Ke1", 1},
        {"rotate45 notransform { Ke1 }", 0},
        {"rotate45 { K }", 0},
        {"flip Ke1", 0},
        {"rotate45 flip Ke1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Parser parser;
        parser.parse(querySource(c.query));
        std::size_t warnings = 0;
        for (const Diagnostic& diagnostic : parser.diagnostics)
            warnings += diagnostic.message.toUtf8().starts_with("Square designators are not influenced");
        EXPECT_EQ(warnings, c.warnings);
        expectBalanced(parser);
    }
}

TEST(Transforms, ExpansionPastTheBudgetIsOneErrorAtTheInnermostKeyword) {
    Parser parser;
    // At a limit of 100, the first outer copy takes 73 expansions. The second outer copy takes the
    // 74th, then its middle copies take 9 each: 75, 84 and 93. The innermost copies of the third
    // middle copy reach 101.
    parser.expansionLimit = 100;
    // Each outer copy costs 1 + 8 * 9 copies: the 101st is an innermost one,
    // parsed under frames whose messages are dropped.
    const ParsedQuery query = parser.parse(querySource("flip flip flip currenttransform"));
    // Once the budget is exceeded, the whole query is refused, so the root ends with no filters.
    EXPECT_TRUE(parser.errorSeen);
    EXPECT_TRUE(query.root->filters.empty());
    // The first outer copy reports, so its inner flips warn as superfluous
    // before the budget runs out in the second outer copy.
    std::vector<std::string> errors;
    for (const Diagnostic& diagnostic : parser.diagnostics)
        if (diagnostic.severity == Severity::Error) errors.push_back(renderDiagnostic(parser, diagnostic));
    // Column 11 is the third flip, the innermost keyword, and the caret sits under its first
    // letter.
    EXPECT_EQ(errors, std::vector<std::string>{"p.zol:1:11 error: Query expansion too large\n"
                                               "flip flip flip currenttransform\n"
                                               "          ^                    "});
    EXPECT_EQ(parser.expansionCount, 101u);  // nothing more was parsed
    expectBalanced(parser);
}

// Nested transforms over a long body run out of tokens long before they run
// out of sub-parses: the parse stops at the first sub-parse past the token
// budget, with one error.
TEST(Transforms, ExpansionPastTheTokenBudgetIsOneError) {
    // Nested shifts over this body would cost 225 + 225 * 225 expansions, far more than the token
    // budget of 20,000 allows. The token budget is reached first.
    Parser parser;
    parser.scanLimit = 20'000;
    const ParsedQuery query = parser.parse(querySource("shift shift {Ka2 Kb2 Kc2 Kd2 Ke2 Kf2 Kg2 Kh2}"));
    EXPECT_TRUE(parser.errorSeen);
    EXPECT_TRUE(query.root->filters.empty());
    std::vector<std::string> errors;
    for (const Diagnostic& diagnostic : parser.diagnostics)
        if (diagnostic.severity == Severity::Error) errors.push_back(diagnostic.message.toUtf8());
    EXPECT_EQ(errors, std::vector<std::string>{"Query expansion too large"});
    // Both bounds show the parse stopped early: well under the full expansion count, and at most
    // one body past the token budget.
    EXPECT_LT(parser.expansionCount, 1000u);
    EXPECT_LT(parser.tokensScanned, 21'000u);  // at most one body past the budget
    expectBalanced(parser);
}

// Each query fails at a different depth of nesting. It must still leave exactly one diagnostic and
// a balanced parser, with no extra warning from the transforms it was inside.
TEST(Transforms, ErrorsLeaveTheStackAsItWas) {
    for (const char* query : {"rotate45 flip { Ka1 + }", "rotate45 notransform rotate90 restrict check",
                              "flip shift (", "rotate45 1 + flip"}) {
        SCOPED_TRACE(query);
        Parser parser;
        parser.parse(querySource(query));
        EXPECT_TRUE(parser.errorSeen);
        EXPECT_EQ(parser.diagnostics.size(), 1u);
        expectBalanced(parser);
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
