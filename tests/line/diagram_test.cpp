// The Graphviz diagrams of line automata: the whole text for one line, the
// edge lines and labels of the others, the executable's --dump-nfa-diagrams
// exit, and Graphviz's dot drawing every diagram written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "line/diagram.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"
#include "tests/line/line_query.h"

namespace orvanta::zol::testing {
namespace {

const std::string checkDiagram =
    "digraph finite_state_machine {\n"
    "    rankdir=LR;\n"
    "    size=\"5,2\"\n"
    "    graph [fontsize=\"12\";fontname=\"mono\";label=\"line --> check\"]\n"
    "    edge [fontsize=\"8\"]\n"
    "    node [shape = doublecircle,width=.4;height=.4,fixedsize=true];\n"
    "    node [fontsize=\"5\",width=.5,height=.5,fixedsize=true]\n"
    "    node [shape = circle];\n"
    "    weight=0\n"
    "\n"
    "    NODE_2 [label=\"Start\";shape=doublecircle,width=.4;height=.4,fixedsize=true;fontsize=8];\n"
    "    NODE_2 -> NODE_1[label=\"0\"];\n"
    "    NODE_1 [label=\"check\"];\n"
    "    NODE_1 -> NODE_0[label=\"1\"];\n"
    "    NODE_0 [label=\"End\";shape=doublecircle,width=.4;height=.4,fixedsize=true;fontsize=8];\n"
    "}";

std::string diagramOf(std::string_view query) {
    const ParseRun run = parseQuery(query);
    const LineNode* line = lastLine(run);
    return line == nullptr ? "" : lineDiagram(*line);
}

// The lines of `text` that contain `part`, in order.
std::vector<std::string> linesWith(const std::string& text, std::string_view part) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const std::string line = text.substr(from, to - from);
        if (line.find(part) != std::string::npos) lines.push_back(line);
        from = to + 1;
    }
    return lines;
}

TEST(LineDiagram, OneConstituent) { EXPECT_EQ(diagramOf("line --> check"), checkDiagram); }

TEST(LineDiagram, EdgeOrder) {
    struct Case {
        const char* query;
        std::vector<std::string> lines;  // node and edge lines below the header
    };
    const Case cases[] = {
        {"line --> check{2,3}",
         {"    NODE_4 -> NODE_3[label=\"0\"];", "    NODE_3 -> NODE_2[label=\"1\"];",
          "    NODE_2 -> NODE_1[label=\"1\"];", "    NODE_1 -> NODE_0[label=\"0,1\"];"}},
        {"line --> (check --> mate)+",
         {"    NODE_3 -> NODE_2[label=\"0\"];", "    NODE_2 -> NODE_1[label=\"1\"];",
          "    NODE_1 -> NODE_0[label=\"1\"];", "    NODE_1 -> NODE_2[label=\"1\"];"}},
        {"line --> check+ --> mate?",
         {"    NODE_3 -> NODE_2[label=\"0\"];", "    NODE_2 -> NODE_1[label=\"1\"];",
          "    NODE_2 -> NODE_2[label=\"1\"];", "    NODE_1 -> NODE_0[label=\"0,1\"];"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(linesWith(diagramOf(c.query), " -> "), c.lines);
    }
    // End's line follows the edges of the state that leads to it.
    const std::vector<std::string> nodes = linesWith(diagramOf("line --> (check --> mate)+"), " [label=");
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[3].substr(0, 30), "    NODE_0 [label=\"End\";shape=");
    const std::string text = diagramOf("line --> (check --> mate)+");
    EXPECT_LT(text.find("NODE_1 -> NODE_2"), text.find("NODE_0 [label"));
}

TEST(LineDiagram, Labels) {
    struct Case {
        const char* query;
        const char* state;  // the node line of state 1
        const char* graph;  // the graph label
    };
    const Case cases[] = {
        {"x = 0 line --> x = ply", "    NODE_1 [label=\"x = ply\n[atomic]\"];", "line --> x = ply"},
        {"line --> move from e2", "    NODE_1 [label=\"move from e2\n[linearized]\"];", "line --> move from e2"},
        {"x = 0 line --> {x = 1 move from e2}", "    NODE_1 [label=\"{ x = 1 move from e2 }\n[atomic]\n[linearized]\"];",
         "line --> { x = 1 move from e2 }"},
        {"line --> \"a\" == \"b\"", "    NODE_1 [label=\"\\\"a\\\" == \\\"b\\\"\"];",
         "line --> \\\"a\\\" == \\\"b\\\""},
        // A trailing backslash gets a blank, so that it does not escape the quote.
        {"line --> \\\\", "    NODE_1 [label=\"\\\\ \"];", "line --> \\\\ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string text = diagramOf(c.query);
        EXPECT_NE(text.find(c.state), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("label=\"") + c.graph + "\"]\n"), std::string::npos) << text;
    }
}

// A long chain of unrolled states is written without deep recursion.
TEST(LineDiagram, LongChain) {
    const std::string text = diagramOf("line --> check{9999} --> mate{9999}");
    EXPECT_EQ(linesWith(text, "[label=\"check\"]").size(), 9999u);
    EXPECT_EQ(linesWith(text, " -> ").size(), 20000u - 1);
}

// The path of Graphviz's dot, or "" when it is not installed.
std::string dotProgram() {
    for (const char* path : {"/usr/bin/dot", "/usr/local/bin/dot"})
        if (std::filesystem::exists(path)) return path;
    return "";
}

// The diagrams in `text`, each from its first line to the next diagram's.
std::vector<std::string> diagramsIn(const std::string& text) {
    static const std::string first = "digraph finite_state_machine {";
    std::vector<std::string> diagrams;
    for (std::size_t at = text.find(first); at != std::string::npos;) {
        const std::size_t next = text.find(first, at + first.size());
        diagrams.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return diagrams;
}

// --dump-nfa-diagrams prints the banner, writes each diagram to standard
// error as the line filter is parsed, and exits; dot draws every diagram. The
// header fixes the node sizes, so dot warns about labels longer than a node,
// and warnings are all it may print.
TEST(LineDiagram, Executable) {
    struct Case {
        const char* query;
        std::size_t diagrams;
        int status = 0;
    };
    const Case cases[] = {
        {"line --> check", 1},
        // The quiet parse of the body and both copies.
        {"flipcolor line --> check", 3},
        {"line --> line --> check", 2},
        {"x = 0 y = 0 line --> {y = 1 x = 2 move from e2} --> \"a\" == \"b\" --> (check --> mate{2,})*", 1},
        {"line --> \\\\", 1},
        {"check", 0},
        {"line --> check{5,2}", 0, 1},
    };
    const std::string dot = dotProgram();
    EXPECT_NE(dot, "") << "Graphviz's dot is not installed; scripts/test installs it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        TempDir dir;
        dir.write("q.zol", c.query);
        const ProgramResult result = runProgram({"--dump-nfa-diagrams", "q.zol"}, {"LC_ALL=C"}, dir.path().string());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out.substr(0, 20), "Dravi version 1.0.6\n");
        EXPECT_EQ(linesWith(result.err, "digraph finite_state_machine {").size(), c.diagrams);
        if (std::string(c.query) == "line --> check") {
            EXPECT_EQ(result.err, checkDiagram + "\n");
        }
        const std::vector<std::string> diagrams = diagramsIn(result.err);
        for (std::size_t i = 0; i < diagrams.size() && !dot.empty(); ++i) {
            const std::string file = dir.write("q" + std::to_string(i) + ".dot", diagrams[i]);
            const ProgramResult drawn = runProgram({"-Tsvg", file}, {"LC_ALL=C"}, "", dot);
            EXPECT_EQ(drawn.status, 0) << "diagram " << i << ": " << drawn.err;
            EXPECT_NE(drawn.out.find("</svg>"), std::string::npos) << "diagram " << i << ": " << drawn.out;
            for (const std::string& line : linesWith(drawn.err, ""))
                EXPECT_TRUE(line.starts_with("Warning: ")) << "diagram " << i << ": " << line;
        }
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
