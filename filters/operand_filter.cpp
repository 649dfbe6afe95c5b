// Parsing and placing the operand of a one-operand filter.

#include "filters/operand_filter.h"

#include <string>
#include <utility>

#include "frontend/arguments.h"
#include "frontend/parser.h"

namespace orvanta::zol {

// Parses the operand at `filter.operandPower`, so an operator that binds looser than that power is
// left for the caller. On a type error it reports and returns null, and the operand is destroyed
// as it goes out of scope.
std::unique_ptr<ZOLNode> parseFilterOperand(Parser& parser, const Token& keyword, const OperandFilter& filter) {
    std::unique_ptr<ZOLNode> operand = parser.parseExpression(filter.operandPower);
    // This runs before the type check, so `accepted` is matched against the operand's type after
    // the unwrapping.
    if (operand && filter.wantsPiece) unwrapPieceIdConversion(operand);
    if (!operand || filter.accepted.contains(operand->valueType)) return operand;
    std::string message(filter.message);
    // Only the first "{}" is replaced. For example, "{} needs a set" after the keyword `abs`
    // becomes "abs needs a set".
    if (const auto at = message.find("{}"); at != std::string::npos) message.replace(at, 2, keyword.text);
    parser.report(filter.caretAtOperand ? operand->location : keyword.begin, message, Severity::Error,
                  SourceRange{operand->begin, operand->end});
    return nullptr;
}

void placeOperandNode(Parser& parser, const Token& keyword, OperandNode& node,
                      std::unique_ptr<ZOLNode> operand, const OperandFilter& filter) {
    node.location = keyword.begin;
    node.begin = keyword.begin;
    // Otherwise the node ends at the last token consumed, which the operand's own end may not
    // reach.
    node.end = filter.endsAtOperand ? operand->end : parser.currentToken.end;
    node.valueType = filter.type;
    node.operand = std::move(operand);
}

}  // namespace orvanta::zol
