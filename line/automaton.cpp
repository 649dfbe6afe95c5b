// The construction of line automata, state by state.
//
// Every state stands for one constituent at one place of the unrolled
// pattern. With p the successor (the entry of what follows):
//   a     q.cout = {p}
//   a?    q.cout = {p}, q.out = {p}
//   a+    q.cout = {p, q}
//   a*    q.out = {p}, q.cout = {q}
//   a{m,n}  n - m optional copies in front of p, then m mandatory copies in
//           front of those; without a maximum one starred copy instead of the
//           optional ones.
// A group compiles its constituents into a chain in front of p, with entry e
// and last state l (the first state the chain created, the one through which
// it reaches p); its repetition adds edges between e, l and p, and a counted
// group unrolls whole chains the way a counted constituent unrolls states.
//
// Groups nest as deep as the parser let them (each level counts against its
// nesting limit), so the recursion over groups is bounded; repetitions and
// chains are loops.

#include "line/automaton.h"

#include <cassert>
#include <limits>

namespace orvanta::zol {

namespace {

constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > saturated - b ? saturated : a + b; }

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > saturated / b ? saturated : a * b;
}

// How many copies a repetition makes of what it repeats: n for a maximum n,
// m + 1 (m mandatory and one starred) without one.
std::uint64_t copiesOf(LineRepetition repetition, const std::optional<std::uint32_t>& minCount,
                       const std::optional<std::uint32_t>& maxCount) {
    if (repetition != LineRepetition::Counted) return 1;
    if (maxCount) return *maxCount;
    return std::uint64_t{minCount.value_or(0)} + 1;
}

class Builder {
public:
    Builder(std::vector<std::unique_ptr<LineState>>& states, bool nolinearize)
        : states_(states), nolinearize_(nolinearize) {}

    LineState* build(const ZOLNode& node, LineState* p) {
        if (node.kind == NodeKind::LineConstituent) {
            const auto& constituent = static_cast<const LineConstituentNode&>(node);
            if (constituent.repetition != LineRepetition::Counted)
                return single(constituent, constituent.repetition, p);
            return unroll(constituent.minCount, constituent.maxCount, p,
                          [&](LineRepetition kind, LineState* next) { return single(constituent, kind, next); });
        }
        if (node.kind == NodeKind::LineGroup) {
            const auto& group = static_cast<const LineGroupNode&>(node);
            if (group.repetition != LineRepetition::Counted) return chain(group, group.repetition, p);
            return unroll(group.minCount, group.maxCount, p,
                          [&](LineRepetition kind, LineState* next) { return chain(group, kind, next); });
        }
        return nullptr;
    }

private:
    LineState* create(const LineConstituentNode& constituent) {
        auto state = std::make_unique<LineState>();
        state->filter = constituent.filter.get();
        state->atomicSlots = constituent.atomicSlots;
        state->linearized = constituent.linearized && !nolinearize_;
        state->number = static_cast<std::uint32_t>(states_.size());
        states_.push_back(std::move(state));
        return states_.back().get();
    }

    // One state for the constituent, with the edges of an uncounted repetition.
    LineState* single(const LineConstituentNode& constituent, LineRepetition kind, LineState* p) {
        LineState* const q = create(constituent);
        switch (kind) {
        case LineRepetition::Optional:
            addLineEdge(q->out, p);
            addLineEdge(q->cout, p);
            break;
        case LineRepetition::Plus:
            addLineEdge(q->cout, p);
            addLineEdge(q->cout, q);
            break;
        case LineRepetition::Star:
            addLineEdge(q->out, p);
            addLineEdge(q->cout, q);
            break;
        case LineRepetition::None:
        case LineRepetition::Counted:
            addLineEdge(q->cout, p);
            break;
        }
        return q;
    }

    // The group's constituents as a chain in front of p, with the edges of an
    // uncounted repetition. A chain that creates no state gets no edges.
    LineState* chain(const LineGroupNode& group, LineRepetition kind, LineState* p) {
        const std::size_t first = states_.size();
        LineState* e = p;
        for (auto child = group.constituents.rbegin(); child != group.constituents.rend(); ++child)
            e = build(**child, e);
        if (states_.size() == first) return e;
        LineState* const l = states_[first].get();
        switch (kind) {
        case LineRepetition::Optional:
            addLineEdge(e->out, p);
            break;
        case LineRepetition::Star:
            addLineEdge(e->out, p);
            [[fallthrough]];
        case LineRepetition::Plus:
            // The skip edge lets a match that passes over the group's last
            // state start the group again at the same position.
            addLineEdge(l->cout, e);
            if (!l->out.empty()) addLineEdge(l->out, e);
            break;
        case LineRepetition::None:
        case LineRepetition::Counted:
            break;
        }
        return e;
    }

    // Copies made by `copy(kind, successor)`, in front of p: a starred one
    // (no maximum) or the optional ones, then the mandatory ones.
    template <class Copy>
    LineState* unroll(const std::optional<std::uint32_t>& minCount, const std::optional<std::uint32_t>& maxCount,
                      LineState* p, Copy copy) {
        const std::uint32_t mandatory = minCount.value_or(0);
        if (!maxCount) {
            p = copy(LineRepetition::Star, p);
        } else {
            for (std::uint32_t i = mandatory; i < *maxCount; ++i) p = copy(LineRepetition::Optional, p);
        }
        for (std::uint32_t i = 0; i < mandatory; ++i) p = copy(LineRepetition::None, p);
        return p;
    }

    std::vector<std::unique_ptr<LineState>>& states_;
    bool nolinearize_;
};

}  // namespace

std::uint64_t countLineStates(const ZOLNode& node) {
    if (node.kind == NodeKind::LineConstituent) {
        const auto& constituent = static_cast<const LineConstituentNode&>(node);
        return copiesOf(constituent.repetition, constituent.minCount, constituent.maxCount);
    }
    if (node.kind != NodeKind::LineGroup) return 0;
    const auto& group = static_cast<const LineGroupNode&>(node);
    std::uint64_t chain = 0;
    for (const auto& child : group.constituents) chain = saturatingAdd(chain, countLineStates(*child));
    return saturatingMultiply(chain, copiesOf(group.repetition, group.minCount, group.maxCount));
}

std::uint64_t countLineStates(const LineNode& line) {
    std::uint64_t total = 2;  // start and end
    for (const auto& constituent : line.constituents) total = saturatingAdd(total, countLineStates(*constituent));
    return total;
}

LineState* buildLineStates(const ZOLNode& node, std::vector<std::unique_ptr<LineState>>& states,
                           LineState* successor, bool nolinearize) {
    return Builder(states, nolinearize).build(node, successor);
}

void buildLineAutomaton(LineNode& line, std::uint64_t expectedStates) {
    line.states.clear();
    line.states.reserve(expectedStates > 0 ? expectedStates - 1 : 1);
    line.states.push_back(std::make_unique<LineState>());  // the end state, number 0
    LineState* entry = line.states.front().get();
    Builder builder(line.states, line.options.nolinearize);
    for (auto constituent = line.constituents.rbegin(); constituent != line.constituents.rend(); ++constituent) {
        entry = builder.build(**constituent, entry);
        assert(entry != nullptr && "a line holds constituents and groups only");
    }
    line.startState = std::make_unique<LineState>();
    line.startState->number = static_cast<std::uint32_t>(line.states.size());
    addLineEdge(line.startState->out, entry);
}

}  // namespace orvanta::zol
