// The order of positions in the game tree, shared by the comparisons and the
// filters that relate two positions.
#pragma once

#include "values/eval_context.h"
#include "values/position_entry.h"

namespace orvanta::zol {

// Whether `ancestor` lies on the line of play that leads to `descendant` and
// is not the same position (positions with the same game-tree node, such as
// a saved board and the position it was saved at, are the same here).
bool isProperAncestor(const EvalContext& context, const PositionEntry& ancestor,
                      const PositionEntry& descendant);

// The deepest position that lies on the lines of both, or is either, as a
// copy of its entry. Without variations in the table, the game's positions
// lie on one line and the smaller id is the ancestor (`a` when the ids are
// equal); otherwise it is the table entry of the two nodes' common ancestor.
PositionEntry commonAncestor(const EvalContext& context, const PositionEntry& a, const PositionEntry& b);

}  // namespace orvanta::zol
