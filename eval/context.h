// The per-game run: the position table with a board per position, the reset
// of a context between games, and the evaluation of a query at every
// position of a game or at one node of it.
#pragma once

#include <span>
#include <vector>

#include "ast/node.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/match_record.h"
#include "values/parsed_query.h"
#include "values/value.h"

namespace orvanta::zol {

// Clears the per-game state of `context`, empties the query's non-global
// variables and its rows' best values and comments, and makes `query`
// current. The flags, gameNumber, lastPositionId and positionsEvaluated stay.
void resetForGame(EvalContext& context, ParsedQuery& query);

// Fills the position table and the boards for `game`, whose current node
// must be its root: preorder, main line first, variations only with
// searchVariations. Each board is its parent's with the node's move made on
// it; the game's board is only read. Leaves the game's board and current
// node at the root.
void buildPositionTable(EvalContext& context, Game& game);

// resetForGame, then the table of the whole game from its root, with
// maxPieceId and lastPositionId set; the game's board and current node end
// at the root, its next-piece identity as it was. Nothing is evaluated.
void prepareGame(EvalContext& context, Game& game, ParsedQuery& query);

// Runs the query's root at every tabled position of the game and appends the
// positions where it was true; then collects the query's command-pipe
// programs that have ended. The caller sets gameNumber and clears `matches`
// first.
void runGame(EvalContext& context, Game& game, ParsedQuery& query, std::vector<MatchRecord>& matches);

// The loop of runGame: every position from id 0, stopping early after a
// run-time error; then the sort candidates are merged and the rows' comments
// appended to the context's comments.
void evaluatePositions(EvalContext& context, const ZOLNode& root, Game& game, ParsedQuery& query,
                       std::vector<MatchRecord>& matches);

// Evaluates `node` (the query's root when null) at the game's current node,
// after tabling the whole game, and collects the programs that have ended as
// runGame does; the board ends at that node again. With `match`, it receives
// the node and a copy of the value.
Value& evaluateOnGame(Value& out, EvalContext& context, Game& game, ParsedQuery& query, MatchRecord* match,
                      const ZOLNode* node);

// Evaluates each of `bodies` in order (the zolbegin or zolend bodies) on a
// fresh game: no tags, result "*", the standard start and no move. Each body
// starts with a full reset, so only the last body's messages are left in the
// context. The caller sets gameNumber to 0 first.
void runBodiesOnFreshGame(EvalContext& context, ParsedQuery& query, std::span<const ZOLNode* const> bodies);

// The query's zolbegin and zolend bodies, run as runBodiesOnFreshGame runs them.
void runBeginStatements(EvalContext& context, ParsedQuery& query);
void runEndStatements(EvalContext& context, ParsedQuery& query);

}  // namespace orvanta::zol
