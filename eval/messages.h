// Comments and run-time messages: the two ways an evaluation talks to the
// user. Comments are attached to positions of the game and written into the
// output game; run-time messages (the `message` filter's texts and run-time
// errors) go to the console, rendered at once or queued for the driver.
#pragma once

#include <cstdint>
#include <string_view>

#include "ast/node.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/zol_string.h"

namespace orvanta::zol {

// Comment kinds: which filter made a comment. The output treats all alike.
enum CommentKind : std::int32_t {
    FindComment = 1,
    EchoSourceComment = 2,    // at the source, naming the target
    EchoTargetComment = 3,    // at the target, naming the source
    EchoAncestorComment = 4,  // "LCA", where the two positions' lines part
    ConsecutivemovesSourceComment = 5,
    ConsecutivemovesTargetComment = 6,
    LineStartComment = 7,
    LineEndComment = 8,
    CommentFilterComment = 9,
    PositionMarkerComment = 10,  // "id:" and the id, at a position inside a variation
};

// Origins of run-time errors: the filter that raised one.
enum ErrorOrigin : std::int32_t {
    AssertOrigin = 1,
    ReadfileOrigin = 2,
    WritefileOrigin = 3,
    CommandpipeOrigin = 4,
    ReplaceOrigin = 5,
};

void addComment(EvalContext& context, std::int32_t kind, ZolString text, const PositionEntry& where);
// The "id:" comment that marks a position inside a variation.
void markPosition(EvalContext& context, const PositionEntry& entry);

// Queues a run-time error located at `node` (may be null), after rendering it
// at once when asyncErrors is set and the query has a renderer, and asks the
// run to stop after the current position.
void raiseRuntimeError(EvalContext& context, std::int32_t origin, std::string_view text, const ZOLNode* node);

// The text of a filter's value as comments and messages show it. A string
// literal is its own text; `legalposition`, `reachableposition` and `variant`
// written without parentheses describe the board; any other filter is
// evaluated and its value formatted. With markPositions, a Position value
// inside a variation also gets the "id:" comment at its position.
ZolString valueToDisplayText(EvalContext& context, const ZOLNode& node, Game& game, bool markPositions);

}  // namespace orvanta::zol
