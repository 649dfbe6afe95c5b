// Reading and assigning a dictionary entry, which the `[` operator hands over
// when its left operand is a dictionary (filters/strings.cpp).
#pragma once

#include <memory>

#include "ast/node.h"
#include "frontend/tokens.h"

namespace orvanta::zol {

class Parser;

// `D[key]` and `D[key] op value` after `[` has been consumed; `left` is the
// Dictionary operand. Null after an error (reported): the access and `left`
// are then destroyed.
std::unique_ptr<ZOLNode> parseDictionaryAccess(std::unique_ptr<ZOLNode> left, const Token& bracket,
                                               Parser& parser);

}  // namespace orvanta::zol
