// What the game holds besides its moves, as the tag and comment filters and
// the markup search read it.
#pragma once

#include <string>
#include <string_view>

#include "pgn/game.h"
#include "values/eval_context.h"

namespace orvanta::zol {

// The context's header of `game`, filled from the game's tags the first time
// it is asked for in a game.
const GameHeader& readGameHeader(EvalContext& context, const Game& game);

// Appends to `out` the texts of the input comments of the current position's
// node, those before its move first, separated by one newline. True when
// there was at least one comment, even an empty one.
bool currentPositionComments(const EvalContext& context, std::string& out);

// True when a comment before or after the node's move holds `literal`.
bool nodeCommentsContain(const AnnotatedGameTreeNode& node, std::string_view literal);

}  // namespace orvanta::zol
