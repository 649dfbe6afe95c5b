// Handlers installed on one parser for the parser-core tests, so that the core
// can be driven without the filter layer: integer and string literals,
// parentheses, a Numeric prefix filter and a negation, and operators that
// accept, back off or decline. Nodes are the structural classes: a prefix
// filter or operator is a CompoundNode holding its operands.
#pragma once

#include <memory>
#include <string_view>

#include "ast/structure.h"
#include "frontend/parser.h"

namespace orvanta::zol::testing {

class IntegerHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<IntegerNode>(token, std::stoll(token.text));
        node->end = token.end;
        return node;
    }
};

class StringHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<StringNode>(token);
        node->end = token.end;
        return node;
    }
};

class ParenthesesHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token&) override {
        std::unique_ptr<ZOLNode> inner = parser->parseExpression(0);
        if (!inner) return nullptr;
        parser->expect(TokenKind::RightParen);
        return inner;
    }
};

// A prefix filter that parses one operand at `operandPower` and is Numeric.
template <BindingPower operandPower>
class NumericPrefixHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        std::unique_ptr<ZOLNode> operand = parser->parseExpression(operandPower);
        if (!operand) return nullptr;
        auto node = makeNodeAt<CompoundNode>(token);
        node->valueType = ValueType::Numeric;
        node->end = operand->end;
        node->filters.push_back(std::move(operand));
        return node;
    }
};

// A Numeric operator node over its two operands, covering both.
inline std::unique_ptr<ZOLNode> operatorNode(const Token& token, std::unique_ptr<ZOLNode> left,
                                             std::unique_ptr<ZOLNode> right) {
    auto node = makeNodeAt<CompoundNode>(token);
    node->valueType = ValueType::Numeric;
    node->begin = left->begin;
    node->end = right->end;
    node->filters.push_back(std::move(left));
    node->filters.push_back(std::move(right));
    return node;
}

// An operator whose operands must both be Numeric: a wrong left operand backs
// off, a wrong right one is an error.
class NumericOperatorHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& token) override {
        if (left->valueType != ValueType::Numeric) {
            parser->deferError("left of '" + token.text + "' is not Numeric");
            return left;
        }
        std::unique_ptr<ZOLNode> right = parser->parseExpression(precedence);
        if (!right) return nullptr;
        return operatorNode(token, std::move(left), std::move(right));
    }
};

// An operator that declines when no operand follows it.
class DecliningOperatorHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& token) override {
        if (parser->peek().kind == TokenKind::Eof) {
            parser->operatorDeclined = true;
            return left;
        }
        std::unique_ptr<ZOLNode> right = parser->parseExpression(precedence);
        if (!right) return nullptr;
        return operatorNode(token, std::move(left), std::move(right));
    }
};

template <class H>
void installPrefix(Parser& parser, TokenKind kind) {
    parser.prefixHandlers[static_cast<std::size_t>(kind)] = std::make_unique<H>(parser, kind);
}

template <class H>
void installInfix(Parser& parser, TokenKind kind) {
    parser.infixHandlers[static_cast<std::size_t>(kind)] =
        std::make_unique<H>(parser, kind, *operatorPower(kind));
}

// A parser with the test handlers: integers, strings, parentheses, `abs` (a
// prefix whose operand binds loosely, below `+`), `-` (negation binding
// tightly, and subtraction), `+` and `*` (Numeric operators) and `/` (which
// declines at the end of input).
inline void installTestHandlers(Parser& parser) {
    installPrefix<IntegerHandler>(parser, TokenKind::IntegerLiteral);
    installPrefix<StringHandler>(parser, TokenKind::StringLiteral);
    installPrefix<ParenthesesHandler>(parser, TokenKind::LeftParen);
    installPrefix<NumericPrefixHandler<precedence::CompoundAssign>>(parser, TokenKind::KwAbs);
    installPrefix<NumericPrefixHandler<1000>>(parser, TokenKind::Minus);
    installInfix<NumericOperatorHandler>(parser, TokenKind::Plus);
    installInfix<NumericOperatorHandler>(parser, TokenKind::Minus);
    installInfix<NumericOperatorHandler>(parser, TokenKind::Star);
    installInfix<DecliningOperatorHandler>(parser, TokenKind::Slash);
}

// Starts parsing `text` without Parser::parse, for tests that call the
// parser's operations one by one.
inline void startParsing(Parser& parser, std::string_view text) {
    parser.reset();
    parser.source.addChunk("q.zol", text);
}

}  // namespace orvanta::zol::testing
