// Node classes of the `line` filter, and the automaton its node owns.
//
// A `line` filter is a pattern over consecutive positions: constituents (one
// filter each) and parenthesised groups of constituents, each with an
// optional repetition. The line handler (line/parse.cpp) builds the nodes and
// compiles them into a nondeterministic automaton of LineStates
// (line/automaton.cpp), which the node owns and the matcher walks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ast/node.h"
#include "ast/structure.h"

namespace orvanta::zol {

// The option words of a line filter, one flag each. Keep the order: the
// evaluator copies the record as a whole.
struct LineOptions {
    bool backward = false;  // the constituents are introduced by "<--"
    bool firstmatch = false;
    bool lastposition = false;
    bool singlecolor = false;
    bool nestban = false;
    bool primary = false;
    bool secondary = false;
    bool quiet = false;
    bool nonatomic = false;
    bool nolinearize = false;
};

// The repetition suffix of a constituent or group.
enum class LineRepetition : std::uint32_t {
    None = 0,
    Optional = 1,  // ?
    Plus = 2,      // +
    Star = 3,      // *
    Counted = 4,   // {m,n}: a minimum and a maximum, at least one of them
};

// Counts of a counted repetition lie in [0, maxLineCount].
inline constexpr std::uint32_t maxLineCount = 9999;

// One state of a line automaton. A state stands for "this constituent is to
// be matched at the current position". `out` edges are followed without
// consuming a position (the constituent is skipped); `cout` edges after the
// filter matched, to be matched at the next position.
//
// `number` identifies the state within its automaton: the end state is 0,
// the others follow in creation order and the start state comes last. Both
// edge lists are kept sorted by it, which fixes the order in which the
// matcher and the diagram visit successors on every run.
struct LineState {
    const ZOLNode* filter = nullptr;  // the constituent's filter, not owned; null for Start and End
    std::vector<LineState*> out;
    std::vector<LineState*> cout;
    std::vector<std::uint32_t> atomicSlots;  // ascending
    bool linearized = false;
    std::uint32_t number = 0;

    // The end of a line: no filter and no edges. No construction step gives
    // the end state an edge, so this test is exact.
    bool isEnd() const { return filter == nullptr && out.empty() && cout.empty(); }
};

// Adds `target` to an edge list unless it is there, keeping the list sorted
// by state number.
void addLineEdge(std::vector<LineState*>& edges, LineState* target);

// The suffix text of a repetition: "", "?", "+", "*", "{3}", "{2,}", "{,4}" or
// "{2,4}".
std::string lineRepetitionText(LineRepetition repetition, const std::optional<std::uint32_t>& minCount,
                               const std::optional<std::uint32_t>& maxCount);

// `line [range] [options] --> constituent --> ...`. Static type Numeric, or
// Position with `lastposition`.
class LineNode final : public ZOLNode {
public:
    LineNode() : ZOLNode(NodeKind::Line, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList constituents;  // LineConstituentNodes and LineGroupNodes, as written
    std::unique_ptr<RangeNode> range;  // may be empty
    std::unique_ptr<LineState> startState;
    // Every other state, the end state first, in order of their numbers.
    std::vector<std::unique_ptr<LineState>> states;
    LineOptions options;
};

// One constituent: a filter and its repetition.
class LineConstituentNode final : public ZOLNode {
public:
    LineConstituentNode() : ZOLNode(NodeKind::LineConstituent) {}
    void unparse(UnparseContext& context) const override;
    // The filter is labelled with the atomic slots and the linearized mark.
    void dump(AstPrinter& printer, bool isLast) const override;

    LineRepetition repetition = LineRepetition::None;
    std::unique_ptr<ZOLNode> filter;
    std::optional<std::uint32_t> minCount;  // counted repetitions only
    std::optional<std::uint32_t> maxCount;
    // The filter holds a move filter over the game's moves, and the line
    // does not say `nolinearize`: the matcher tries it once per move.
    bool linearized = false;
    // The slots of the variables the filter modifies, ascending; empty with
    // `nonatomic`.
    std::vector<std::uint32_t> atomicSlots;
};

// A parenthesised group of constituents and its repetition.
class LineGroupNode final : public ZOLNode {
public:
    LineGroupNode() : ZOLNode(NodeKind::LineGroup) {}
    // The constituents are joined by the arrow of the line.
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList constituents;
    bool backward = false;  // the line's constituents are introduced by "<--"
    LineRepetition repetition = LineRepetition::None;
    std::optional<std::uint32_t> minCount;
    std::optional<std::uint32_t> maxCount;
};

}  // namespace orvanta::zol
