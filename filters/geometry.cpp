// Filters of board geometry: `pin`, `ray`, `xray`, `between`, the direction
// keywords as filters, `distance`, `makesquare`, the pawn-structure queries
// and `position`.
//
// Directions follow the transforms in force: a direction keyword is mapped
// through the transform stack from the innermost frame outwards, stopping at
// a barrier. A direction that a transform makes vanish becomes 15; none of
// today's transforms does that, but a ray keeps no flag for it and a
// direction filter prints it as "Invalid Direction".

#include <string>
#include <string_view>

#include "ast/board.h"
#include "ast/positions.h"
#include "filters/designators.h"
#include "filters/families.h"
#include "filters/operand_filter.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

constexpr Direction vanishedDirection = 15;

// An operand checked for one type, the error at the caret token with the
// operand highlighted.
constexpr OperandFilter setOperand(BindingPower power, std::string_view message) {
    return {power, {ValueType::Set}, false, message, ValueType::Set};
}

// Maps each of the fifteen direction keywords to its Direction value; any other token kind falls
// to the default and gets the value 15, which is how isDirectionKeyword tells direction keywords
// apart. A keyword added here must also be added to directionKeywords, or it never gets a
// DirectionHandler.
Direction directionOfKeyword(TokenKind kind) {
    switch (kind) {
    case TokenKind::KwRight: return Right;
    case TokenKind::KwUp: return Up;
    case TokenKind::KwNortheast: return NorthEast;
    case TokenKind::KwNorthwest: return NorthWest;
    case TokenKind::KwLeft: return Left;
    case TokenKind::KwDown: return Down;
    case TokenKind::KwSouthwest: return SouthWest;
    case TokenKind::KwSoutheast: return SouthEast;
    case TokenKind::KwDiagonal: return Diagonal;
    case TokenKind::KwMaindiagonal: return MainDiagonal;
    case TokenKind::KwOffdiagonal: return OffDiagonal;
    case TokenKind::KwOrthogonal: return Orthogonal;
    case TokenKind::KwVertical: return Vertical;
    case TokenKind::KwHorizontal: return Horizontal;
    case TokenKind::KwAnydirection: return AnyDirection;
    default: return vanishedDirection;
    }
}

// The keywords that registerGeometryHandlers binds to DirectionHandler; it must list the same
// keywords as the switch of directionOfKeyword, or a registered keyword would parse with direction
// 15.
constexpr TokenKind directionKeywords[] = {
    TokenKind::KwRight,     TokenKind::KwUp,           TokenKind::KwNortheast,   TokenKind::KwNorthwest,
    TokenKind::KwLeft,      TokenKind::KwDown,         TokenKind::KwSouthwest,   TokenKind::KwSoutheast,
    TokenKind::KwDiagonal,  TokenKind::KwMaindiagonal, TokenKind::KwOffdiagonal, TokenKind::KwOrthogonal,
    TokenKind::KwVertical,  TokenKind::KwHorizontal,   TokenKind::KwAnydirection,
};

// RayHandler uses this test to read any number of direction keywords before its operands.
bool isDirectionKeyword(TokenKind kind) { return directionOfKeyword(kind) != vanishedDirection; }

// The direction after the transforms in force, 15 when it vanished.
Direction mapDirection(const Parser& parser, Direction direction) {
    // The innermost frame is at the back of the stack, so it maps first and the outer frames map
    // its result in turn. A barrier frame stops the walk, so transforms outside it never reach
    // this direction. Once the value is 15 it is not passed to any further transform.
    for (auto frame = parser.transformStack.rbegin(); frame != parser.transformStack.rend(); ++frame) {
        if (frame->barrier || direction == vanishedDirection) break;
        direction = frame->transform.mapDirection(direction);
    }
    return direction;
}

// `pin [from X] [to Y] [through Z]`, in any order, each at most once.
class PinHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<PinNode>(keyword);
        // Only the parameter written first sets node->result: `pin through Z from X` gives 2, not
        // 0.
        for (bool first = true;; first = false) {
            const Token token = parser->peek();
            std::unique_ptr<ZOLNode>* slot = nullptr;
            std::int32_t result = 0;
            switch (token.kind) {
            case TokenKind::KwFrom: slot = &node->from, result = 0; break;
            case TokenKind::KwTo: slot = &node->to, result = 1; break;
            case TokenKind::KwThrough: slot = &node->through, result = 2; break;
            default: break;
            }
            // The first token that is not `from`, `to` or `through` ends the parameters and stays
            // unread for the caller.
            if (slot == nullptr) break;
            parser->next();
            if (first) node->result = result;
            // The repeat is caught before its operand is parsed, so `pin from a from b` reports at
            // the second `from` and never parses `b`.
            if (*slot) {
                parser->report(token.begin, "Multiple '" + token.text + "' parameters for filter 'pin' encountered");
                return nullptr;
            }
            if (!parseParameter(keyword, token, *slot)) return nullptr;
        }
        node->end = parser->currentToken.end;
        // Missing parameters get default designators only after node->end is set, so the node's
        // range covers just the written text.
        if (!node->from) node->from = makeDefaultDesignator(*parser, "[Aa]");
        if (!node->to) node->to = makeDefaultDesignator(*parser, "[Kk]");
        if (!node->through) node->through = makeDefaultDesignator(*parser, "[Aa]");
        return node;
    }

private:
    bool parseParameter(const Token& keyword, const Token& parameter, std::unique_ptr<ZOLNode>& slot) {
        // Power 85 binds tighter than the 60 used for `between` and the 45 used for `position`, so
        // an operator of lower power after the operand ends the parameter.
        auto operand = parser->parseExpression(85);
        if (!operand) {
            parser->report(parameter.begin,
                           "Missing filter for '" + parameter.text + "' parameter of 'pin' filter");
            return false;
        }
        // The error is reported at the `pin` keyword, with the operand's range marked as the
        // culprit.
        if (operand->valueType != ValueType::Set) {
            const SourceRange marked{operand->begin, operand->end};
            parser->report(keyword.begin, "Filter parameters to 'pin' filter must be set filters",
                           Severity::Error, marked);
            return false;
        }
        slot = std::move(operand);
        return true;
    }
};

// `(A B ...)` of ray and xray: two or more Set filters. The messages go to
// `caret` and name the filter.
bool parseLineOperands(Parser& parser, const Token& caret, std::string_view name, NodeList& operands) {
    const std::string quoted = "'" + std::string(name) + "' filter";
    if (parser.peek().kind != TokenKind::LeftParen) {
        parser.report(caret.begin, "Missing open parenthesis after " + quoted);
        return false;
    }
    parser.next();
    const std::string typeMessage = "The operands to the " + quoted + " must be set filters";
    // Each operand is a full expression at power 0. The loop reads until the next token is `)`, so
    // operands need no separators.
    while (parser.peek().kind != TokenKind::RightParen) {
        // A failed parse has reported, or stopped at the end of the input.
        auto operand = parser.parseExpression(0);
        // This report is made at the caret even when the parse reached the end of the input.
        if (!operand) {
            parser.report(caret.begin, "Missing closing parenthesis after " + quoted);
            return false;
        }
        if (operand->valueType != ValueType::Set) {
            const SourceRange marked{operand->begin, operand->end};
            parser.report(caret.begin, typeMessage, Severity::Error, marked);
            return false;
        }
        operands.push_back(std::move(operand));
    }
    parser.next();
    // The count is checked only after the `)` is consumed. `ray (a)` and `ray ()` both read the
    // whole list and then report.
    if (operands.size() < 2) {
        parser.report(caret.begin, "The " + quoted + " must contain at least 2 set arguments");
        return false;
    }
    return true;
}

class RayHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<RayNode>(keyword);
        // caret ends up as the last direction keyword read, so errors about the operand list point
        // at it; with no direction written it stays the `ray` keyword.
        Token caret = keyword;
        std::uint8_t members = 0;
        bool written = false;
        while (isDirectionKeyword(parser->peek().kind)) {
            caret = parser->next();
            written = true;
            // Each mapped direction adds its member bits, so `ray up right` ORs the bits of both
            // directions into members.
            members |= directionMembers(mapDirection(*parser, directionOfKeyword(caret.kind)));
        }
        // When no direction keyword is written, all eight bits are set and the ray takes every
        // direction.
        if (!written) members = 0xFF;
        // Bit d of members becomes directions[d] for d from 0 to 7. For example, 0xFF sets all
        // eight entries.
        for (Direction d = 0; d < 8; ++d) node->directions[d] = (members >> d) & 1;
        if (!parseLineOperands(*parser, caret, "ray", node->operands)) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

class XRayHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<XRayNode>(keyword);
        // `xray` takes no direction keywords, so its errors always point at the `xray` keyword
        // itself.
        if (!parseLineOperands(*parser, keyword, "xray", node->operands)) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

constexpr std::string_view betweenOperandMessage = "The operands of the 'between' filter must be set filters";
// Both operands of `between` bind at power 60 and must be Set filters.
constexpr OperandFilter betweenOperand = setOperand(60, betweenOperandMessage);

class BetweenHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(keyword.begin, "Missing '(' at beginning of 'between' filter");
            return nullptr;
        }
        parser->next();
        auto node = makeNodeAt<BetweenNode>(keyword);
        // parseFilterOperand reports its own type errors at the keyword, so a null result here
        // just ends the parse.
        node->first = parseFilterOperand(*parser, keyword, betweenOperand);
        if (!node->first) return nullptr;
        node->second = parseFilterOperand(*parser, keyword, betweenOperand);
        if (!node->second) return nullptr;
        // After exactly two operands the next token must be `)`, so a third operand produces this
        // error.
        if (parser->peek().kind != TokenKind::RightParen) {
            parser->report(keyword.begin, "Missing ')' at end of 'between' filter");
            return nullptr;
        }
        parser->next();
        node->end = parser->currentToken.end;
        return node;
    }
};

// Power 90 makes the operand of a direction filter bind tighter than those of `pin`, `between` or
// `position`.
constexpr OperandFilter directionOperand =
    setOperand(90, "The operand to the direction filter must be a set filter");

// A direction keyword as a filter: `up [range] set`.
class DirectionHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<DirectionNode>(keyword);
        // The direction is fixed through the transforms in force at parse time, so the node stores
        // the already transformed value.
        node->direction = mapDirection(*parser, directionOfKeyword(keyword.kind));
        node->range = parser->parseConstantRange(true);
        // A written range replaces the default; otherwise the default covers 1 to 7 steps.
        if (!node->range) node->range = defaultRange();
        node->operand = parseFilterOperand(*parser, keyword, directionOperand);
        if (!node->operand) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // 1 to 7 steps, marked implicit.
    static std::unique_ptr<RangeNode> defaultRange() {
        auto range = std::make_unique<RangeNode>();
        range->low = std::make_unique<IntegerNode>(1);
        range->high = std::make_unique<IntegerNode>(7);
        range->implicit = true;
        return range;
    }
};

// Both operands of `distance` parse at power 0 and must be Position filters.
constexpr OperandFilter distanceOperand = {
    0, {ValueType::Position}, false, "The operands to the distance filter must be position filters",
    ValueType::Numeric};

class DistanceHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(keyword.begin, "Missing open parenthesis after distance filter");
            return nullptr;
        }
        parser->next();
        auto node = makeNodeAt<DistanceNode>(keyword);
        node->first = parseFilterOperand(*parser, keyword, distanceOperand);
        if (!node->first) return nullptr;
        node->second = parseFilterOperand(*parser, keyword, distanceOperand);
        if (!node->second) return nullptr;
        // A missing ')' is reported; the parse stops there anyway.
        parser->expect(TokenKind::RightParen);
        node->end = parser->currentToken.end;
        return node;
    }
};

// `makesquare(file rank)`, `makesquare(name)` or `makesquare name`.
class MakesquareHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<MakesquareNode>(keyword);
        // The `(` is only peeked here; parseParenthesised consumes it with expect.
        const bool parenthesised = parser->peek().kind == TokenKind::LeftParen;
        if (!(parenthesised ? parseParenthesised(keyword, *node) : parseBare(keyword, *node))) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    bool numericError(const Token& keyword, const ZOLNode& operand) {
        const SourceRange marked{operand.begin, operand.end};
        parser->report(keyword.begin, "The operands to the makesquare filter must be numeric filters",
                       Severity::Error, marked);
        return false;
    }

    bool parseParenthesised(const Token& keyword, MakesquareNode& node) {
        parser->expect(TokenKind::LeftParen);
        // The type of the first operand picks the form. A String means the name form, and only `)`
        // may follow it. A Numeric starts the form with a file and a rank, so `makesquare(x y)`
        // with numeric x and y sets file to x and rank to y.
        auto first = parser->parseExpression(0);
        if (!first) return false;
        if (first->valueType == ValueType::String) {
            parser->expect(TokenKind::RightParen);
            node.name = std::move(first);
            node.byName = true;
            return true;
        }
        // A first operand that is neither String nor Numeric is reported as a numeric error, with
        // that operand marked.
        if (first->valueType != ValueType::Numeric) return numericError(keyword, *first);
        auto second = parser->parseExpression(0);
        if (!second) return false;
        if (second->valueType != ValueType::Numeric) return numericError(keyword, *second);
        parser->expect(TokenKind::RightParen);
        node.file = std::move(first);
        node.rank = std::move(second);
        return true;
    }

    bool parseBare(const Token& keyword, MakesquareNode& node) {
        // The bare form binds at 45 and accepts only a String, so the form with a file and a rank
        // always needs parentheses.
        auto operand = parser->parseExpression(45);
        if (!operand) {
            parser->report(keyword.begin, "missing argument to 'makesquare' filter");
            return false;
        }
        if (operand->valueType != ValueType::String) {
            parser->report(operand->location,
                           "expected argument with string type for unparenthesized 'makesquare' filter");
            return false;
        }
        node.name = std::move(operand);
        node.byName = true;
        return true;
    }
};

class PawnQueryHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        // One handler serves four keywords. The query code is 0 to 2 for connected, doubled and
        // isolated pawns, and every other keyword falls to 3, which `passedpawns` reaches as the
        // last one registered.
        const std::int32_t query = keyword.kind == TokenKind::KwConnectedpawns ? 0
                                   : keyword.kind == TokenKind::KwDoubledpawns ? 1
                                   : keyword.kind == TokenKind::KwIsolatedpawns ? 2
                                                                                : 3;
        auto node = makeNodeAt<PawnQueryNode>(keyword, query);
        // These queries take no operand, so the node ends at the keyword.
        node->end = parser->currentToken.end;
        return node;
    }
};

constexpr OperandFilter positionOperand = {
    45, {ValueType::Numeric}, false, "The operand to the position filter must be a numeric filter",
    ValueType::Position};

class PositionHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        // The operand is parsed before the node exists, at power 45, and must be Numeric; on
        // failure no node is built.
        auto id = parseFilterOperand(*parser, keyword, positionOperand);
        if (!id) return nullptr;
        auto node = makeNodeAt<PositionNode>(keyword);
        node->id = std::move(id);
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

// Each keyword is bound to its prefix handler here. The loop binds DirectionHandler to all fifteen
// entries of directionKeywords.
void registerGeometryHandlers() {
    registerPrefix<BetweenHandler>   (TokenKind::KwBetween);
    registerPrefix<DistanceHandler>  (TokenKind::KwDistance);
    registerPrefix<MakesquareHandler>(TokenKind::KwMakesquare);
    registerPrefix<PawnQueryHandler> (TokenKind::KwConnectedpawns);
    registerPrefix<PawnQueryHandler> (TokenKind::KwDoubledpawns);
    registerPrefix<PawnQueryHandler> (TokenKind::KwIsolatedpawns);
    registerPrefix<PawnQueryHandler> (TokenKind::KwPassedpawns);
    registerPrefix<PinHandler>       (TokenKind::KwPin);
    registerPrefix<PositionHandler>  (TokenKind::KwPosition);
    registerPrefix<RayHandler>       (TokenKind::KwRay);
    registerPrefix<XRayHandler>      (TokenKind::KwXray);
    for (const TokenKind keyword : directionKeywords) registerPrefix<DirectionHandler>(keyword);
}

}  // namespace orvanta::zol
