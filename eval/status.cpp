// Judgements of the current board as a whole: check, mate, stalemate, the
// legality tests and the variant filters. Mate, stalemate and the variant
// outcomes may make and take back moves on the board (some variants test a
// move by playing it); they leave it exactly as they found it.

#include <vector>

#include "ast/ast.h"
#include "chess/legality.h"
#include "eval/cases.h"

namespace orvanta::zol {

namespace {

bool legalityHolds(const Position& board, bool basicOnly) {
    // Reused by the thread; the explanations themselves are dropped.
    thread_local std::vector<LegalityMessage> explanations;
    return analyzeLegality(board, explanations, basicOnly);
}

}  // namespace

void evaluateStatus(Value& out, EvalContext& context, const ZOLNode& node) {
    Position& board = context.boardSnapshots[context.currentPositionId];
    bool holds = false;
    switch (node.kind) {
    case NodeKind::Check: holds = board.inCheck(board.sideToMove); break;
    case NodeKind::Mate: holds = board.isCheckmate(); break;
    case NodeKind::Stalemate: holds = board.isStalemate(); break;
    case NodeKind::Legalposition: holds = legalityHolds(board, true); break;
    case NodeKind::Validposition: holds = legalityHolds(board, false); break;
    case NodeKind::Variant: holds = board.variant != Standard; break;
    case NodeKind::Variantend: holds = board.isVariantEnd(); break;
    case NodeKind::Variantwin: holds = board.isVariantWin(); break;
    case NodeKind::Variantloss: holds = board.isVariantLoss(); break;
    case NodeKind::Variantdraw: holds = board.isVariantDraw(); break;
    default: return;
    }
    out = Value::makeBoolean(holds);
}

}  // namespace orvanta::zol
