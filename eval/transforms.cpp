// The transform filters and `currenttransform`. The parser has already made
// one copy of the body per distinct transformed form; at run time a transform
// filter only evaluates its copies and combines their values by its type.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "eval/sort.h"

namespace orvanta::zol {

namespace {

// The kind code of `notransform`, whose one copy is the body itself.
constexpr std::int32_t notransformKind = 11;

// What the copies of a transform filter gave: the copies that matched, the
// union of their sets and the largest of their numbers.
struct CopyResults {
    std::int64_t matches = 0;
    Bitboard squares = 0;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
};

CopyResults evaluateCopies(EvalContext& context, const TransformNode& node, Game& game) {
    CopyResults results;
    Value value;
    for (const auto& copy : node.copies) {
        evaluate(value, context, *copy, game);
        if (!value.isTruthy()) continue;
        ++results.matches;
        if (value.type() == ValueType::Set) results.squares |= value.asSet();
        if (value.type() == ValueType::Numeric) results.largest = std::max(results.largest, value.asNumeric());
    }
    return results;
}

}  // namespace

bool evaluateTransform(Value& out, EvalContext& context, const TransformNode& node, Game& game) {
    if (node.transformKind == notransformKind) {
        if (!node.copies.empty()) evaluate(out, context, *node.copies.front(), game);
        return true;
    }
    const CopyResults results = evaluateCopies(context, node, game);
    switch (node.valueType) {
    case ValueType::Boolean:
        if (results.matches != 0) out = Value::makeBoolean(true);
        break;
    case ValueType::Set: out = Value::makeSet(results.squares); break;
    case ValueType::Numeric:
        if (node.countRange) {
            std::int64_t low = 0;
            std::int64_t high = 0;
            if (evaluateRangeOperands(context, *node.countRange, game, low, high) && low <= results.matches &&
                results.matches <= high)
                out = Value::makeNumeric(results.matches);
        } else if (results.matches != 0) {
            out = Value::makeNumeric(results.largest);
        }
        break;
    default: break;
    }
    return false;
}

void evaluateCurrentTransform(Value& out, const CurrentTransformNode& node) {
    out = Value::makeString(ZolString::fromUtf8(node.text));
}

}  // namespace orvanta::zol
