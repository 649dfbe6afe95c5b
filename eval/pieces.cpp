// Pieces by identity: the `piece` iterator, the piece assignment `piece x =
// set`, `pieceid`, and the square a piece identity stands on. An identity
// follows its piece through the moves of the game; 0 names no piece.

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/iteration.h"
#include "eval/set_operands.h"

namespace orvanta::zol {

namespace {

// The identity of the piece on the square; 0 when it is empty.
std::uint16_t identityOn(const EvalContext& context, Square square) {
    const Position& board = context.currentBoard();
    return board.board[square] == NoPiece ? 0 : board.pieceIds[square];
}

}  // namespace

void evaluatePieceIterator(Value& out, EvalContext& context, const PieceNode& node, Game& game) {
    Bitboard range = 0;
    if (!evaluateSet(context, *node.inSet, game, range)) return;
    const Bitboard pieces = range & context.currentBoard().occupied[2];
    iterateSquares(out, context, node, game, pieces, [&context](Value& slot, Square square) {
        const std::uint16_t id = identityOn(context, square);
        if (id == 0) return false;
        slot = Value::makePiece(id);
        return true;
    });
}

void evaluatePieceAssign(Value& out, EvalContext& context, const PieceAssignNode& node, Game& game) {
    Square square = NoSquare;
    if (!evaluateSingleSquare(context, *node.value, game, square)) return;
    if (context.currentBoard().board[square] == NoPiece) return;
    context.variables.valueSlot(node.variable->slot) = Value::makePiece(identityOn(context, square));
    out = Value::makeBoolean(true);
}

void evaluatePieceid(Value& out, EvalContext& context, const PieceidNode& node, Game& game) {
    Value operand;
    evaluate(operand, context, *node.operand, game);
    std::uint16_t id = 0;
    if (operand.type() == ValueType::Piece) {
        id = operand.asPiece();
    } else if (operand.type() == ValueType::Set && isSingle(operand.asSet())) {
        id = identityOn(context, lowestSquare(operand.asSet()));
    }
    if (id != 0) out = Value::makeNumeric(id);
}

void evaluatePieceIdToSet(Value& out, EvalContext& context, const PieceIDToSetConversionNode& node, Game& game) {
    Value operand;
    evaluate(operand, context, *node.operand, game);
    if (operand.type() != ValueType::Piece) return;
    const Position& board = context.currentBoard();
    for (Bitboard pieces = board.occupied[2]; pieces; pieces &= pieces - 1) {
        const Square square = lowestSquare(pieces);
        if (board.pieceIds[square] == operand.asPiece()) {
            out = Value::makeSet(squareBit(square));
            return;
        }
    }
    out = Value::makeSet(0);
}

}  // namespace orvanta::zol
