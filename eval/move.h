// The text of the moves and imagined changes played on the current board.
#pragma once

#include <string>

#include "values/eval_context.h"

namespace orvanta::zol {

// The mutation path of the current board (the moves on its undo stack,
// oldest first) as text: imagined changes in angle brackets, moves in SAN with
// their numbers, separated by blanks; empty for an unmutated board. The board
// is taken back and replayed, and is as it was when this returns.
std::string movePathText(EvalContext& context);

}  // namespace orvanta::zol
