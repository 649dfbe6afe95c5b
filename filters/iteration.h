// What the `piece` and `square` iterators share: the loop variable bound in
// a scope of its own around the body.
#pragma once

#include <string>

#include "ast/board.h"
#include "values/value_type.h"

namespace orvanta::zol {

class Parser;

// Declares `name` with `type` as a new variable in a new scope, parses the
// body there and closes the scope again; stores the variable (without a
// location) and the body in `node`. False when the body failed.
bool parseIterationBody(Parser& parser, IteratorNode& node, const std::string& name, ValueType type);

}  // namespace orvanta::zol
