// The automata that line filters compile to, compared as edge lists by state
// number, and the state counts the line handler predicts for them.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "line/automaton.h"
#include "tests/line/line_query.h"

namespace orvanta::zol::testing {
namespace {

std::string targets(const std::vector<LineState*>& edges) {
    std::string text;
    for (const LineState* target : edges) {
        if (!text.empty()) text += ',';
        text += std::to_string(target->number);
    }
    return text;
}

// "1:o{0}c{0,1} 2:o{1}": every state with edges, in number order (Start
// last), its `out` targets after "o" and its `cout` targets after "c".
std::string edgeList(const LineNode& line) {
    std::string text;
    const auto add = [&](const LineState& state) {
        if (state.out.empty() && state.cout.empty()) return;
        if (!text.empty()) text += ' ';
        text += std::to_string(state.number) + ':';
        if (!state.out.empty()) text += "o{" + targets(state.out) + '}';
        if (!state.cout.empty()) text += "c{" + targets(state.cout) + '}';
    };
    for (const auto& state : line.states) add(*state);
    add(*line.startState);
    return text;
}

TEST(LineAutomaton, Shapes) {
    struct Case {
        const char* query;
        const char* edges;
    };
    const Case cases[] = {
        {"line --> check --> mate", "1:c{0} 2:c{1} 3:o{2}"},
        {"line --> check? --> mate", "1:c{0} 2:o{1}c{1} 3:o{2}"},
        {"line --> check+", "1:c{0,1} 2:o{1}"},
        {"line --> check*", "1:o{0}c{1} 2:o{1}"},
        // Counted: optional copies next to the successor, mandatory ones in front.
        {"line --> check{2,3}", "1:o{0}c{0} 2:c{1} 3:c{2} 4:o{3}"},
        {"line --> check{2,}", "1:o{0}c{1} 2:c{1} 3:c{2} 4:o{3}"},
        {"line --> check{,2}", "1:o{0}c{0} 2:o{1}c{1} 3:o{2}"},
        {"line --> check{2}", "1:c{0} 2:c{1} 3:o{2}"},
        // Groups.
        {"line --> (check --> mate)", "1:c{0} 2:c{1} 3:o{2}"},
        {"line --> (check --> mate)?", "1:c{0} 2:o{0}c{1} 3:o{2}"},
        {"line --> (check --> mate)+", "1:c{0,2} 2:c{1} 3:o{2}"},
        {"line --> (check --> mate?)+", "1:o{0,2}c{0,2} 2:c{1} 3:o{2}"},
        {"line --> (check)*", "1:o{0,1}c{0,1} 2:o{1}"},
        {"line --> (check --> mate{2}){2,}",
         "1:c{0,3} 2:c{1} 3:o{0}c{2} 4:c{3} 5:c{4} 6:c{5} 7:c{6} 8:c{7} 9:c{8} 10:o{9}"},
        {"line --> (check){1,2}", "1:o{0}c{0} 2:c{1} 3:o{2}"},
        {"line --> ((check --> mate)+)?", "1:c{0,2} 2:o{0}c{1} 3:o{2}"},
        // A chain without states gets no edges of its repetition.
        {"line --> (check{0})+ --> mate", "1:c{0} 2:o{1}"},
        {"line --> check{0} --> mate{,0} --> (stalemate){0}", "1:o{0}"},
        {"line <-- check <-- mate", "1:c{0} 2:c{1} 3:o{2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        const LineNode* line = lastLine(run);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(edgeList(*line), c.edges);
        // The end state is the only state without edges, numbered 0; the start
        // state is numbered after the others.
        ASSERT_FALSE(line->states.empty());
        EXPECT_TRUE(line->states.front()->isEnd());
        EXPECT_EQ(line->startState->number, line->states.size());
        for (std::size_t i = 0; i < line->states.size(); ++i) {
            EXPECT_EQ(line->states[i]->number, i);
            EXPECT_EQ(line->states[i]->filter == nullptr, i == 0);
        }
    }
}

// Each state carries its constituent's atomic slots and linearized mark;
// nolinearize clears the mark on every state.
TEST(LineAutomaton, StateMarks) {
    struct Case {
        const char* query;
        std::vector<std::uint32_t> slots;  // of the last state created
        bool linearized;
    };
    const Case cases[] = {
        {"line --> move from e2", {}, true},
        {"line nolinearize --> move from e2", {}, false},
        {"line --> (move from e2)+", {}, true},
        {"x = 0 line --> x = ply", {0}, false},
        {"x = 0 line nonatomic --> x = ply", {}, false},
        {"x = 0 y = 0 line --> {y = 1 x = 2 move legal from e2}", {0, 1}, false},
        {"x = 0 y = 0 line --> {y = 1 x = 2 move from e2}{3}", {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        const LineNode* line = lastLine(run);
        ASSERT_NE(line, nullptr);
        for (std::size_t i = 1; i < line->states.size(); ++i) {
            EXPECT_EQ(line->states[i]->atomicSlots, c.slots);
            EXPECT_EQ(line->states[i]->linearized, c.linearized);
        }
    }
}

// The count the handler checks before building equals what it builds.
TEST(LineAutomaton, PredictedStateCounts) {
    struct Case {
        const char* query;
        std::uint64_t states;
    };
    const Case cases[] = {
        {"line --> check", 3},
        {"line --> check{2,3} --> mate{2,}", 8},
        {"line --> (check --> mate{2}){2,}", 11},
        {"line --> ((check --> mate?){3} --> stalemate{,4})*", 2 + 10},
        {"line --> ((check{5}){4,}){3}", 2 + 75},
        {"line --> check{0} --> (mate){,0}", 2},
        {"line --> check{9999} --> mate{9999}", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        const LineNode* line = lastLine(run);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(countLineStates(*line), c.states);
        EXPECT_EQ(line->states.size() + 1, c.states);
        EXPECT_EQ(run.parser->lineStateCount, c.states);
    }
}

// Counts multiply through nested groups without wrapping round.
TEST(LineAutomaton, CountsSaturate) {
    auto inner = std::make_unique<LineConstituentNode>();
    inner->repetition = LineRepetition::Counted;
    inner->maxCount = maxLineCount;
    std::unique_ptr<ZOLNode> node = std::move(inner);
    for (int level = 0; level < 6; ++level) {
        auto group = std::make_unique<LineGroupNode>();
        group->repetition = LineRepetition::Counted;
        group->minCount = maxLineCount;
        group->constituents.push_back(std::move(node));
        group->constituents.push_back(std::make_unique<LineConstituentNode>());
        node = std::move(group);
    }
    EXPECT_EQ(countLineStates(*node), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace orvanta::zol::testing
