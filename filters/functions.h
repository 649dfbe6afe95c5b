// User function calls, parsed where the identifier handler finds that a name
// is a function (filters/variables.cpp).
#pragma once

#include <memory>

#include "ast/node.h"
#include "frontend/tokens.h"

namespace orvanta::zol {

class Parser;

// Parses the call whose name `name` has just been consumed: the arguments in
// parentheses, then the function's body anew with the parameters bound to
// them. Null after an error.
std::unique_ptr<ZOLNode> parseFunctionCall(Parser& parser, const Token& name);

}  // namespace orvanta::zol
