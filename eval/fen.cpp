// The `fen` board pattern and the FEN texts of the current board,
// `currentfen` (clocks always "0 1") and `standardfen` (the real clocks).

#include <string>

#include "ast/ast.h"
#include "chess/fen.h"
#include "eval/cases.h"

namespace orvanta::zol {

namespace {

// Whether every square of `wanted` is among `present`.
bool within(Bitboard wanted, Bitboard present) { return (wanted & ~present) == 0; }

bool matchesPattern(const FenNode& node, const Position& board) {
    if (!within(node.emptySquares, ~board.occupied[2])) return false;
    for (unsigned color = White; color <= Black; ++color) {
        for (unsigned type = Pawn; type <= King; ++type)
            if (!within(node.pieceSquares[color * 6 + type], board.pieces[color][type])) return false;
        if (!within(node.colorSquares[color], board.occupied[color])) return false;
    }
    return true;
}

}  // namespace

void evaluateFen(Value& out, const EvalContext& context, const FenNode& node) {
    out = Value::makeBoolean(matchesPattern(node, context.currentBoard()));
}

void evaluateFenText(Value& out, const EvalContext& context, const ZOLNode& node) {
    static constexpr FenOptions current{false, true, true, 1, 0, 0};
    static constexpr FenOptions standard{false, false, false, 1, 0, 0};
    thread_local std::string text;
    formatFen(text, context.currentBoard(), node.kind == NodeKind::CurrentFen ? current : standard);
    out = Value::makeString(ZolString::fromUtf8(text));
}

}  // namespace orvanta::zol
