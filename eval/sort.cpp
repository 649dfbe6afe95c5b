// Sort candidates and their merge into the tables, and numeric ranges.

#include "eval/sort.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "eval/messages.h"
#include "eval/positions.h"

namespace orvanta::zol {

namespace {

// A candidate whose key is less, by `SortKey::less`, than the row's best replaces both the key and
// the comments. With `keepAllBest`, an equal key (neither less than the other) puts its comments
// in front of those already kept. A key that is worse changes nothing.
template <class Row>
void mergeInto(Row& row, const SortCandidate& candidate, bool keepAllBest) {
    if (SortKey::less(candidate.key, row.best)) {
        row.best = candidate.key;
        row.comments = candidate.comments;
    } else if (keepAllBest && !SortKey::less(row.best, candidate.key)) {
        row.comments.insert(row.comments.begin(), candidate.comments.begin(), candidate.comments.end());
    }
}

// False for a non-numeric bound, and then `number` keeps its old value.
bool numericBound(EvalContext& context, const ZOLNode& bound, Game& game, std::int64_t& number) {
    Value value;
    if (evaluate(value, context, bound, game).type() != ValueType::Numeric) return false;
    number = value.asNumeric();
    return true;
}

// The comments made since `mark`: copied into a candidate with smart
// comments on, and then taken out of the context's list, so that they exist
// only with the candidate.
void takeComments(EvalContext& context, std::size_t mark, SortCandidate& candidate) {
    if (!context.smartComments) return;
    candidate.comments.assign(context.comments.begin() + static_cast<std::ptrdiff_t>(mark), context.comments.end());
}

// Called after `takeComments`, so the comments made during the evaluation live on only in the
// candidate. Without smart comments nothing is erased, and they stay in the context's list.
void dropComments(EvalContext& context, std::size_t mark) {
    if (context.smartComments)
        context.comments.erase(context.comments.begin() + static_cast<std::ptrdiff_t>(mark), context.comments.end());
}

// One move of a line as consecutivemoves compares them: its from-square,
// to-square and moving piece; captures, promotions and flags do not count.
struct LineMove {
    Move move;
    // The table entry of the node that holds the move; the run comments are placed at it.
    const PositionEntry* entry;
};

// `collectLine` masks each move with this, so two moves compare equal when only these bits match.
constexpr Move comparedMoveBits = 0xF0000FFFu;

// The moves from the first one after `ancestor` down to `node`'s, in order.
void collectLine(const EvalContext& context, const AnnotatedGameTreeNode* node,
                 const AnnotatedGameTreeNode* ancestor, std::vector<LineMove>& line) {
    line.clear();
    // Walks from `node` up to `ancestor`, which is left out. If `ancestor` is not above `node`,
    // the walk stops at the root.
    for (; node != nullptr && node != ancestor; node = node->parent())
        line.push_back(LineMove{node->move & comparedMoveBits, &context.positions[node->positionId]});
    // The walk collects moves newest first, so they are reversed to run oldest first.
    std::reverse(line.begin(), line.end());
}

// The longest run of equal consecutive moves of the two lines: its length
// and where it ends in each (the first cell of the largest count in the scan
// by rows, then columns). The table of run lengths is kept two rows at a
// time, so long lines cost time, not memory.
struct CommonRun {
    std::uint32_t length = 0;
    std::size_t endA = 0;
    std::size_t endB = 0;
};

// Example: a = [m1, m2, m3] and b = [m2, m3]. Cell (1, 0) gets 1, and (2, 1) gets previous[0] + 1
// = 2, so the result is length 2 with endA 2 and endB 1. Because only a strictly larger count
// replaces `best`, the first cell to reach a length is the one kept. An empty line gives length 0.
CommonRun longestCommonRun(const std::vector<LineMove>& a, const std::vector<LineMove>& b) {
    // Kept per thread so their memory is reused between calls; `assign` clears the values left
    // from the last call.
    thread_local std::vector<std::uint32_t> previous;
    thread_local std::vector<std::uint32_t> current;
    previous.assign(b.size(), 0);
    current.assign(b.size(), 0);
    CommonRun best;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::uint32_t count = 0;
            if (a[i].move == b[j].move) count = (i > 0 && j > 0 ? previous[j - 1] : 0) + 1;
            current[j] = count;
            if (count > best.length) best = CommonRun{count, i, j};
        }
        // The row just filled becomes `previous`. Every cell of the new `current` is written
        // before it is read.
        std::swap(previous, current);
    }
    return best;
}

void addRunComments(const ConsecutivemovesNode& node, const std::vector<LineMove>& a,
                    const std::vector<LineMove>& b, const CommonRun& run, SortCandidate& candidate) {
    // Example: endA 2 with length 2 gives startA 1. With length 0 the loop below does not run.
    const std::size_t startA = run.endA + 1 - run.length;
    const std::size_t startB = run.endB + 1 - run.length;
    for (std::uint32_t k = 1; k <= run.length; ++k) {
        // The moves of the run are numbered from 1, and each number labels a comment at the move
        // in each line.
        const std::string suffix = "-move[" + std::to_string(k) + "]";
        candidate.comments.push_back(CommentRecord{ConsecutivemovesSourceComment,
                                                   ZolString::fromUtf8(node.sourceName + suffix),
                                                   *a[startA + k - 1].entry});
        candidate.comments.push_back(CommentRecord{ConsecutivemovesTargetComment,
                                                   ZolString::fromUtf8(node.targetName + suffix),
                                                   *b[startB + k - 1].entry});
    }
}

}  // namespace

// The body's value stays in `out` whatever its type. Only a number or a string becomes a
// candidate, whose key ascends for a `min` sort.
void evaluateSort(Value& out, EvalContext& context, const SortNode& node, Game& game) {
    const std::size_t mark = context.comments.size();
    evaluate(out, context, *node.body, game);
    if (out.type() == ValueType::Numeric || out.type() == ValueType::String) {
        SortCandidate candidate;
        candidate.table = SortCandidateRow;
        if (out.type() == ValueType::Numeric) candidate.key.value.emplace(out.asNumeric());
        else candidate.key.value.emplace(out.asString());
        candidate.key.ascending = node.min;
        candidate.row = node.tableId;
        takeComments(context, mark, candidate);
        context.sortCandidates.push_back(std::move(candidate));
    }
    dropComments(context, mark);
}

void evaluateConsecutivemoves(Value& out, EvalContext& context, const ConsecutivemovesNode& node, Game& game) {
    const std::size_t mark = context.comments.size();
    Value first;
    Value second;
    evaluate(first, context, *node.first, game);
    evaluate(second, context, *node.second, game);
    if (first.type() != ValueType::Position || second.type() != ValueType::Position) return;
    const PositionEntry& a = first.asPosition();
    const PositionEntry& b = second.asPosition();
    const PositionEntry& common = commonAncestor(context, a, b);
    // When one position lies on the other's line, or both share one node, there are no two
    // branches to compare.
    if (common.node == a.node || common.node == b.node) return;
    thread_local std::vector<LineMove> lineA;
    thread_local std::vector<LineMove> lineB;
    collectLine(context, a.node, common.node, lineA);
    collectLine(context, b.node, common.node, lineB);
    const CommonRun run = longestCommonRun(lineA, lineB);
    if (node.range) {
        std::int64_t low = 0;
        std::int64_t high = 0;
        // A failing range, or a run length outside it, returns at once. Like the returns above,
        // this skips `dropComments`, so comments made since `mark` stay in the context's list.
        if (!evaluateRangeOperands(context, *node.range, game, low, high) || run.length < low || run.length > high)
            return;
    }
    SortCandidate candidate;
    candidate.table = ConsecutivemovesCandidate;
    candidate.key.value.emplace(static_cast<std::int64_t>(run.length));
    // Longer runs are wanted, as in a descending sort.
    candidate.key.ascending = false;
    candidate.row = node.tableId;
    takeComments(context, mark, candidate);
    // The run comments follow any comments taken from the operands.
    if (!node.quiet && !context.quiet) addRunComments(node, lineA, lineB, run, candidate);
    context.sortCandidates.push_back(std::move(candidate));
    dropComments(context, mark);
    // A candidate is pushed even for a run of length 0, but only a nonzero run gives `out` a
    // value.
    if (run.length != 0) out = Value::makeNumeric(run.length);
}

// Candidates are merged in the order they were made. One whose row is beyond its table is skipped.
void mergeSortCandidates(EvalContext& context, ParsedQuery& query) {
    for (const SortCandidate& candidate : context.sortCandidates) {
        if (candidate.table == SortCandidateRow) {
            if (candidate.row < query.sortRows.size())
                mergeInto(query.sortRows[candidate.row], candidate, context.keepAllBest);
        } else if (candidate.row < query.consecutivemovesRows.size()) {
            mergeInto(query.consecutivemovesRows[candidate.row], candidate, context.keepAllBest);
        }
    }
}

// A missing or non-numeric low bound fails the range. A missing high bound makes the range a
// single number, so a range of just 3 gives low 3 and high 3. The low bound is evaluated before
// the high one.
bool evaluateRangeOperands(EvalContext& context, const RangeNode& range, Game& game, std::int64_t& low,
                           std::int64_t& high) {
    if (!range.low || !numericBound(context, *range.low, game, low)) return false;
    if (!range.high) {
        high = low;
        return true;
    }
    return numericBound(context, *range.high, game, high);
}

}  // namespace orvanta::zol
