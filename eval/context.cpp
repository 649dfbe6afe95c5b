// The per-game run.
//
// The table is built in one walk over the game tree with an explicit stack
// (deep games and many variations need no recursion). Each position's board
// is its parent's board, copied without undo history, with the node's move
// made on it, so that any filter reaches any position by its id; the boards
// of long games are mostly made again when read (see BoardSnapshots), and
// building the table unmakes no move. The context's vectors keep their
// capacity from game to game: once a context has seen a game as long as the
// next one, building its table allocates nothing.

#include "eval/context.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "ast/ast.h"
#include "eval/command_pipes.h"
#include "eval/evaluate.h"
#include "eval/sort.h"

namespace orvanta::zol {

namespace {

constexpr std::uint32_t maxVariationDepth = std::numeric_limits<std::uint16_t>::max();

void stepToParent(Game& game) {
    game.position.unmakeMove();
    game.current = game.current->parent();
}

void rewindToRoot(Game& game) {
    while (game.current->parent() != nullptr) stepToParent(game);
}

// The table entry of `node`, whose board is `board` and whose parent (if
// any) is already in the table.
PositionEntry entryOf(const EvalContext& context, AnnotatedGameTreeNode& node, const Position& board) {
    PositionEntry entry{&node, context.currentPositionId, 0, 1};
    const AnnotatedGameTreeNode* parent = node.parent();
    if (parent == nullptr) return entry;
    const PositionEntry& above = context.positions[parent->positionId];
    const bool firstChild = node.childIndex == 0;
    // The depth stops at its largest value rather than wrap back to the main line.
    entry.variationDepth = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(above.variationDepth + (firstChild ? 0u : 1u), maxVariationDepth));
    // A variation that starts with a Black move stays on the virtual main line.
    entry.virtualMainLine = above.virtualMainLine == 0 ? 0
                            : firstChild                ? 1
                                                        : (board.sideToMove == White ? 1 : 0);
    return entry;
}

void pushChildren(EvalContext& context, std::vector<AnnotatedGameTreeNode*>& stack,
                  const AnnotatedGameTreeNode& node) {
    const std::size_t count = node.children.size();
    if (count == 0) return;
    if (count > 1 && context.searchVariations) {
        context.hasVariations = true;
        for (std::size_t i = count - 1; i >= 1; --i) stack.push_back(node.child(static_cast<std::uint32_t>(i)));
    }
    stack.push_back(node.child(0));
}

bool isTabled(const EvalContext& context, const AnnotatedGameTreeNode& node) {
    return node.positionId < context.positions.size() && context.positions[node.positionId].node == &node;
}

// runGame and evaluateOnGame: the table of the game from its root.
void tableGame(EvalContext& context, Game& game) {
    rewindToRoot(game);
    const std::uint16_t nextPieceId = game.position.nextPieceId;
    buildPositionTable(context, game);
    context.maxPieceId = game.position.nextPieceId;
    game.position.nextPieceId = nextPieceId;
    context.lastPositionId = context.currentPositionId - 1;
}

// At the end of a game: a query may start a short-lived program for every
// game, whose record stays in the registry, and such a program is collected
// here rather than left a zombie until the run ends. A query without
// programs pays only the look at its empty registry.
void collectGamePrograms(ParsedQuery& query) {
    if (!query.pipes.programs.empty()) collectEndedProgramsOf(query.pipes);
}

}  // namespace

void resetForGame(EvalContext& context, ParsedQuery& query) {
    context.positions.clear();
    context.boardSnapshots.clear();
    context.comments.clear();
    context.runtimeMessages.clear();
    context.tagEdits.clear();
    context.sortCandidates.clear();
    context.commentRemovals.clear();
    context.linePositionStack.clear();
    context.lineNestbanMarks.clear();
    // The match state is neither copyable nor assignable: make it anew.
    std::destroy_at(&context.regexState);
    std::construct_at(&context.regexState);
    context.currentPositionId = 0;
    context.maxPieceId = 0;
    context.gameHeader = GameHeader();
    context.headerRead = false;
    context.hasVariations = false;
    context.stopRequested = false;
    for (const VariableInfo& variable : query.variables) {
        if (!variable.global && variable.slot < query.slots.size()) query.slots[variable.slot] = Value();
    }
    for (SortTableRow& row : query.sortRows) {
        row.best.reset();
        row.comments.clear();
    }
    for (ConsecutivemovesTableRow& row : query.consecutivemovesRows) {
        row.best.reset();
        row.comments.clear();
    }
    context.variables.reset(&query.slots);
    context.query = &query;
}

void buildPositionTable(EvalContext& context, Game& game) {
    thread_local std::vector<AnnotatedGameTreeNode*> stack;
    stack.clear();
    AnnotatedGameTreeNode* const start = game.current;
    stack.push_back(start);
    // Each board after the root gets the largest next-piece identity seen
    // before its move (see BoardSnapshots::pushChild).
    BoardSnapshots& boards = context.boardSnapshots;
    while (!stack.empty()) {
        AnnotatedGameTreeNode* node = stack.back();
        stack.pop_back();
        if (node == start) boards.push_back(game.position);
        else boards.pushChild(node->parent()->positionId, node->move, node->depth);
        context.positions.push_back(entryOf(context, *node, boards.back()));
        node->positionId = context.currentPositionId++;
        pushChildren(context, stack, *node);
    }
    game.position.nextPieceId = boards.back().nextPieceId;
}

void prepareGame(EvalContext& context, Game& game, ParsedQuery& query) {
    resetForGame(context, query);
    tableGame(context, game);
}

void runGame(EvalContext& context, Game& game, ParsedQuery& query, std::vector<MatchRecord>& matches) {
    prepareGame(context, game, query);
    context.positionsEvaluated += context.positions.size();
    evaluatePositions(context, *query.root, game, query, matches);
    collectGamePrograms(query);
}

void evaluatePositions(EvalContext& context, const ZOLNode& root, Game& game, ParsedQuery& query,
                       std::vector<MatchRecord>& matches) {
    Value value;
    for (std::uint32_t id = 0;; ++id) {
        context.currentPositionId = id;
        if (evaluate(value, context, root, game).isTruthy())
            matches.push_back(MatchRecord{context.positions[id].node, value});
        if (context.stopRequested || id >= context.lastPositionId) break;
    }
    mergeSortCandidates(context, query);
    for (const SortTableRow& row : query.sortRows)
        context.comments.insert(context.comments.end(), row.comments.begin(), row.comments.end());
    for (const ConsecutivemovesTableRow& row : query.consecutivemovesRows)
        context.comments.insert(context.comments.end(), row.comments.begin(), row.comments.end());
}

Value& evaluateOnGame(Value& out, EvalContext& context, Game& game, ParsedQuery& query, MatchRecord* match,
                      const ZOLNode* node) {
    AnnotatedGameTreeNode* start = game.current;
    prepareGame(context, game, query);
    // A node inside a variation that was not tabled (a game read up to an
    // unclosed variation) is evaluated at its nearest tabled ancestor.
    while (!isTabled(context, *start)) start = start->parent();
    game.moveBoardTo(start);
    context.currentPositionId = start->positionId;
    evaluate(out, context, node != nullptr ? *node : *query.root, game);
    collectGamePrograms(query);
    if (match != nullptr) *match = MatchRecord{start, out};
    return out;
}

namespace {

template <typename Bodies>
void runEachOnFreshGame(EvalContext& context, ParsedQuery& query, const Bodies& bodies) {
    for (const ZOLNode* body : bodies) {
        Game game;
        Value ignored;
        evaluateOnGame(ignored, context, game, query, nullptr, body);
    }
}

}  // namespace

void runBodiesOnFreshGame(EvalContext& context, ParsedQuery& query, std::span<const ZOLNode* const> bodies) {
    runEachOnFreshGame(context, query, bodies);
}

void runBeginStatements(EvalContext& context, ParsedQuery& query) {
    runEachOnFreshGame(context, query, query.beginBodies);
}

void runEndStatements(EvalContext& context, ParsedQuery& query) {
    runEachOnFreshGame(context, query, query.endBodies);
}

}  // namespace orvanta::zol
