// The order of positions in the game tree, shared by the comparisons and the
// filters that relate two positions.
#pragma once

#include "values/eval_context.h"
#include "values/position_entry.h"

namespace orvanta::zol {

// Whether `ancestor` lies on the line of play that leads to `descendant` and
// is not the same position.
bool isProperAncestor(const EvalContext& context, const PositionEntry& ancestor,
                      const PositionEntry& descendant);

// The table entry of the deepest position that lies on the lines of both, or
// is either. Without variations in the table, positions of the game's table
// lie on one line and the smaller id is the ancestor.
const PositionEntry& commonAncestor(const EvalContext& context, const PositionEntry& a,
                                    const PositionEntry& b);

}  // namespace orvanta::zol
