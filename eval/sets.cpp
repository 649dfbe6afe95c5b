// The square-set operators: `&`, `|`, `~`, `in` (also on strings), `#` (also
// on strings and dictionaries), the count of a set used as a number, and
// `power`. Each is a few word operations and population counts.

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "eval/set_operands.h"

namespace orvanta::zol {

namespace {

// Population count of the set's bits, so an empty set counts 0 and a full board 64.
std::int64_t squareCount(Bitboard set) { return __builtin_popcountll(set); }

// The squares on which two boards agree: empty on both, or holding a piece
// of the same colour and type on both.
Bitboard agreeingSquares(const Position& a, const Position& b) {
    // Starts from the squares empty on both boards, and the loop adds each square where both
    // boards hold the same colour and type, read one piece bitboard per colour and type.
    Bitboard agree = ~(a.occupied[2] | b.occupied[2]);
    for (unsigned color = White; color <= Black; ++color)
        for (unsigned type = Pawn; type <= King; ++type) agree |= a.pieces[color][type] & b.pieces[color][type];
    return agree;
}

}  // namespace

// Both operands are evaluated before either type is checked. Two sets give their intersection, and
// two positions give the squares on which their board snapshots agree, read by position id. Any
// other pair leaves `out` unset.
void evaluateBitAnd(Value& out, EvalContext& context, const BitAndNode& node, Game& game) {
    Value left;
    Value right;
    evaluate(left, context, *node.left, game);
    evaluate(right, context, *node.right, game);
    if (left.type() == ValueType::Set && right.type() == ValueType::Set) {
        out = Value::makeSet(left.asSet() & right.asSet());
    } else if (left.type() == ValueType::Position && right.type() == ValueType::Position) {
        const auto& boards = context.boardSnapshots;
        out = Value::makeSet(agreeingSquares(boards[left.asPosition().positionId], boards[right.asPosition().positionId]));
    }
}

// Both operands are evaluated even when the left is not a set, because the right is read before
// `leftIsSet` is tested. A result comes only when both are sets.
void evaluateBitOr(Value& out, EvalContext& context, const BitOrNode& node, Game& game) {
    Bitboard left = 0;
    Bitboard right = 0;
    const bool leftIsSet = evaluateSet(context, *node.left, game, left);
    if (evaluateSet(context, *node.right, game, right) && leftIsSet) out = Value::makeSet(left | right);
}

void evaluateBitComplement(Value& out, EvalContext& context, const BitComplementNode& node, Game& game) {
    Bitboard set = 0;
    // Every square not in the set; the complement of an empty set has every bit set.
    if (evaluateSet(context, *node.operand, game, set)) out = Value::makeSet(~set);
}

// Both operands are evaluated first. For sets, left is in right when no square of left lies
// outside right, so an empty left is always in. For strings, left is in right when it occurs in it
// as a substring. Mixed or other types leave `out` unset.
void evaluateIn(Value& out, EvalContext& context, const InNode& node, Game& game) {
    Value left;
    Value right;
    evaluate(left, context, *node.left, game);
    evaluate(right, context, *node.right, game);
    if (left.type() == ValueType::Set && right.type() == ValueType::Set)
        out = Value::makeBoolean((left.asSet() & ~right.asSet()) == 0);
    else if (left.type() == ValueType::String && right.type() == ValueType::String)
        out = Value::makeBoolean(right.asString().indexOf(left.asString()) >= 0);
}

void evaluateCardinality(Value& out, EvalContext& context, const CardinalityNode& node, Game& game) {
    // A dictionary is counted in its slot; the operand is not evaluated.
    if (node.operand->valueType == ValueType::Dictionary) {
        const Value& slot = context.variables.valueSlot(node.dictionarySlot);
        // A slot holding anything but a dictionary leaves `out` unset.
        if (slot.type() == ValueType::Dictionary)
            out = Value::makeNumeric(static_cast<std::int64_t>(slot.asDictionary().size()));
        return;
    }
    Value operand;
    evaluate(operand, context, *node.operand, game);
    // A string counts its length and a set its squares; any other type yields nothing.
    if (operand.type() == ValueType::String) out = Value::makeNumeric(operand.asString().length());
    else if (operand.type() == ValueType::Set) out = Value::makeNumeric(squareCount(operand.asSet()));
}

void evaluateSetToNumeric(Value& out, EvalContext& context, const SetToNumericConversionNode& node,
                          Game& game) {
    Bitboard set = 0;
    if (evaluateSet(context, *node.operand, game, set)) out = Value::makeNumeric(squareCount(set));
}

void evaluatePower(Value& out, EvalContext& context, const PowerNode& node, Game& game) {
    // Weights indexed by piece type; the king's entry is 0, so kings never add to the sum.
    static constexpr std::int64_t pieceValues[6] = {1, 3, 3, 5, 9, 0};  // by PieceType
    Bitboard set = 0;
    if (!evaluateSet(context, *node.operand, game, set)) return;
    const Position& board = context.currentBoard();
    std::int64_t sum = 0;
    // Each type's weight times the number of that type's pieces in slot 2 of `pieces` that lie
    // inside the set.
    for (unsigned type = Pawn; type <= King; ++type) sum += pieceValues[type] * squareCount(board.pieces[2][type] & set);
    out = Value::makeNumeric(sum);
}

}  // namespace orvanta::zol
