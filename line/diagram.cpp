// Writing a line automaton as a Graphviz digraph.

#include "line/diagram.h"

#include <cstdio>

#include "ast/unparse.h"

namespace orvanta::zol {

namespace {

// The graph label is written between header and headerRest, so header ends inside the opening
// quote of `label="` and headerRest begins by closing it.
constexpr std::string_view header =
    "digraph finite_state_machine {\n"
    "    rankdir=LR;\n"
    "    size=\"5,2\"\n"
    "    graph [fontsize=\"12\";fontname=\"mono\";label=\"";

constexpr std::string_view headerRest =
    "\"]\n"
    "    edge [fontsize=\"8\"]\n"
    "    node [shape = doublecircle,width=.4;height=.4,fixedsize=true];\n"
    "    node [fontsize=\"5\",width=.5,height=.5,fixedsize=true]\n"
    "    node [shape = circle];\n"
    "    weight=0\n"
    "\n";

// Appended only to states without a filter (start and end), drawing them as small double circles
// instead of the default plain circles.
constexpr std::string_view startEndAttributes = ";shape=doublecircle,width=.4;height=.4,fixedsize=true;fontsize=8";

// The query text of a node, its double quotes escaped for a quoted label.
std::string quotedText(const ZOLNode& node) {
    UnparseContext context;
    node.unparse(context);
    std::string text;
    text.reserve(context.output.size());
    // Each double quote gets a backslash in front; for example `a"b` becomes `a\"b`. Backslashes
    // are copied as they are, which is why closeLabel exists.
    for (const char c : context.output) {
        if (c == '"') text += '\\';
        text += c;
    }
    return text;
}

// A label ending in a backslash would escape its closing quote; a blank
// after it keeps the file readable.
void closeLabel(std::string& label) {
    if (!label.empty() && label.back() == '\\') label += ' ';
}

void appendName(std::string& out, const LineState& state) {
    out += "NODE_";
    out += std::to_string(state.number);
}

void appendEdge(std::string& out, const LineState& from, const LineState& to, std::string_view label) {
    out += "    ";
    appendName(out, from);
    out += " -> ";
    appendName(out, to);
    out += "[label=\"";
    out += label;
    out += "\"];\n";
}

bool contains(const std::vector<LineState*>& edges, const LineState* state) {
    for (const LineState* edge : edges)
        if (edge == state) return true;
    return false;
}

// The node line of one state and its edge lines.
void writeState(const LineState& state, std::string& out) {
    std::string label;
    // With no filter, a state with no successors is the end state and one with successors is the
    // start state.
    if (state.filter != nullptr)
        label = quotedText(*state.filter);
    else
        label = state.out.empty() && state.cout.empty() ? "End" : "Start";
    if (!state.atomicSlots.empty()) label += "\n[atomic]";
    if (state.linearized) label += "\n[linearized]";
    closeLabel(label);

    out += "    ";
    appendName(out, state);
    out += " [label=\"";
    out += label;
    out += '"';
    if (state.filter == nullptr) out += startEndAttributes;
    out += "];\n";
    // A target found in both lists is written once, labelled "0,1". The cout loop below skips such
    // targets, so it adds only the "1" edges.
    for (const LineState* target : state.out) appendEdge(out, state, *target, contains(state.cout, target) ? "0,1" : "0");
    for (const LineState* target : state.cout)
        if (!contains(state.out, target)) appendEdge(out, state, *target, "1");
}

}  // namespace

void dumpLineStatesDot(const LineState& state, std::vector<bool>& visited, std::string& out) {
    // An already visited state appends nothing, which lets a caller share `visited` across several
    // starting states.
    if (visited[state.number]) return;
    // Depth first without recursion: a chain of unrolled states is as long as
    // its repetition counts.
    struct Frame {
        const LineState* state;
        std::size_t nextEdge;  // into out, then cout
    };
    std::vector<Frame> stack;
    // The node line and its edge lines are written when a state is first reached, so output
    // follows the depth-first preorder.
    const auto enter = [&](const LineState& s) {
        writeState(s, out);
        visited[s.number] = true;
        stack.push_back({&s, 0});
    };
    enter(state);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::vector<LineState*>& skips = frame.state->out;
        const std::vector<LineState*>& matches = frame.state->cout;
        // Edge indexes run through `out` first, then `cout`. For example, with 2 skips and 1
        // match, indexes 0 and 1 read `out`, 2 reads `cout[0]`, and 3 finishes the frame.
        if (frame.nextEdge == skips.size() + matches.size()) {
            stack.pop_back();
            continue;
        }
        const LineState* target =
            frame.nextEdge < skips.size() ? skips[frame.nextEdge] : matches[frame.nextEdge - skips.size()];
        // Advanced before enter, because enter's push_back can reallocate the stack and leave
        // `frame` dangling.
        ++frame.nextEdge;
        if (!visited[target->number]) enter(*target);
    }
}

std::string lineDiagram(const LineNode& line) {
    std::string label = quotedText(line);
    closeLabel(label);
    std::string diagram;
    diagram += header;
    diagram += label;
    diagram += headerRest;
    // One more entry than the states, since the start state is numbered states.size().
    std::vector<bool> visited(line.states.size() + 1, false);
    // Without a start state, the diagram is only the header and the closing brace.
    if (line.startState) dumpLineStatesDot(*line.startState, visited, diagram);
    diagram += '}';
    return diagram;
}

void writeLineDiagram(const LineNode& line) {
    std::string diagram = lineDiagram(line);
    diagram += '\n';
    std::fwrite(diagram.data(), 1, diagram.size(), stderr);
    std::fflush(stderr);
}

}  // namespace orvanta::zol
