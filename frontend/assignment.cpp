// AssignHandler: one infix handler class for the nine assignment operators.
//
// An assignment declares its variable (`=` and `=?` on a new name) or changes
// an existing one; either way it fixes the variable's type for good. The left
// operand comes from the identifier handler, which lets a new name through
// only before `=` and `=?`, so the compound operators always find their
// variable declared. Types are compared before the operator is checked, so
// `s += 1` on a String variable is a type mismatch. Every rejection is an
// error at the operator: this handler never backs off.

#include <array>
#include <cstdint>
#include <string>

#include "ast/variables.h"
#include "frontend/handler_registry.h"
#include "frontend/operators.h"
#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

struct AssignOperator {
    TokenKind kind;
    std::int32_t code;
};

// Keep in sync with AssignNode::operatorText.
constexpr std::array<AssignOperator, 9> assignOperators{{
    {TokenKind::Assign, 0},
    {TokenKind::EqualQuestion, 0},
    {TokenKind::PlusAssign, 1},
    {TokenKind::MinusAssign, 2},
    {TokenKind::StarAssign, 3},
    {TokenKind::SlashAssign, 4},
    {TokenKind::PercentAssign, 5},
    {TokenKind::BitOrAssign, 6},
    {TokenKind::BitAndAssign, 7},
}};

std::int32_t operatorCode(TokenKind kind) {
    for (const AssignOperator& row : assignOperators)
        if (row.kind == kind) return row.code;
    return 0;
}

SourceRange rangeOf(const ZOLNode& node) { return {node.begin, node.end}; }

bool isVariableReference(const ZOLNode& node) {
    return node.kind == NodeKind::Identifier || node.kind == NodeKind::DictionaryIdentifier;
}

// The test of the variable's type by operator, or empty when it passes.
std::string variableTypeError(TokenKind kind, ValueType type) {
    switch (kind) {
    case TokenKind::PlusAssign:
        if (type == ValueType::Numeric || type == ValueType::String) return {};
        return "Left operand to operator '+=' must be a numeric or string variable";
    case TokenKind::BitOrAssign:
    case TokenKind::BitAndAssign:
        if (type == ValueType::Set) return {};
        return "Left operand to bitwise compound assignment operator must be a set variable";
    case TokenKind::MinusAssign:
    case TokenKind::StarAssign:
    case TokenKind::SlashAssign:
    case TokenKind::PercentAssign:
        if (type == ValueType::Numeric) return {};
        return "Left operand to compound assignment operator must be a numeric variable";
    default: return {};
    }
}

// The test of the value's type, or empty when it passes.
std::string valueTypeError(TokenKind kind, ValueType type) {
    if (kind == TokenKind::EqualQuestion) {
        if (type == ValueType::Set) return {};
        return "Right operand to conditional set assignment must be a set value";
    }
    if (type == ValueType::Numeric || type == ValueType::Set || type == ValueType::Position ||
        type == ValueType::String)
        return {};
    return "Right operand to assignment operator must be a numeric, position, string, or set value";
}

class AssignHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;

    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        if (!isVariableReference(*left)) {
            parser->report(op.begin, "Left operand to assignment operator must be an identifier",
                           Severity::Error, rangeOf(*left));
            return nullptr;
        }
        std::unique_ptr<ZOLNode> value = parser->parseExpression(precedence);
        if (!value) return nullptr;
        auto& target = static_cast<IdentifierNode&>(*left);
        if (!bindTarget(target, *value, op)) return nullptr;

        std::string message = variableTypeError(op.kind, target.valueType);
        SourceRange range = rangeOf(target);
        if (message.empty()) {
            message = valueTypeError(op.kind, value->valueType);
            range = rangeOf(*value);
        }
        if (!message.empty()) {
            parser->report(op.begin, message, Severity::Error, range);
            return nullptr;
        }

        auto node = std::make_unique<AssignNode>();
        node->atomicInducer = noteAtomicModification(target, *value, op);
        node->location = op.begin;
        node->begin = target.begin;
        node->end = value->end;
        node->conditional = op.kind == TokenKind::EqualQuestion;
        node->operatorCode = operatorCode(op.kind);
        node->target = std::move(left);
        node->value = std::move(value);
        return node;
    }

private:
    // Gives the target its variable's slot and type, declaring a new variable
    // of the value's type for a new name; false after reporting a type
    // mismatch. A new declaration stays even when the assignment is refused.
    bool bindTarget(IdentifierNode& target, const ZOLNode& value, const Token& op) {
        SymbolTable& symbols = parser->symbols;
        if (Symbol* symbol = symbols.lookup(target.name)) {
            if (symbol->type == ValueType::Empty) {
                // Declared without a type (persistent): the first value fixes it.
                symbol->type = value.valueType;
                if (symbol->slot < symbols.rows.size()) symbols.rows[symbol->slot].type = value.valueType;
                target.valueType = value.valueType;
                target.slot = symbol->slot;
            } else if (target.valueType == ValueType::Empty) {
                target.valueType = symbol->type;
                target.slot = symbol->slot;
            }
        } else {
            target.valueType = value.valueType;
            target.slot = symbols.declare(target.name, value.valueType, false, false, false,
                                          MergeStrategy::None)
                              .slot;
        }
        if (target.valueType == value.valueType) return true;
        const std::array<SourceRange, 2> ranges{rangeOf(target), rangeOf(value)};
        parser->report(op.begin,
                       "Cannot assign a " + valueTypeName(value.valueType) +
                           " value to a variable of type " + valueTypeName(target.valueType),
                       Severity::Error, ranges);
        return false;
    }

    // Inside an atomic line constituent: records the variable as modified
    // there and warns about a String one. True when recorded.
    bool noteAtomicModification(const IdentifierNode& target, const ZOLNode& value, const Token& op) {
        if (parser->atomicScopes.empty() || !parser->atomicScopes.back().atomic) return false;
        if (target.valueType == ValueType::String) {
            const SourceRange whole{target.begin, value.end};
            parser->report(op.begin,
                           "Atomic evaluation of string assignment in 'line' constituent may be "
                           "inefficient",
                           Severity::Warning, whole);
        }
        return parser->noteModifiedVariable(target.slot);
    }
};

}  // namespace

void registerAssignmentHandlers() {
    for (const AssignOperator& row : assignOperators) registerInfix<AssignHandler>(row.kind);
}

}  // namespace orvanta::zol
