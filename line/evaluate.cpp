// The value of a `line` filter at the current position: the matcher's best
// line, measured, checked against the range, its atomic variables copied
// back, its positions marked for `nestban`, its comments kept and its own
// comments added. No line: no value.
//
// Every path out leaves the variable environment with the frames and the
// current frame it had on entry.

#include "line/evaluate.h"

#include <algorithm>
#include <string>

#include "eval/messages.h"
#include "eval/sort.h"
#include "line/match.h"
#include "pgn/game_tree.h"
#include "values/format.h"

namespace orvanta::zol {

namespace {

// The number of positions of a line whose end is `end`.
std::int64_t lineLength(const EvalContext& context, const LineOptions& options, std::uint32_t start,
                        std::uint32_t end) {
    const std::int64_t startPly = context.boardSnapshots[start].plyCount;
    const std::int64_t endPly = context.boardSnapshots[end].plyCount;
    const std::int64_t plies = options.backward ? startPly - endPly : endPly - startPly;
    return options.singlecolor ? (plies + 2) / 2 : plies + 1;
}

// Marks the positions from each end back to the start (with singlecolor
// every second one) as covered by this filter's lines.
void markNestban(EvalContext& context, const LineNode& line, std::uint32_t start,
                 const std::vector<std::uint32_t>& ends) {
    std::vector<std::uint32_t>& marks = context.lineNestbanMarks[&line];
    const AnnotatedGameTreeNode* const startNode = context.positions[start].node;
    const auto mark = [&](const AnnotatedGameTreeNode* node) {
        const std::uint32_t id = node == startNode ? start : node->positionId;
        const auto at = std::lower_bound(marks.begin(), marks.end(), id);
        if (at == marks.end() || *at != id) marks.insert(at, id);
    };
    for (const std::uint32_t end : ends) {
        const AnnotatedGameTreeNode* node = context.positions[end].node;
        while (node != nullptr) {
            mark(node);
            if (node == startNode) break;
            const AnnotatedGameTreeNode* parent = node->parent();
            if (!line.options.singlecolor || parent == nullptr) {
                node = parent;
                continue;
            }
            if (parent == startNode) {
                mark(parent);
                break;
            }
            node = parent->parent();
        }
    }
}

bool isMarked(const EvalContext& context, const LineNode& line, std::uint32_t id) {
    const auto marks = context.lineNestbanMarks.find(&line);
    return marks != context.lineNestbanMarks.end() && std::binary_search(marks->second.begin(), marks->second.end(), id);
}

// Keeps, of the comments (and with the commit log the sort candidates) made
// since `comments` (`candidates`), only those of the best line.
void keepBestLineRecords(EvalContext& context, const LineTrail& best, std::size_t comments, std::size_t candidates) {
    const auto keep = [](auto& list, const auto& ranges, std::size_t from) {
        std::remove_reference_t<decltype(list)> kept;
        for (const auto& [first, end] : ranges)
            for (std::uint32_t i = first; i < end; ++i) kept.push_back(list[i]);
        list.resize(from);
        for (auto& record : kept) list.push_back(std::move(record));
    };
    keep(context.comments, best.commentRanges, comments);
    if (context.commitLog) keep(context.sortCandidates, best.sortRanges, candidates);
}

std::string positionText(const EvalContext& context, std::uint32_t id) {
    return formatValueAt(Value::makePosition(context.positions[id]), context).toUtf8();
}

void addLineComments(EvalContext& context, std::uint32_t start, const std::vector<std::uint32_t>& ends,
                     std::int64_t length) {
    for (const std::uint32_t end : ends) {
        addComment(context, LineStartComment, ZolString::fromUtf8("Start line that ends at " + positionText(context, end)),
                   context.positions[start]);
        addComment(context, LineEndComment,
                   ZolString::fromUtf8("End line of length " + std::to_string(length) + " that starts at " +
                                       positionText(context, start)),
                   context.positions[end]);
        for (const std::uint32_t id : {start, end}) {
            const PositionEntry entry = context.positions[id];
            if (entry.variationDepth != 0)
                addComment(context, PositionMarkerComment, ZolString::fromUtf8("id:" + std::to_string(id)), entry);
        }
    }
}

// The ends and the sets of one evaluation, given back to the context's
// spares on every path out.
class MatchStorage {
public:
    explicit MatchStorage(EvalContext& context) : context_(context) {
        std::vector<std::vector<std::uint32_t>>& spares = context.lineScratch.spareIdLists;
        if (!spares.empty()) {
            ends_ = std::move(spares.back());
            spares.pop_back();
        }
    }
    MatchStorage(const MatchStorage&) = delete;
    MatchStorage& operator=(const MatchStorage&) = delete;
    ~MatchStorage() {
        ends_.clear();
        context_.lineScratch.spareIdLists.push_back(std::move(ends_));
    }
    std::vector<std::uint32_t>& ends() { return ends_; }

private:
    EvalContext& context_;
    std::vector<std::uint32_t> ends_;
};

}  // namespace

void evaluateLine(Value& out, EvalContext& context, const ZOLNode& node, Game& game) {
    const auto& line = static_cast<const LineNode&>(node);
    const LineOptions& options = line.options;
    const std::uint32_t start = context.currentPositionId;
    if (options.nestban && isMarked(context, line, start)) return;

    VariableEnvironment& variables = context.variables;
    const std::uint32_t startFrame = variables.currentFrame;
    const auto frameCount = static_cast<std::uint32_t>(variables.frames.size());
    const std::size_t comments = context.comments.size();
    const std::size_t candidates = context.sortCandidates.size();
    MatchStorage storage(context);
    LineMatch match;
    match.line = &line;
    match.endPositions = &storage.ends();

    LineActiveSet set = takeLineSet(context);
    LineTrail trail;
    trail.frame = startFrame;
    lineEnterState(context, set, *line.startState, -1, trail, match, -1);
    // A line never ends at its start without a constituent matching there.
    match.found = false;
    match.bestTrail = LineTrail{};
    const std::int32_t sideToMatch =
        options.singlecolor ? static_cast<std::int32_t>(context.boardSnapshots[start].sideToMove) : 2;
    advanceLine(context, std::move(set), match, game, sideToMatch, -1);
    context.currentPositionId = start;
    variables.currentFrame = startFrame;

    const auto fail = [&] { variables.popFramesTo(frameCount); };
    if (!match.found) return fail();
    const std::int64_t length = lineLength(context, options, start, match.bestEndId);
    if (line.range) {
        std::int64_t low = 0;
        std::int64_t high = 0;
        if (!evaluateRangeOperands(context, *line.range, game, low, high) || length < low || length > high)
            return fail();
    }
    if (!options.nonatomic) variables.copyFrameValues(match.bestTrail.frame, startFrame);
    variables.popFramesTo(frameCount);

    if (options.nestban) markNestban(context, line, start, storage.ends());
    if (context.smartComments) keepBestLineRecords(context, match.bestTrail, comments, candidates);
    if (!context.quiet && !options.quiet) addLineComments(context, start, storage.ends(), length);
    out = options.lastposition ? Value::makePosition(match.bestEnd) : Value::makeNumeric(length);
}

}  // namespace orvanta::zol
