// The text of values, for comments, messages, run-time reports and the final
// print of persistent variables.
#pragma once

#include "chess/position.h"
#include "values/eval_context.h"
#include "values/value.h"
#include "values/zol_string.h"

namespace orvanta::zol {

// The text of any value. With a board, positions read "move 12(btm)" and
// pieces as letter and square ("Ng1", or "[absent]" when the piece is not on
// the board); without one, both print as numbers.
ZolString formatValue(const Value& value, const Position* board);

// formatValue against the context's board of the current position, or for a
// Position value the board of that position; a position inside a variation
// gets its id appended in brackets, "move 12(btm)[57]".
ZolString formatValueAt(const Value& value, const EvalContext& context);

}  // namespace orvanta::zol
