// Comments, messages and run-time errors, and the display text of a value.

#include "eval/messages.h"

#include <string>
#include <vector>

#include "ast/ast.h"
#include "chess/legality.h"
#include "chess/names.h"
#include "eval/cases.h"
#include "eval/error_renderer.h"
#include "eval/evaluate.h"
#include "values/format.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

namespace {

// Gives null when the context has no query, so each caller must check the result before rendering.
ZOLErrorRenderer* rendererOf(const EvalContext& context) {
    return context.query != nullptr ? context.query->errorRenderer : nullptr;
}

// When node is null the message keeps its default location and no source range. The position id is
// always the current one, whatever node is given.
RuntimeMessage messageAt(const EvalContext& context, std::int32_t kind, ZolString text, const ZOLNode* node,
                         std::int32_t origin) {
    RuntimeMessage message;
    message.kind = kind;
    message.text = std::move(text);
    if (node != nullptr) {
        message.location = node->location;
        message.ranges.push_back(SourceRange{node->begin, node->end});
    }
    message.positionId = context.currentPositionId;
    message.origin = origin;
    return message;
}

// "<Legal position>", or the analyser's reasons why the board is not.
ZolString legalityText(const Position& board, bool reachable) {
    // Kept thread_local so each thread reuses one buffer across calls instead of allocating. Its
    // contents are read only after analyzeLegality has returned false.
    thread_local std::vector<LegalityMessage> reasons;
    if (analyzeLegality(board, reasons, !reachable))
        return ZolString::fromUtf8(reachable ? "<Reachable position>" : "<Legal position>");
    std::string text = reachable ? "<Unreachable position:" : "<Illegal position:";
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        const LegalityMessage& reason = reasons[i];
        // A detail reason is bracketed and joined by a space only; any other reason after the
        // first is preceded by a semicolon. For example, reasons A, B (detail) and C give
        // "<Illegal position: A [B]; C>".
        if (i != 0 && !reason.detail) text += ';';
        text += ' ';
        if (reason.detail) text += '[';
        text += legalityMessageText(reason);
        if (reason.detail) text += ']';
    }
    return ZolString::fromUtf8(text + ">");
}

// The texts of a comment's or message's arguments, one after the other.
void appendArguments(std::string& text, EvalContext& context, const NodeList& arguments, Game& game) {
    // The argument texts are joined with no separator. Position values inside a variation also get
    // their "id:" marker here.
    for (const auto& argument : arguments) text += valueToDisplayText(context, *argument, game, true).toUtf8();
}

// "Game 3: move 12(btm): ", with the id in brackets inside a variation.
std::string messagePrefix(EvalContext& context) {
    const PositionEntry& entry = context.currentEntry();
    const Position& board = context.currentBoard();
    std::string prefix = "Game " + std::to_string(context.gameNumber) + ": move " +
                         std::to_string(board.fullmoveNumber) + (board.sideToMove == White ? "(wtm)" : "(btm)");
    // Inside a variation, the console line carries the position id, and the matching "id:" comment
    // is added so the message can be found in the output game.
    if (entry.variationDepth != 0) {
        prefix += "[" + std::to_string(entry.positionId) + "]";
        markPosition(context, entry);
    }
    return prefix + ": ";
}

}  // namespace

void addComment(EvalContext& context, std::int32_t kind, ZolString text, const PositionEntry& where) {
    // Comments are appended in call order. Nothing removes duplicates, so marking the same entry
    // twice gives two markers.
    context.comments.push_back(CommentRecord{kind, std::move(text), where});
}

void markPosition(EvalContext& context, const PositionEntry& entry) {
    addComment(context, PositionMarkerComment, ZolString::fromUtf8("id:" + std::to_string(entry.positionId)),
               entry);
}

void raiseRuntimeError(EvalContext& context, std::int32_t origin, std::string_view text, const ZOLNode* node) {
    RuntimeMessage message = messageAt(context, RuntimeError, ZolString::fromUtf8(text), node, origin);
    // The message is rendered first and then queued in either case, unlike evaluateMessage, where
    // a rendered note is not queued.
    if (context.asyncErrors) {
        if (ZOLErrorRenderer* renderer = rendererOf(context)) renderer->render(context, message);
    }
    context.runtimeMessages.push_back(std::move(message));
    context.stopRequested = true;
}

ZolString valueToDisplayText(EvalContext& context, const ZOLNode& node, Game& game, bool markPositions) {
    switch (node.kind) {
    case NodeKind::String: return static_cast<const StringNode&>(node).value;
    case NodeKind::Legalposition:
    case NodeKind::Validposition:
        // A parenthesised (enclosed) form breaks out and is evaluated like any other filter.
        // Validposition selects the reachable check.
        if (!node.enclosed) return legalityText(context.currentBoard(), node.kind == NodeKind::Validposition);
        break;
    case NodeKind::Variant:
        if (!node.enclosed) return ZolString::fromUtf8(variantDisplayName(context.currentBoard().variant));
        break;
    default: break;
    }
    Value value;
    evaluate(value, context, node, game);
    // Only a Position value lying inside a variation is marked, and only when the caller asks for
    // it.
    if (markPositions && value.type() == ValueType::Position && value.asPosition().variationDepth != 0)
        markPosition(context, value.asPosition());
    return formatValueAt(value, context);
}

void evaluateComment(Value& out, EvalContext& context, const CommentNode& node, Game& game) {
    std::string text;
    appendArguments(text, context, node.arguments, game);
    addComment(context, CommentFilterComment, ZolString::fromUtf8(text), context.currentEntry());
    out = Value::makeBoolean(true);
}

void evaluateMessage(Value& out, EvalContext& context, const MessageNode& node, Game& game) {
    // A quiet message has no prefix, so it also never adds the "id:" comment that messagePrefix
    // makes.
    std::string text = node.quiet ? std::string() : messagePrefix(context);
    appendArguments(text, context, node.arguments, game);
    RuntimeMessage message = messageAt(context, RuntimeNote, ZolString::fromUtf8(text), &node, 0);
    ZOLErrorRenderer* renderer = rendererOf(context);
    // With async messages and a renderer, the note is shown at once and not kept. Otherwise it is
    // queued for the driver, even when a renderer exists.
    if (context.asyncMessages && renderer != nullptr)
        renderer->render(context, message);
    else
        context.runtimeMessages.push_back(std::move(message));
    out = Value::makeBoolean(true);
}

void evaluateAssert(Value& out, EvalContext& context, const AssertNode& node, Game& game) {
    Value value;
    // A truthy operand makes the assert true. A false one raises an error, which also asks the run
    // to stop after this position.
    if (evaluate(value, context, *node.operand, game).isTruthy()) {
        out = Value::makeBoolean(true);
        return;
    }
    raiseRuntimeError(context, AssertOrigin,
                      "assert condition failed at game number " + std::to_string(context.gameNumber) +
                          " positionid " + std::to_string(context.currentPositionId),
                      &node);
}

}  // namespace orvanta::zol
