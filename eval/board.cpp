// Filters that read the current board directly: the colour constants and the
// side to move, the square colours, the one-square filters `file`, `rank`,
// `type` and `colortype`, `promotedpieces` and `zobristkey`.

#include <cstdio>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/set_operands.h"

namespace orvanta::zol {

namespace {

constexpr Bitboard DarkSquares = 0xaa55aa55aa55aa55ULL;  // a1 is dark
constexpr Bitboard LightSquares = ~DarkSquares;

ZolString keyText(std::uint64_t key) {
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(key));
    return ZolString::fromCString(text);
}

}  // namespace

void evaluateBoardLeaf(Value& out, const EvalContext& context, const ZOLNode& node) {
    const Position& board = context.currentBoard();
    switch (node.kind) {
    case NodeKind::White: out = Value::makeNumeric(1); break;
    case NodeKind::Black: out = Value::makeNumeric(-1); break;
    case NodeKind::SideToMove: out = Value::makeNumeric(board.sideToMove == White ? 1 : -1); break;
    case NodeKind::WhiteToMove: out = Value::makeBoolean(board.sideToMove == White); break;
    case NodeKind::BlackToMove: out = Value::makeBoolean(board.sideToMove == Black); break;
    case NodeKind::Promotedpieces: out = Value::makeSet(board.promoted); break;
    case NodeKind::Zobristkey: out = Value::makeString(keyText(board.key)); break;
    default: break;
    }
}

void evaluateSquareColor(Value& out, EvalContext& context, const OperandNode& node, Game& game) {
    Bitboard set = 0;
    if (evaluateSet(context, *node.operand, game, set))
        out = Value::makeSet(set & (node.kind == NodeKind::Light ? LightSquares : DarkSquares));
}

void evaluateOneSquare(Value& out, EvalContext& context, const OperandNode& node, Game& game) {
    Square square = NoSquare;
    if (!evaluateSingleSquare(context, *node.operand, game, square)) return;
    const PieceCode piece = context.currentBoard().board[square];
    // Piece types count from 1 (pawn) to 6 (king), 0 for an empty square.
    const std::int64_t type = piece == NoPiece ? 0 : typeOf(piece) + 1;
    switch (node.kind) {
    case NodeKind::File: out = Value::makeNumeric(fileOf(square) + 1); break;
    case NodeKind::Rank: out = Value::makeNumeric(rankOf(square) + 1); break;
    case NodeKind::Type: out = Value::makeNumeric(type); break;
    case NodeKind::Colortype:
        out = Value::makeNumeric(piece != NoPiece && colorOf(piece) == Black ? -type : type);
        break;
    default: break;
    }
}

}  // namespace orvanta::zol
