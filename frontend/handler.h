// Parse handlers: one object per token kind that can start a filter (prefix)
// or continue one as a binary operator (infix). Parser::parseExpression looks
// them up by the kind of the token in hand and calls their parse methods.
//
// A handler holds no state of its own besides its parser, its kind and (infix)
// its binding powers; everything a parse needs is in the Parser. A parse gets
// its selecting token already consumed. It either returns the node it built,
// or reports an error and returns null, destroying whatever it built; tokens
// it consumed stay consumed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "ast/node.h"
#include "frontend/binding_powers.h"
#include "frontend/tokens.h"

namespace orvanta::zol {

class Parser;

class Handler {
public:
    Handler(Parser& owner, TokenKind tokenKind) : parser(&owner), kind(tokenKind) {}
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;
    virtual ~Handler() = default;

    TokenKind tokenKind() const { return kind; }

protected:
    Parser* parser;
    // One class may serve several kinds, one object per kind; its parse tells
    // them apart by this member or by the token it is given.
    TokenKind kind;
};

class PrefixHandler : public Handler {
public:
    using Handler::Handler;
    // Parses the filter that `token` begins.
    virtual std::unique_ptr<ZOLNode> parse(const Token& token) = 0;
};

// A binary operator. Its parse owns `left` and ends in one of four ways:
//   success:  `left` is built into the returned node;
//   error:    reported, null returned;
//   back-off: the left operand has the wrong type: the message goes to
//             Parser::deferError and `left` comes back unchanged, so that an
//             enclosing level can offer the operator a larger left operand;
//   decline:  Parser::operatorDeclined is set and `left` comes back unchanged,
//             to be used as it is with the operator left unread.
class InfixHandler : public Handler {
public:
    InfixHandler(Parser& owner, TokenKind tokenKind, OperatorPower power)
        : Handler(owner, tokenKind), precedence(power.precedence), adjust(power.adjust) {}

    virtual std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& token) = 0;

    BindingPower leftBindingPower() const { return precedence + adjust; }

protected:
    BindingPower precedence;  // the right binding power of the right operand
    std::uint8_t adjust;      // 1 for the right-associative operators
};

// A new node at `token`: location, begin and end at the token's first byte.
// The handler moves the end on to the last token it consumes.
template <class Node, class... Args>
std::unique_ptr<Node> makeNodeAt(const Token& token, Args&&... args) {
    auto node = std::make_unique<Node>(std::forward<Args>(args)...);
    node->location = token.begin;
    node->begin = token.begin;
    node->end = token.begin;
    return node;
}

}  // namespace orvanta::zol
