// The line matcher: entering states, one step per position, and the walk
// along the game tree.
//
// Two walks would recurse without a bound and are written with explicit
// stacks in the context's scratch storage instead, visiting in exactly the
// recursion's order:
//   - the closure over skip edges (a chain of optional states is as long as
//     its repetition counts), depth first in edge order, a state entered only
//     when its key is not in the set yet;
//   - the walk into variations (games nest variations without a limit):
//     pending walks on a stack, the continuation along the main line below
//     the variations, child 1 on top.

#include "line/match.h"

#include <algorithm>

#include "eval/evaluate.h"
#include "pgn/game_tree.h"

namespace orvanta::zol {

namespace {

bool keyBefore(const LineActiveEntry& entry, std::uint32_t state, std::int32_t branch) {
    return entry.state < state || (entry.state == state && entry.branch < branch);
}

LineActiveSet::iterator findKey(LineActiveSet& set, std::uint32_t state, std::int32_t branch) {
    return std::lower_bound(set.begin(), set.end(), std::pair{state, branch},
                            [](const LineActiveEntry& entry, const std::pair<std::uint32_t, std::int32_t>& key) {
                                return keyBefore(entry, key.first, key.second);
                            });
}

bool containsKey(LineActiveSet& set, std::uint32_t state, std::int32_t branch) {
    const auto at = findKey(set, state, branch);
    return at != set.end() && at->state == state && at->branch == branch;
}

// Stores `trail` under the key, replacing the trail of an entry there.
void storeEntry(LineActiveSet& set, std::uint32_t state, std::int32_t branch, const LineTrail& trail) {
    const auto at = findKey(set, state, branch);
    if (at != set.end() && at->state == state && at->branch == branch)
        at->trail = trail;
    else
        set.insert(at, LineActiveEntry{state, branch, trail});
}

// Adds the states of `numbers` (ascending, none in `set` under `branch`)
// with `trail`, merging from the back so that each entry moves at most once.
void mergeEntries(LineActiveSet& set, const std::vector<std::uint32_t>& numbers, std::int32_t branch,
                  const LineTrail& trail) {
    std::size_t kept = set.size();
    set.resize(kept + numbers.size());
    std::size_t to = set.size();
    std::size_t added = numbers.size();
    while (added > 0) {
        const std::uint32_t number = numbers[added - 1];
        if (kept > 0 && !keyBefore(set[kept - 1], number, branch)) {
            set[--to] = std::move(set[--kept]);
            continue;
        }
        LineActiveEntry& entry = set[--to];
        entry.state = number;
        entry.branch = branch;
        entry.trail = trail;
        --added;
    }
}

template <class Range>
void appendRanges(Range& to, const Range& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The current position reached the end state: does it replace the best end,
// or tie with it?
void judgeEnd(EvalContext& context, LineMatch& match, const LineTrail& trail) {
    const LineOptions& options = match.line->options;
    const std::uint32_t id = context.currentPositionId;
    const std::uint32_t ply = context.boardSnapshots[id].plyCount;
    bool replace = true;
    bool tie = false;
    if (match.found) {
        const std::uint32_t bestPly = context.boardSnapshots[match.bestEndId].plyCount;
        if (options.firstmatch) {
            replace = options.backward ? bestPly < ply : id < match.bestEndId;
        } else {
            tie = ply == bestPly;
            replace = (tie && id < match.bestEndId) || (options.backward ? ply < bestPly : ply > bestPly);
        }
    }
    std::vector<std::uint32_t>& ends = *match.endPositions;
    if (tie && context.keepAllBest) {
        const auto at = std::lower_bound(ends.begin(), ends.end(), id);
        if (at == ends.end() || *at != id) ends.insert(at, id);
    } else if (replace) {
        ends.assign(1, id);
    }
    const bool mergeComments = tie && context.keepAllBest && context.smartComments;
    if (replace) {
        LineTrail best = trail;
        if (mergeComments) {
            appendRanges(best.commentRanges, match.bestTrail.commentRanges);
            if (context.commitLog) appendRanges(best.sortRanges, match.bestTrail.sortRanges);
        }
        match.bestTrail = std::move(best);
        match.found = true;
        match.bestEnd = context.positions[id];
        match.bestEndId = id;
    } else if (mergeComments) {
        appendRanges(match.bestTrail.commentRanges, trail.commentRanges);
        if (context.commitLog) appendRanges(match.bestTrail.sortRanges, trail.sortRanges);
    }
}

// Evaluates the state's filter at the current position for one partial
// match: `out` becomes its trail after the attempt. True on success.
bool tryState(EvalContext& context, const LineState& state, const LinePositionRecord& record,
              const LineTrail& trail, LineTrail& out, Game& game) {
    out = trail;
    const auto comments = static_cast<std::uint32_t>(context.comments.size());
    const auto candidates = static_cast<std::uint32_t>(context.sortCandidates.size());
    VariableEnvironment& variables = context.variables;
    const std::uint32_t frame = variables.currentFrame;
    context.linePositionStack.push_back(record);
    variables.currentFrame = out.frame;
    const bool ownFrame = !state.atomicSlots.empty();
    if (ownFrame) {
        variables.pushFrame(state.atomicSlots);
        out.frame = variables.currentFrame;
    }
    Value value;
    evaluate(value, context, *state.filter, game);
    variables.currentFrame = frame;
    context.linePositionStack.pop_back();
    if (!value.isTruthy()) {
        // Nothing refers to the frame of a failed attempt; any line inside
        // the constituent has removed its own frames above it.
        if (ownFrame) variables.popFramesTo(out.frame);
        return false;
    }
    if (context.smartComments) {
        const auto newComments = static_cast<std::uint32_t>(context.comments.size());
        if (newComments > comments) out.commentRanges.emplace_back(comments, newComments);
        const auto newCandidates = static_cast<std::uint32_t>(context.sortCandidates.size());
        if (context.commitLog && newCandidates > candidates) out.sortRanges.emplace_back(candidates, newCandidates);
    }
    return true;
}

void enterMatchSuccessors(EvalContext& context, LineActiveSet& set, const LineState& state, const LineTrail& trail,
                          LineMatch& match, std::int32_t branch) {
    for (const LineState* successor : state.cout) lineEnterState(context, set, *successor, branch, trail, match, branch);
}

}  // namespace

LineActiveSet takeLineSet(EvalContext& context) {
    std::vector<LineActiveSet>& spares = context.lineScratch.spareSets;
    if (spares.empty()) return {};
    LineActiveSet set = std::move(spares.back());
    spares.pop_back();
    return set;
}

void giveLineSet(EvalContext& context, LineActiveSet&& set) {
    if (set.capacity() == 0) return;
    set.clear();
    context.lineScratch.spareSets.push_back(std::move(set));
}

void lineEnterState(EvalContext& context, LineActiveSet& set, const LineState& state, std::int32_t branch,
                    const LineTrail& trail, LineMatch& match, std::int32_t successorBranch) {
    storeEntry(set, state.number, branch, trail);
    if (state.isEnd()) judgeEnd(context, match, trail);

    // The states reached over skip edges all get the key branch
    // successorBranch. They are collected first and merged into the set
    // once: entered one by one, a long chain would shift the set each time.
    // Nothing here evaluates a filter, so no nested walk uses this storage.
    const LineNode& line = *match.line;
    LineScratch& scratch = context.lineScratch;
    if (scratch.closureMarks.size() <= line.states.size()) scratch.closureMarks.resize(line.states.size() + 1, 0);
    if (++scratch.closureEpoch == 0) {
        std::fill(scratch.closureMarks.begin(), scratch.closureMarks.end(), 0);
        scratch.closureEpoch = 1;
    }
    const std::uint32_t epoch = scratch.closureEpoch;
    auto& closure = scratch.closure;
    std::vector<std::uint32_t>& entered = scratch.closureEntered;
    closure.clear();
    entered.clear();
    closure.emplace_back(state.number, 0);
    while (!closure.empty()) {
        auto& [number, edge] = closure.back();
        const LineState& from = lineState(line, number);
        if (edge == from.out.size()) {
            closure.pop_back();
            continue;
        }
        const LineState& to = *from.out[edge++];
        if (scratch.closureMarks[to.number] == epoch || containsKey(set, to.number, successorBranch)) continue;
        scratch.closureMarks[to.number] = epoch;
        entered.push_back(to.number);
        if (to.isEnd()) judgeEnd(context, match, trail);
        closure.emplace_back(to.number, 0);
    }
    if (entered.empty()) return;
    std::sort(entered.begin(), entered.end());
    mergeEntries(set, entered, successorBranch, trail);
}

void lineStep(EvalContext& context, LineActiveSet& set, LineMatch& match, Game& game, std::int32_t branch,
              bool skip) {
    const LineNode& line = *match.line;
    const LineOptions& options = line.options;
    LineActiveSet next = takeLineSet(context);
    LineTrail tried;
    for (const LineActiveEntry& entry : set) {
        if (entry.branch != branch && entry.branch >= 0 && branch >= 0) continue;
        if (skip) {
            if (!containsKey(next, entry.state, -1)) storeEntry(next, entry.state, -1, entry.trail);
            continue;
        }
        const LineState& state = lineState(line, entry.state);
        if (state.filter == nullptr) continue;
        const std::uint32_t id = context.currentPositionId;
        if (!state.linearized) {
            if (tryState(context, state, LinePositionRecord{0, -1, false}, entry.trail, tried, game))
                enterMatchSuccessors(context, next, state, tried, match, -1);
            continue;
        }
        // Once per child move; the table row is read again after each attempt.
        std::size_t children = context.positions[id].node->children.size();
        if ((children > 1 && !context.hasVariations) || options.primary) children = std::min<std::size_t>(children, 1);
        for (std::size_t child = options.secondary ? 1 : 0; child < children; ++child) {
            const auto index = static_cast<std::int32_t>(child);
            if (tryState(context, state, LinePositionRecord{id, index, true}, entry.trail, tried, game))
                enterMatchSuccessors(context, next, state, tried, match, index);
        }
    }
    giveLineSet(context, std::move(set));
    set = std::move(next);
}

void advanceLine(EvalContext& context, LineActiveSet set, LineMatch& match, Game& game, std::int32_t sideToMatch,
                 std::int32_t branch) {
    const LineOptions& options = match.line->options;
    const std::uint32_t start = context.currentPositionId;
    std::vector<LinePendingWalk>& walks = context.lineScratch.walks;
    const std::size_t base = walks.size();
    walks.push_back(LinePendingWalk{start, branch, std::move(set)});
    while (walks.size() > base) {
        LinePendingWalk walk = std::move(walks.back());
        walks.pop_back();
        context.currentPositionId = walk.positionId;
        std::int32_t walkBranch = walk.branch;
        LineActiveSet& active = walk.set;
        for (;;) {
            const std::uint32_t id = context.currentPositionId;
            const auto side = static_cast<std::int32_t>(context.boardSnapshots[id].sideToMove);
            lineStep(context, active, match, game, walkBranch, sideToMatch != 2 && sideToMatch != side);
            if (active.empty()) break;
            const AnnotatedGameTreeNode* node = context.positions[context.currentPositionId].node;
            if (options.backward) {
                const AnnotatedGameTreeNode* parent = node->parent();
                if (parent == nullptr) break;
                context.currentPositionId = parent->positionId;
                walkBranch = 0;
                continue;
            }
            const std::size_t children = node->children.size();
            if (children == 0) break;
            if (children > 1 && context.hasVariations && !options.primary) {
                // Child 1's walk first, the main line's continuation last.
                const std::size_t continuation = walks.size();
                if (!options.secondary) walks.push_back(LinePendingWalk{node->child(0)->positionId, 0, {}});
                for (std::size_t child = children - 1; child >= 1; --child) {
                    LineActiveSet copy = takeLineSet(context);
                    copy = active;
                    walks.push_back(LinePendingWalk{node->child(static_cast<std::uint32_t>(child))->positionId,
                                                    static_cast<std::int32_t>(child), std::move(copy)});
                }
                if (!options.secondary) walks[continuation].set = std::move(active);
                break;
            }
            // A secondary line never follows a main-line move.
            if (options.secondary) break;
            context.currentPositionId = node->child(0)->positionId;
            walkBranch = 0;
        }
        giveLineSet(context, std::move(walk.set));
    }
    context.currentPositionId = start;
}

}  // namespace orvanta::zol
