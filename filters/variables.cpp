// Variables: references by name, `persistent` declarations, the binding tests
// `isbound` and `isunbound`, and `unbind`.
//
// A reference resolves its name to the variable's slot at once. A name that
// is not declared yet passes only before `=` or `=?`, for the assignment to
// declare; a name that is a function starts a call. A Piece variable used as
// a value becomes the set of its piece's square (PieceIDToSetConversionNode)
// except right before `=`, which assigns the piece itself.

#include <string>

#include "ast/dictionaries.h"
#include "ast/variables.h"
#include "chess/echo_text.h"
#include "filters/families.h"
#include "filters/functions.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

bool isAssignmentOperator(TokenKind kind) {
    switch (kind) {
    case TokenKind::Assign:
    case TokenKind::EqualQuestion:
    case TokenKind::PlusAssign:
    case TokenKind::MinusAssign:
    case TokenKind::StarAssign:
    case TokenKind::SlashAssign:
    case TokenKind::PercentAssign:
    case TokenKind::BitAndAssign:
    case TokenKind::BitOrAssign: return true;
    default: return false;
    }
}

std::string undefinedVariable(const std::string& name) {
    return "Attempted use of undefined variable '" + echoText(name) + "'";
}

class IdentifierHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        const Symbol* symbol = parser->symbols.lookup(token.text);
        if (symbol != nullptr && symbol->isFunction) return parseFunctionCall(*parser, token);
        auto node = makeNodeAt<IdentifierNode>(token, token.text);
        node->end = parser->currentToken.end;
        if (symbol == nullptr) {
            const TokenKind next = parser->peek().kind;
            if (next == TokenKind::Assign || next == TokenKind::EqualQuestion) return node;
            parser->report(token.begin, undefinedVariable(node->name));
            return nullptr;
        }
        node->valueType = symbol->type;
        node->slot = symbol->slot;
        if (node->valueType == ValueType::Dictionary) {
            auto dictionary = makeNodeAt<DictionaryIdentifierNode>(token, node->name, node->slot,
                                                                   symbol->keyType, symbol->mappedType);
            dictionary->end = node->end;
            return dictionary;
        }
        // `symbol` is not used past this point: peek may change the table.
        if (node->valueType == ValueType::Empty && !isAssignmentOperator(parser->peek().kind)) {
            parser->report(token.begin, undefinedVariable(node->name));
            return nullptr;
        }
        if (node->valueType == ValueType::Piece && parser->peek().kind != TokenKind::Assign) {
            auto conversion = std::make_unique<PieceIDToSetConversionNode>();
            conversion->location = node->location;
            conversion->begin = node->location;
            conversion->end = node->end;
            conversion->operand = std::move(node);
            return conversion;
        }
        return node;
    }
};

// The merge strategy a `persistent (...)` names; None for any other word.
MergeStrategy strategyNamed(const std::string& word) {
    if (word == "min") return MergeStrategy::Min;
    if (word == "max") return MergeStrategy::Max;
    if (word == "sum") return MergeStrategy::Sum;
    return MergeStrategy::None;
}

bool persistentType(ValueType type) {
    return type == ValueType::Numeric || type == ValueType::Set || type == ValueType::String;
}

// `persistent [(min|max|sum)] [quiet] name = value`: a global variable that
// keeps its value from game to game, merged across worker threads by the
// strategy. Declared (type still Empty) before the assignment is parsed, so
// that the assignment fixes its type.
class PersistentHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<PersistentNode>(keyword);
        Token strategyToken;
        if (parser->peek().kind == TokenKind::LeftParen) {
            parser->next();
            strategyToken = parser->next();
            node->mergeStrategy = strategyNamed(strategyToken.text);
            if (node->mergeStrategy == MergeStrategy::None) {
                parser->report(strategyToken.begin,
                               "Valid merge strategies for persistent variables are 'min', 'max', "
                               "and 'sum'");
                return nullptr;
            }
            parser->report(strategyToken.begin,
                           "Persistent variable merge strategy is a Dravi extension", Severity::Info);
            const Token close = parser->peek();
            if (close.kind != TokenKind::RightParen) {
                parser->report(close.begin,
                               "Missing closing parenthesis after persistent variable merge strategy");
                return nullptr;
            }
            parser->next();
        }
        if (parser->peek().kind == TokenKind::KwQuiet) {
            parser->next();
            node->quiet = true;
        }
        const Token name = parser->peek();
        if (name.kind != TokenKind::Identifier) {
            parser->report(name.begin, "Expected an identifier to follow 'persistent'");
            return nullptr;
        }
        if (const Symbol* known = parser->symbols.lookup(name.text)) {
            if (!known->global) {
                parser->report(name.begin, "'persistent' must be applied to first reference of variable '" +
                                               echoText(name.text) + "'");
                return nullptr;
            }
        } else {
            parser->symbols.declare(name.text, ValueType::Empty, true, false, false,
                                    node->mergeStrategy);
        }

        std::unique_ptr<ZOLNode> assignment = parser->parseExpression(0);
        if (!assignment) return nullptr;
        if (!assignment->isAssignment()) {
            parser->report(keyword.begin,
                           "The persistent keyword may only appear before an assignment filter");
            return nullptr;
        }
        // Looked up again: the assignment has fixed the type.
        const Symbol* variable = parser->symbols.lookup(name.text);
        if (variable == nullptr || !persistentType(variable->type)) {
            parser->report(keyword.begin, "Persistent variables must have numeric, string, or set type");
            return nullptr;
        }
        if (const char* message = strategyError(node->mergeStrategy, variable->type)) {
            parser->report(strategyToken.begin, message);
            return nullptr;
        }
        auto& target = static_cast<IdentifierNode&>(*static_cast<AssignNode&>(*assignment).target);
        target.slot = variable->slot;
        if (node->quiet && variable->slot < parser->symbols.rows.size())
            parser->symbols.rows[variable->slot].quiet = true;
        if (node->mergeStrategy == MergeStrategy::None) parser->variablesMergeable = false;
        node->assignment = std::move(assignment);
        node->hasAssignment = true;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    static const char* strategyError(MergeStrategy strategy, ValueType type) {
        if (type == ValueType::Set && (strategy == MergeStrategy::Min || strategy == MergeStrategy::Max))
            return "'min' and 'max' may not be used as merge strategies for set variables";
        if (type == ValueType::String && strategy == MergeStrategy::Sum)
            return "'sum' may not be used as the merge strategy for string variables";
        return nullptr;
    }
};

// The variable name after `isbound`, `isunbound` or `unbind`, consumed; a
// non-identifier is reported and gives false.
bool readVariableName(Parser& parser, const Token& keyword, Token& name) {
    name = parser.next();
    if (name.kind == TokenKind::Identifier) return true;
    parser.report(name.begin, "Expected variable name for '" + keyword.text + "' filter");
    return false;
}

// `isbound name` and `isunbound name`: an unknown name is no error; its node
// has no slot and the test is answered at run time.
template <class Node>
class BindingTestHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        Token name;
        if (!readVariableName(*parser, keyword, name)) return nullptr;
        auto node = makeNodeAt<Node>(keyword);
        node->name = name.text;
        if (const Symbol* symbol = parser->symbols.lookup(name.text)) node->slot = symbol->slot;
        node->end = parser->currentToken.end;
        return node;
    }
};

using IsboundHandler = BindingTestHandler<IsboundNode>;
using IsunboundHandler = BindingTestHandler<IsunboundNode>;

class UnbindHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        Token name;
        if (!readVariableName(*parser, keyword, name)) return nullptr;
        const Symbol* symbol = parser->symbols.lookup(name.text);
        if (symbol == nullptr) {
            parser->report(name.begin, "No accessible variable named '" + echoText(name.text) + "' to unbind");
            return nullptr;
        }
        auto node = makeNodeAt<UnbindNode>(keyword);
        node->target = std::make_unique<IdentifierNode>(symbol->name, symbol->slot, symbol->type);
        const bool dictionary = symbol->type == ValueType::Dictionary;
        if (!parser->atomicScopes.empty() && parser->atomicScopes.back().atomic) {
            if (dictionary) {
                parser->report(name.begin,
                               "Modification of dictionary variable will not be evaluated "
                               "atomically in 'line' filter",
                               Severity::Warning);
            } else {
                node->atomicInducer = parser->noteModifiedVariable(symbol->slot);
            }
        }
        if (dictionary && parser->peek().kind == TokenKind::LeftBracket) {
            parser->next();
            node->key = parser->parseExpression(0);
            if (!node->key) return nullptr;
            if (node->key->valueType != ValueType::String) {
                parser->report(node->key->location, "Expected string key for dictionary unbind");
                return nullptr;
            }
            // A wrong token here is reported, and the node is still built.
            parser->expect(TokenKind::RightBracket);
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerVariableHandlers() {
    registerPrefix<IdentifierHandler>(TokenKind::Identifier);
    registerPrefix<IsboundHandler>   (TokenKind::KwIsbound);
    registerPrefix<IsunboundHandler> (TokenKind::KwIsunbound);
    registerPrefix<PersistentHandler>(TokenKind::KwPersistent);
    registerPrefix<UnbindHandler>    (TokenKind::KwUnbind);
}

}  // namespace orvanta::zol
