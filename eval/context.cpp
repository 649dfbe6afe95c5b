// The per-game run.
//
// The table is built in one walk over the game tree with an explicit stack
// (deep games and many variations need no recursion). Each position's board
// is its parent's board, copied without undo history, with the node's move
// made on it, so that any filter reaches any position by its id without
// replaying moves, and building the table unmakes no move. The context's
// vectors keep their capacity from game to game: once a context has seen a
// game as long as the next one, building its table allocates nothing.

#include "eval/context.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "ast/ast.h"
#include "eval/evaluate.h"
#include "eval/sort.h"

namespace orvanta::zol {

namespace {

constexpr std::uint32_t maxVariationDepth = std::numeric_limits<std::uint16_t>::max();

// Hands a new board the emptied stacks of an earlier game's board, when
// there are some left, so that moves played on it reuse their capacity.
void takeSpareStacks(EvalContext& context, Position& snapshot) {
    if (!context.spareUndoStacks.empty()) {
        snapshot.undoStack = std::move(context.spareUndoStacks.back());
        context.spareUndoStacks.pop_back();
    }
    if (!context.spareExplosionStacks.empty()) {
        snapshot.explosionStack = std::move(context.spareExplosionStacks.back());
        context.spareExplosionStacks.pop_back();
    }
}

// Keeps the stacks of the boards that moves were played on, emptied, for the
// next game's boards.
void keepSpareStacks(EvalContext& context) {
    for (Position& board : context.boardSnapshots) {
        if (board.undoStack.capacity() != 0) {
            board.undoStack.clear();
            context.spareUndoStacks.push_back(std::move(board.undoStack));
        }
        if (board.explosionStack.capacity() != 0) {
            board.explosionStack.clear();
            context.spareExplosionStacks.push_back(std::move(board.explosionStack));
        }
    }
}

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

// Makes `move` on a snapshot, whose stacks stay empty: its records go to
// scratch stacks lent for the move, so no snapshot needs stacks of its own.
void makeOnSnapshot(Position& snapshot, Move move) {
    thread_local std::vector<UndoRecord> undo;
    thread_local std::vector<ExplosionRecord> explosions;
    snapshot.undoStack.swap(undo);
    snapshot.explosionStack.swap(explosions);
    snapshot.makeMove(move);
    snapshot.undoStack.swap(undo);
    snapshot.explosionStack.swap(explosions);
    undo.clear();
    explosions.clear();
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

}  // namespace

void appendSnapshot(EvalContext& context, const Position& board) {
    std::vector<Position>& boards = context.boardSnapshots;
    const Position* source = &board;
    // Room is made first, so that the copy is made straight into place and
    // `source` stays valid even when it is one of the boards.
    if (boards.size() == boards.capacity()) {
        const std::less<const Position*> before;
        const bool inside = !before(source, boards.data()) && before(source, boards.data() + boards.size());
        const std::size_t index = inside ? static_cast<std::size_t>(source - boards.data()) : 0;
        boards.reserve(std::max<std::size_t>(64, 2 * boards.capacity()));
        if (inside) source = &boards[index];
    }
    boards.emplace_back(static_cast<const PositionData&>(*source));
    takeSpareStacks(context, boards.back());
}

void resetForGame(EvalContext& context, ParsedQuery& query) {
    context.positions.clear();
    keepSpareStacks(context);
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
    // The largest next-piece identity seen, given to every board before its
    // move so that a line never reuses an identity that another line gave out.
    std::uint16_t highest = game.position.nextPieceId;
    while (!stack.empty()) {
        AnnotatedGameTreeNode* node = stack.back();
        stack.pop_back();
        if (node == start) {
            appendSnapshot(context, game.position);
        } else {
            // The parent is tabled already: its board plus the node's move.
            appendSnapshot(context, context.boardSnapshots[node->parent()->positionId]);
            Position& board = context.boardSnapshots.back();
            board.nextPieceId = highest;
            makeOnSnapshot(board, node->move);
            highest = std::max(highest, board.nextPieceId);
            board.nextPieceId = highest;
        }
        context.positions.push_back(entryOf(context, *node, context.boardSnapshots.back()));
        node->positionId = context.currentPositionId++;
        pushChildren(context, stack, *node);
    }
    game.position.nextPieceId = highest;
}

void prepareGame(EvalContext& context, Game& game, ParsedQuery& query) {
    resetForGame(context, query);
    tableGame(context, game);
}

void runGame(EvalContext& context, Game& game, ParsedQuery& query, std::vector<MatchRecord>& matches) {
    prepareGame(context, game, query);
    context.positionsEvaluated += context.positions.size();
    evaluatePositions(context, *query.root, game, query, matches);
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
