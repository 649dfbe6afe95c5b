// Numbers and orderings: integer literals, the arithmetic operators, `abs`,
// `sqrt`, `int`, the backquote, the six comparisons on numbers, strings and
// positions, and `max` and `min`. An operand of an unexpected type, a zero
// divisor, a negative square root or a text that is no number make the
// case yield no value; nothing here reports an error.

#include <cmath>
#include <limits>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "eval/integer_ops.h"
#include "eval/positions.h"
#include "values/sort_key.h"

namespace orvanta::zol {

namespace {

// Both operands, the left one first, whatever the left one holds.
void evaluateOperands(EvalContext& context, const InfixNode& node, Game& game, Value& left, Value& right) {
    // The right operand is evaluated even when the left one already rules the operation out, so
    // whatever evaluating it does to the context happens in every case, always after the left
    // one's.
    evaluate(left, context, *node.left, game);
    evaluate(right, context, *node.right, game);
}

// Reads both values with the left one's accessor, so callers first check comparableForEquality
// that the types match; positions are equal only when they are the same node.
bool sameValue(const Value& left, const Value& right) {
    switch (left.type()) {
    case ValueType::Numeric: return left.asNumeric() == right.asNumeric();
    case ValueType::Set: return left.asSet() == right.asSet();
    case ValueType::Position: return left.asPosition().node == right.asPosition().node;
    case ValueType::String: return left.asString().text() == right.asString().text();
    default: return false;
    }
}

// A number against a string, for example, is not comparable: `!=` then holds, while `==` yields no
// value.
bool comparableForEquality(const Value& left, const Value& right) {
    const ValueType type = left.type();
    return type == right.type() && (type == ValueType::Numeric || type == ValueType::Set ||
                                     type == ValueType::Position || type == ValueType::String);
}

// The order of two positions in the game tree: -1 when a is a proper ancestor
// of b, 1 when b is one of a, 0 for the same node; false when they lie on
// different branches.
bool positionOrder(const EvalContext& context, const PositionEntry& a, const PositionEntry& b, int& order) {
    if (a.node == b.node) {
        order = 0;
        return true;
    }
    // If b lies below a, their common ancestor is a itself, so order is -1; when the ancestor is
    // neither node, the two lie on separate branches and have no order.
    const PositionEntry& common = commonAncestor(context, a, b);
    if (common.node == a.node) order = -1;
    else if (common.node == b.node) order = 1;
    else return false;
    return true;
}

// The order of two values of the same type: negative, 0 or positive; false
// when they are not ordered.
bool order(const EvalContext& context, const Value& left, const Value& right, int& result) {
    if (left.type() != right.type()) return false;
    switch (left.type()) {
    case ValueType::Numeric:
        // Comparing instead of subtracting keeps the sign right at the ends of the int64 range,
        // where a difference would overflow.
        result = left.asNumeric() < right.asNumeric() ? -1 : left.asNumeric() > right.asNumeric() ? 1 : 0;
        return true;
    // Strings are ordered by collate, not by their bytes.
    case ValueType::String: result = collate(left.asString(), right.asString()); return true;
    case ValueType::Position: return positionOrder(context, left.asPosition(), right.asPosition(), result);
    default: return false;
    }
}

// Turns the sign of an order into the truth of one of the four ordering kinds: an order of -1
// holds for LessThan and LessEqual and fails the other two; any other kind gives false.
bool holds(NodeKind kind, int order) {
    switch (kind) {
    case NodeKind::LessThan: return order < 0;
    case NodeKind::LessEqual: return order <= 0;
    case NodeKind::GreaterThan: return order > 0;
    case NodeKind::GreaterEqual: return order >= 0;
    default: return false;
    }
}

}  // namespace

void evaluateInteger(Value& out, const IntegerNode& node) { out = Value::makeNumeric(node.value); }

// The pass-through mark: out holds the operand's value unchanged, so an absent Set result stays
// absent.
bool evaluateIdentity(Value& out, EvalContext& context, const IdentityNode& node, Game& game) {
    evaluate(out, context, *node.operand, game);
    return true;
}

void evaluateUnaryArithmetic(Value& out, EvalContext& context, const OperandNode& node, Game& game) {
    Value operand;
    evaluate(operand, context, *node.operand, game);
    // `int` only converts a string; a numeric operand, or a text toInteger rejects, leaves out
    // Empty.
    if (node.kind == NodeKind::Int) {
        std::int64_t number = 0;
        if (operand.type() == ValueType::String && operand.asString().toInteger(&number))
            out = Value::makeNumeric(number);
        return;
    }
    if (operand.type() != ValueType::Numeric) return;
    const std::int64_t x = operand.asNumeric();
    switch (node.kind) {
    case NodeKind::Negate: out = Value::makeNumeric(wrappingNegate(x)); break;
    case NodeKind::Abs: out = Value::makeNumeric(x < 0 ? wrappingNegate(x) : x); break;
    case NodeKind::Sqrt:
        // The root is taken as a double and truncated: sqrt of 10 gives 3.16 and so 3.
        if (x >= 0) out = Value::makeNumeric(static_cast<std::int64_t>(std::sqrt(static_cast<double>(x))));
        break;
    default: break;
    }
}

void evaluateBinaryArithmetic(Value& out, EvalContext& context, const InfixNode& node, Game& game) {
    Value left;
    Value right;
    evaluateOperands(context, node, game, left, right);
    // Only two strings are joined; a string added to a number falls to the check below and yields
    // no value.
    if (node.kind == NodeKind::Add && left.type() == ValueType::String && right.type() == ValueType::String) {
        ZolString joined = left.asString();
        joined.append(right.asString());
        out = Value::makeString(std::move(joined));
        return;
    }
    if (left.type() != ValueType::Numeric || right.type() != ValueType::Numeric) return;
    const std::int64_t a = left.asNumeric();
    const std::int64_t b = right.asNumeric();
    std::int64_t result = 0;
    switch (node.kind) {
    case NodeKind::Add: result = wrappingAdd(a, b); break;
    case NodeKind::Subtract: result = wrappingSubtract(a, b); break;
    case NodeKind::Multiply: result = wrappingMultiply(a, b); break;
    case NodeKind::Divide:
        // When truncatedDivide or truncatedRemainder returns false, out stays Empty and the case
        // yields no value.
        if (!truncatedDivide(a, b, result)) return;
        break;
    case NodeKind::Modulus:
        if (!truncatedRemainder(a, b, result)) return;
        break;
    default: return;
    }
    out = Value::makeNumeric(result);
}

void evaluateComparison(Value& out, EvalContext& context, const InfixNode& node, Game& game) {
    Value left;
    Value right;
    evaluateOperands(context, node, game, left, right);
    switch (node.kind) {
    case NodeKind::NotEqual:
        // True for operands of different or unsupported types, where EqualTo yields nothing, so
        // `!=` is not simply the negation of `==`.
        out = Value::makeBoolean(!comparableForEquality(left, right) || !sameValue(left, right));
        return;
    case NodeKind::EqualTo:
        if (!comparableForEquality(left, right)) return;
        // Sets yield a Boolean; other types pass the left value on when equal, so `x == 3` yields
        // 3 rather than true.
        if (left.type() == ValueType::Set) out = Value::makeBoolean(sameValue(left, right));
        else if (sameValue(left, right)) out = std::move(left);
        return;
    default: {
        int result = 0;
        // A holding order yields the left operand; mismatched types and positions on separate
        // branches yield nothing.
        if (order(context, left, right, result) && holds(node.kind, result)) out = std::move(left);
        return;
    }
    }
}

namespace {

// How one `max` or `min` argument compares with the best one so far.
enum class Rank { Worse, Tie, Better };

// Keeps what the arguments of a `max` or `min` add to the comments and sort
// candidates: a worse argument's additions are dropped, a tie's kept beside
// the best's, and a better argument's replace all earlier ones.
class ArgumentMarks {
public:
    // comments_ and candidates_ record where this call's additions begin; each mark starts there
    // too and later points at the end of what has been settled.
    explicit ArgumentMarks(const EvalContext& context)
        : comments_(context.comments.size()),
          candidates_(context.sortCandidates.size()),
          commentMark_(comments_),
          candidateMark_(candidates_) {}

    // Nothing is kept or dropped unless smartComments is on, and sort candidates are settled only
    // when commitLog is set as well.
    void settle(EvalContext& context, Rank rank) {
        if (!context.smartComments) return;
        settleList(context.comments, comments_, commentMark_, rank);
        if (context.commitLog) settleList(context.sortCandidates, candidates_, candidateMark_, rank);
    }

private:
    // With entry and mark at 2: a Better argument adding two comments erases nothing and moves the
    // mark to 4; a Worse one adding one erases it back to 4; a Better one adding one erases the
    // range from 2 to 4, leaving only its own comment, and moves the mark to 3.
    template <class List>
    static void settleList(List& list, std::size_t entry, std::size_t& mark, Rank rank) {
        const auto at = [&list](std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
        switch (rank) {
        case Rank::Worse: list.erase(at(mark), list.end()); break;
        case Rank::Tie: break;
        case Rank::Better: list.erase(at(entry), at(mark)); break;
        }
        mark = list.size();
    }

    std::size_t comments_;
    std::size_t candidates_;
    std::size_t commentMark_;
    std::size_t candidateMark_;
};

}  // namespace

void evaluateExtremum(Value& out, EvalContext& context, const ExtremumNode& node, Game& game) {
    const bool isMax = node.kind == NodeKind::Max;
    const bool stringForm = node.valueType == ValueType::String;
    const ValueType wanted = stringForm ? ValueType::String : ValueType::Numeric;
    ArgumentMarks marks(context);
    bool found = false;
    // Starting at the far end of the range makes the first numeric argument Better, or a Tie when
    // it equals that end, which keeps the same number.
    std::int64_t bestNumber = isMax ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    Value bestString;
    for (const auto& argument : node.arguments) {
        Value value;
        evaluate(value, context, *argument, game);
        // An argument of another type ranks Worse, so what it added is dropped, though it is still
        // evaluated.
        Rank rank = Rank::Worse;
        if (value.type() == wanted) {
            found = true;
            if (!stringForm) {
                const std::int64_t x = value.asNumeric();
                rank = x == bestNumber ? Rank::Tie : (isMax ? x > bestNumber : x < bestNumber) ? Rank::Better : Rank::Worse;
                if (rank == Rank::Better) bestNumber = x;
            } else if (bestString.type() != ValueType::String) {
                rank = Rank::Better;
            } else {
                // A tie needs the same text: two strings that collate equal but differ rank
                // Better, so the later one replaces the best.
                const int order = collate(value.asString(), bestString.asString());
                if (isMax ? order < 0 : order > 0) rank = Rank::Worse;
                else if (value.asString().text() == bestString.asString().text()) rank = Rank::Tie;
                else rank = Rank::Better;
            }
            if (stringForm && rank == Rank::Better) bestString = std::move(value);
        }
        marks.settle(context, rank);
    }
    // When no argument had the wanted type, out stays Empty.
    if (!found) return;
    out = stringForm ? std::move(bestString) : Value::makeNumeric(bestNumber);
}

}  // namespace orvanta::zol
