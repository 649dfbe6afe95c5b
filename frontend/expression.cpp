// The expression loop and the token operations the handlers parse with.
//
// Parser::parseExpression is a precedence-climbing (Pratt) loop: the prefix
// handler of the first token builds the left operand, then the infix handlers
// of the following operators take it over while their left binding power
// exceeds the right binding power of the call.
//
// Back-off. An operator whose left operand has the wrong type (often because
// normal precedence gave it only the operand of a prefix filter, as in
// `not x + 1`) calls deferError and hands the operand back with the operator
// unread. The enclosing prefix filter completes its node, and the enclosing
// loop offers the operator that larger operand. When it accepts, an info
// explains the regrouping and the node is marked as built with vitiated
// precedence; when no level accepts, the operator reaches the prefix lookup
// with no handler and the deferred message is reported there, highlighting
// the last rejected operand.
//
// Every operator is tried on a saved state, so that a back-off or a decline
// puts the parser back before the operator, byte for byte, and forgets the
// declarations the attempt made.

#include <cassert>
#include <utility>

#include "chess/echo_text.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// Keeps the nesting depth for one parseExpression call: one level for the
// call, one more for each operator its loop takes, all given back at the end.
class NestingLevel {
public:
    explicit NestingLevel(std::uint32_t& depth) : depth_(depth), entry_(depth) { ++depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    ~NestingLevel() { depth_ = entry_; }

private:
    std::uint32_t& depth_;
    std::uint32_t entry_;
};

// In range mode only these tokens may start a bound.
bool startsRangeBound(TokenKind kind) {
    return kind == TokenKind::Identifier || kind == TokenKind::IntegerLiteral ||
           kind == TokenKind::Minus || kind == TokenKind::Backquote;
}

std::string quotedTokenMessage(const Token& token) {
    return "Unexpected token: '" + echoText(token.text) + "'";
}

}  // namespace

std::unique_ptr<ZOLNode> Parser::parseExpression(BindingPower rightBindingPower) {
    const NestingLevel level(nestingDepth);
    operatorDeclined = false;
    const Token token = next();
    if (nestingDepth > maxNestingDepth) {
        report(token.begin, "Query nesting too deep");
        return nullptr;
    }
    if (token.kind == TokenKind::Eof) {
        if (!quietOperands) report(token.begin, "Unexpected end of file");
        return nullptr;
    }
    PrefixHandler* const prefix = prefixHandlers[static_cast<std::size_t>(token.kind)].get();
    if (prefix == nullptr) {
        if (!pendingMessage.empty()) {
            report(token.begin, pendingMessage, Severity::Error, pendingRange);
        } else if (!quietOperands) {
            report(token.begin, quotedTokenMessage(token));
        }
        pendingMessage.clear();
        pendingRange = {};
        return nullptr;
    }
    if (rangeMode && !startsRangeBound(token.kind)) return nullptr;

    pendingMessage.clear();
    pendingRange = {};
    std::unique_ptr<ZOLNode> left = prefix->parse(token);
    // A back-off inside the prefix filter that no level there accepted.
    bool operandBackedOff = !pendingMessage.empty();
    pendingMessage.clear();
    pendingRange = {};

    while (left) {
        if (peekPrecedence() <= rightBindingPower) return left;
        if (rangeMode) return nullptr;

        const ParserState saved = saveState();
        const Token op = next();
        // Each operator taken puts the tree one level deeper than its left
        // operand, so a long chain such as `1 + 1 + ... + 1` counts against
        // the limit like nested parentheses: no walk over the tree (printing,
        // evaluation) recurses deeper than the limit.
        if (nestingDepth >= maxNestingDepth) {
            report(op.begin, "Query nesting too deep");
            return nullptr;
        }
        const SourceRange oldLeft{left->begin, left->end};
        InfixHandler& infix = *infixHandlers[static_cast<std::size_t>(op.kind)];
        std::unique_ptr<ZOLNode> result = infix.parse(std::move(left), op);

        if (std::exchange(backOff, false) && result) {
            pendingRange = SourceRange{result->begin, result->end};
            restoreState(saved, true);
            return result;
        }
        if (!result) return nullptr;
        if (operatorDeclined) {
            operatorDeclined = false;
            restoreState(saved, true);
            return result;
        }
        if (operandBackedOff) {
            report(op.begin,
                   "Precedence vitiation was employed to obtain suitable LHS operand for '" +
                       op.text +
                       "' filter, parenthesize the highlighted expression to silence this message",
                   Severity::Info, oldLeft);
            result->vitiatedPrecedence = true;
            operandBackedOff = false;
        }
        left = std::move(result);
        ++nestingDepth;
    }
    return nullptr;
}

BindingPower Parser::peekPrecedence() {
    const Token token = peek(0);
    if (token.kind == TokenKind::Eof) return 0;
    const InfixHandler* infix = infixHandlers[static_cast<std::size_t>(token.kind)].get();
    return infix ? infix->leftBindingPower() : 0;
}

Token Parser::next() {
    currentToken = scanToken();
    return currentToken;
}

Token Parser::peek(int n) {
    const ParserState saved = saveState();
    ++lookaheadDepth;
    for (int skipped = 0; skipped < n; ++skipped) next();
    Token kept = next();
    --lookaheadDepth;
    restoreState(saved, true);
    return kept;
}

void Parser::expect(TokenKind kind) {
    const Token token = next();
    if (token.kind != kind) report(token.begin, quotedTokenMessage(token));
}

void Parser::deferError(std::string message) {
    backOff = true;
    pendingMessage = std::move(message);
}

void Parser::noteTransformUse() {
    const auto frames = static_cast<std::uint32_t>(transformStack.size());
    std::uint32_t& innermost = transformUseMarks.back();
    if (innermost < frames) innermost = frames;
}

bool Parser::chargeExpansion(std::optional<std::uint64_t> at) {
    ++expansionCount;
    if (expansionCount <= expansionLimit && tokensScanned <= scanLimit) return true;
    if (!std::exchange(expansionExceeded, true)) record(at, "Query expansion too large");
    return false;
}

ParserState Parser::saveState() const {
    const std::size_t depth = instantiations.size();
    return ParserState{position,
                       cursor,
                       currentToken,
                       depth,
                       depth == 0 ? 0 : instantiations.back().nextToken,
                       squareOffBoard,
                       transformUseMarks,
                       symbols.nextSlot,
                       sortTable.nextId,
                       consecutivemovesTable.nextId,
                       moveFilterParsed};
}

void Parser::restoreState(const ParserState& state, bool undoDeclarations) {
    position = state.position;
    cursor = state.cursor;
    currentToken = state.currentToken;
    assert(instantiations.size() == state.instantiationDepth && "calls nest within saved states");
    if (instantiations.size() > state.instantiationDepth) instantiations.resize(state.instantiationDepth);
    if (!instantiations.empty() && instantiations.size() == state.instantiationDepth)
        instantiations.back().nextToken = state.bodyTokenIndex;
    squareOffBoard = state.squareOffBoard;
    transformUseMarks = state.transformUseMarks;
    if (undoDeclarations) symbols.undoDeclarationsFrom(state.nextSlot);
    sortTable.nextId = state.nextSortId;
    consecutivemovesTable.nextId = state.nextConsecutivemovesId;
    moveFilterParsed = state.moveFilterParsed;
}

}  // namespace orvanta::zol
