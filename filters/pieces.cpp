// The `piece` filter: the iteration form `piece [all] x in set body`, which
// binds a new Piece variable to each piece of the set, and the assignment
// form `piece x = set`, which makes a Piece variable name the piece on a
// square.

#include <string>

#include "ast/board.h"
#include "filters/families.h"
#include "filters/iteration.h"
#include "filters/operand_filter.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

// The scope opens before the variable is declared and closes after the body, so the variable is
// visible only inside the body. The scope is closed on failure too. When the body fails, the
// variable node is dropped and `node.variable` stays unset.
bool parseIterationBody(Parser& parser, IteratorNode& node, const std::string& name, ValueType type) {
    parser.symbols.openScope();
    const Symbol& symbol = parser.symbols.declare(name, type, false, true, false, MergeStrategy::None);
    auto variable = std::make_unique<IdentifierNode>(name, symbol.slot, type);
    // Binding power 0 lets the body take the longest expression that follows.
    node.body = parser.parseExpression(0);
    parser.symbols.closeScope();
    if (!node.body) return false;
    node.variable = std::move(variable);
    return true;
}

namespace {

// Both checks demand a Set operand and put the error caret at the token passed as keyword, not at
// the operand.
constexpr OperandFilter pieceSet = {
    60, {ValueType::Set}, false, "The filter following 'in' for 'piece' filter must be a set filter",
    ValueType::Set};
constexpr OperandFilter assignedSet = {
    60, {ValueType::Set}, false, "Right operand to piece assignment operator must be a set value",
    ValueType::Set};

class PieceHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        // `all` is optional, but an identifier must follow either way.
        const bool all = parser->peek().kind == TokenKind::KwAll;
        if (all) parser->next();
        if (parser->peek().kind != TokenKind::Identifier) {
            parser->report(keyword.begin, "Expected identifier after piece filter");
            return nullptr;
        }
        const Token name = parser->next();
        const Token after = parser->peek();
        // Only `in` after the name selects iteration. After `all`, anything else is an error,
        // because the assignment form takes no `all`.
        if (after.kind == TokenKind::KwIn) return iteration(keyword, name, all);
        if (all) {
            parser->report(after.begin, "Expected 'in' keyword after identifier for 'piece' filter");
            return nullptr;
        }
        return assignment(keyword, name);
    }

private:
    std::unique_ptr<ZOLNode> iteration(const Token& keyword, const Token& name, bool all) {
        // The `in` token serves as the keyword of the set check, so a type error points at `in`.
        const Token in = parser->next();
        auto node = makeNodeAt<PieceNode>(keyword);
        // The set is parsed before the variable exists: it names an outer one.
        node->inSet = parseFilterOperand(*parser, in, pieceSet);
        if (!node->inSet) return nullptr;
        if (!parseIterationBody(*parser, *node, name.text, ValueType::Piece)) return nullptr;
        node->end = parser->currentToken.end;
        node->all = all;
        // `piece all` yields a Boolean.
        if (all) node->valueType = ValueType::Boolean;
        return node;
    }

    std::unique_ptr<ZOLNode> assignment(const Token& keyword, const Token& name) {
        // The slot starts at 0. The real slot is set only after the value has parsed and the name
        // has been looked up.
        auto variable = makeNodeAt<IdentifierNode>(name, name.text, 0, ValueType::Piece);
        variable->end = name.end;
        if (parser->peek().kind != TokenKind::Assign) {
            parser->report(keyword.begin, "Expected '=' following identifier in piece assignment");
            return nullptr;
        }
        parser->next();
        // The `piece` keyword is passed, so a non-set value is reported at `piece`.
        auto value = parseFilterOperand(*parser, keyword, assignedSet);
        if (!value) return nullptr;
        // The lookup runs after the value is parsed, so the value sees the bindings that existed
        // before this assignment. A repeated `piece x = ...` reuses the slot of the first
        // declaration instead of declaring again.
        if (const Symbol* existing = parser->symbols.lookup(name.text)) {
            if (existing->type != ValueType::Piece) {
                parser->report(value->location,
                               "Non-piece variable cannot be used as target of assignment in piece filter");
                return nullptr;
            }
            variable->slot = existing->slot;
        } else {
            // No scope is opened here, so the new variable stays declared in the current scope
            // after the filter.
            variable->slot =
                parser->symbols.declare(name.text, ValueType::Piece, false, false, false, MergeStrategy::None).slot;
        }
        auto node = makeNodeAt<PieceAssignNode>(keyword);
        // This must run before `variable` is moved into the node, because it reads the slot
        // through `variable`.
        node->atomicInducer = parser->noteModifiedVariable(variable->slot);
        node->variable = std::move(variable);
        node->value = std::move(value);
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

// Both forms are reached only through the `piece` keyword.
void registerPieceHandlers() { registerPrefix<PieceHandler>(TokenKind::KwPiece); }

}  // namespace orvanta::zol
