// The string literals.

#include "ast/ast.h"
#include "eval/cases.h"

namespace orvanta::zol {

void evaluateString(Value& out, const StringNode& node) { out = Value::makeString(node.value); }

void evaluateBackslashLiteral(Value& out, const BackslashLiteralNode& node) {
    out = Value::makeString(ZolString::fromUtf8(node.value));
}

}  // namespace orvanta::zol
