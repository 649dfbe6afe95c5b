// EvalContext: the evaluation state of one thread. This part holds what the
// value printer and the regular-expression services read; the evaluator adds
// the rest of its state.
#pragma once

#include <cstdint>
#include <vector>

#include "chess/position.h"
#include "values/regex.h"

namespace orvanta::zol {

struct EvalContext {
    // Position id (preorder number) of the position being evaluated.
    std::uint32_t currentPositionId = 0;
    // One board per position id of the current game, indexed by position id.
    std::vector<Position> boardSnapshots;
    // The last regular-expression search, kept for the filters that read its
    // groups.
    RegexMatchState regexState;
};

}  // namespace orvanta::zol
