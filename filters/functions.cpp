// User functions: definitions, kept as their body's tokens, and calls, which
// parse those tokens anew for their own arguments.
//
// A definition is only lexed: the tokens from `{` to the matching `}` are
// stored once, in a list that the symbol, the definition's node and every
// call share and nobody changes. A call binds each parameter in a scope of
// its own (a bare variable argument makes the parameter another name of that
// variable, anything else a variable of its own) and pushes an instantiation
// from which the lexer replays the body; saving the parser's state copies a
// pointer to the list, never the tokens.
//
// Expansion is bounded: a function cannot call itself, each call counts
// against the parser's budget of sub-parses before its body is parsed, and
// calls nest inside the parser's nesting limit.

#include "filters/functions.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ast/dictionaries.h"
#include "ast/functions.h"
#include "ast/variables.h"
#include "chess/echo_text.h"
#include "filters/families.h"
#include "frontend/arguments.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// The body tokens after a consumed `{`, up to and including the matching `}`;
// false at the end of the input.
bool readBody(Parser& parser, const Token& open, LexedFunctionBody& body) {
    body.tokens.push_back(open);
    for (std::size_t depth = 1; depth != 0;) {
        Token token = parser.next();
        if (token.kind == TokenKind::Eof) return false;
        if (token.kind == TokenKind::LeftBrace) ++depth;
        if (token.kind == TokenKind::RightBrace) --depth;
        body.tokens.push_back(std::move(token));
    }
    return true;
}

// `function name(parameters) { body }`.
class FunctionHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<FunctionNode>(keyword);
        const Token name = parser->next();
        if (name.kind != TokenKind::Identifier) {
            parser->report(name.begin, "Missing function name for 'function' filter");
            return nullptr;
        }
        // The same definition read again (a transform copy, a back-up) may
        // declare its name again; nothing else may.
        if (const Symbol* known = parser->symbols.lookup(name.text);
            known != nullptr && !(known->isFunction && known->definitionPosition == name.begin)) {
            parser->report(name.begin,
                           "Cannot reuse existing variable name '" + echoText(name.text) + "' to define a function");
            return nullptr;
        }
        if (!readParameters(node->parameters)) return nullptr;
        const Token open = parser->peek();
        if (open.kind != TokenKind::LeftBrace) {
            parser->report(open.begin, "Missing '{' after function parameter list");
            return nullptr;
        }
        auto body = std::make_shared<LexedFunctionBody>();
        if (!readBody(*parser, parser->next(), *body)) {
            parser->report(std::nullopt, "Missing '}' for function body");
            return nullptr;
        }
        Symbol& symbol = parser->symbols.declare(name.text, ValueType::Empty, false, false, true,
                                                 MergeStrategy::None);
        symbol.isFunction = true;
        symbol.parameters = node->parameters;
        symbol.body = body;
        symbol.definitionPosition = name.begin;
        node->name = name.text;
        node->body = std::move(body);
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // `(` names `)`, the names separated by white space only.
    bool readParameters(std::vector<std::string>& parameters) {
        const Token open = parser->peek();
        if (open.kind != TokenKind::LeftParen) {
            parser->report(open.begin, "Missing '(' after function name");
            return false;
        }
        parser->next();
        for (;;) {
            const Token token = parser->peek();
            if (token.kind == TokenKind::RightParen) {
                parser->next();
                return true;
            }
            if (token.kind != TokenKind::Identifier) {
                parser->report(token.begin, "Missing ')' after function parameter list");
                return false;
            }
            parser->next();
            if (std::find(parameters.begin(), parameters.end(), token.text) != parameters.end()) {
                parser->report(token.begin, "Duplicated parameter name '" + echoText(token.text) + "'");
                return false;
            }
            parameters.push_back(token.text);
        }
    }
};

// The scope of a call's parameters and the instantiation that replays its
// body, removed again on every path out of the call.
class Expansion {
public:
    Expansion(Parser& parser, const Token& name, const std::shared_ptr<const LexedFunctionBody>& body)
        : parser_(parser),
          scopeDepth_(parser.symbols.scopes.size()),
          instantiationDepth_(parser.instantiations.size()) {
        parser.symbols.openScope();
        parser.instantiations.push_back(FunctionInstantiation{
            name.text, name.begin, std::shared_ptr<const std::vector<Token>>(body, &body->tokens), 0});
    }
    Expansion(const Expansion&) = delete;
    Expansion& operator=(const Expansion&) = delete;
    ~Expansion() {
        parser_.instantiations.resize(instantiationDepth_);
        parser_.symbols.scopes.resize(scopeDepth_);
    }

private:
    Parser& parser_;
    std::size_t scopeDepth_;
    std::size_t instantiationDepth_;
};

bool passableArgumentType(ValueType type) {
    return type == ValueType::Numeric || type == ValueType::Set || type == ValueType::Position ||
           type == ValueType::Piece || type == ValueType::String;
}

bool isVariableReference(const ZOLNode& node) {
    return node.kind == NodeKind::Identifier || node.kind == NodeKind::DictionaryIdentifier;
}

// The arguments up to the closing `)`, which is left unread; false after an
// error.
bool readArguments(Parser& parser, NodeList& arguments) {
    while (parser.peek().kind != TokenKind::RightParen) {
        std::unique_ptr<ZOLNode> argument = parser.parseExpression(0);
        if (!argument) {
            parser.report(parser.peek().begin, "Missing ')' at end of function call");
            return false;
        }
        unwrapPieceIdConversion(argument);
        const ValueType type = argument->valueType;
        if (type == ValueType::Dictionary && argument->kind != NodeKind::DictionaryIdentifier) {
            parser.report(argument->location,
                          "Function call argument of dictionary type must be an identifier");
            return false;
        }
        if (type != ValueType::Dictionary && !passableArgumentType(type)) {
            parser.report(argument->location,
                          "Function call argument must have set, numeric, piece, position, or "
                          "dictionary type");
            return false;
        }
        arguments.push_back(std::move(argument));
    }
    return true;
}

// Declares the parameters in the call's scope: a bare variable argument
// makes its parameter another name of that variable; any other argument
// gives its parameter a slot of its own.
void bindParameters(Parser& parser, const std::vector<std::string>& parameters,
                    const NodeList& arguments, NodeList& parameterNodes) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const ZOLNode& argument = *arguments[i];
        const bool alias = isVariableReference(argument) && !argument.enclosed;
        Symbol& symbol = parser.symbols.declare(parameters[i], argument.valueType, false, true, alias,
                                                MergeStrategy::None);
        if (alias) symbol.slot = static_cast<const IdentifierNode&>(argument).slot;
        // A dictionary keeps its key and value types under the parameter's
        // name, for the accesses and loops of the body.
        if (argument.kind == NodeKind::DictionaryIdentifier) {
            const auto& dictionary = static_cast<const DictionaryIdentifierNode&>(argument);
            symbol.keyType = dictionary.keyType;
            symbol.mappedType = dictionary.mappedType;
        }
        parameterNodes.push_back(
            std::make_unique<IdentifierNode>(parameters[i], symbol.slot, argument.valueType));
    }
}

std::string argumentCountError(const std::string& name, std::size_t expected, std::size_t received) {
    return std::string(received < expected ? "Too few" : "Too many") +
           " arguments for call to function '" + echoText(name) + "': expected " + std::to_string(expected) +
           " arguments, received " + std::to_string(received);
}

}  // namespace

std::unique_ptr<ZOLNode> parseFunctionCall(Parser& parser, const Token& name) {
    // Copied now: the argument parses may change the symbol table.
    const Symbol* function = parser.symbols.lookup(name.text);
    assert(function != nullptr && function->isFunction);
    const std::vector<std::string> parameters = function->parameters;
    const std::shared_ptr<const LexedFunctionBody> body = function->body;

    auto node = makeNodeAt<FunctionCallNode>(name);
    node->name = name.text;
    if (parser.peek().kind != TokenKind::LeftParen) {
        parser.report(name.begin, "Missing '(' after function name");
        return nullptr;
    }
    parser.next();
    const auto sameName = [&](const FunctionInstantiation& call) { return call.name == name.text; };
    if (std::any_of(parser.instantiations.begin(), parser.instantiations.end(), sameName)) {
        parser.report(name.begin, "Recursive call to inline function '" + echoText(name.text) + "'");
        return nullptr;
    }
    if (!readArguments(parser, node->arguments)) return nullptr;
    const Token close = parser.next();
    node->end = close.end;
    if (node->arguments.size() != parameters.size()) {
        parser.report(close.begin, argumentCountError(name.text, parameters.size(), node->arguments.size()));
        return nullptr;
    }
    if (!parser.chargeExpansion(name.begin)) return nullptr;

    const Expansion expansion(parser, name, body);
    bindParameters(parser, parameters, node->arguments, node->parameterNodes);
    node->body = parser.parseExpression(0);
    if (!node->body) return nullptr;
    node->valueType = node->body->valueType;
    return node;
}

void registerFunctionHandlers() { registerPrefix<FunctionHandler>(TokenKind::KwFunction); }

}  // namespace orvanta::zol
