// The `move` filter, with its parameters in any order, and `imagine`, which
// evaluates a body in a position changed by imagined edits.
//
// The move handler reads parameter keywords until a token that is not one.
// Each parameter is first checked against those already given (with its
// keyword still unread), then consumed with its operand. A `comment` or
// `message` keyword ends the list: for the game's own moves it is parsed, as
// a whole filter with everything that binds to it, into the move's comment.

#include <bit>
#include <string>
#include <string_view>

#include "ast/moves.h"
#include "filters/families.h"
#include "filters/operand_filter.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// The squares after `-->` in a `piece` change of `imagine` must form a Set; the message is the one
// given when they do not.
constexpr OperandFilter pieceTarget = {
    0, {ValueType::Set}, true, "Second argument to 'imagine' filter using 'piece' must be a set filter",
    ValueType::Set};
// Used for each of the two operands of `swap` in `imagine`, both of which must be Sets.
constexpr OperandFilter swapOperand = {
    0, {ValueType::Set}, true, "Filter arguments to 'swap' specifier of 'imagine' filter must be set filters",
    ValueType::Set};

class MoveHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<MoveNode>(keyword);
        // Holds where `reverse` was written. The check against the legality waits until after the
        // loop because `legal` may come after `reverse`, as in `move reverse legal`.
        std::optional<std::uint64_t> reversePosition;
        // `first` is true only for the first parameter, which is the only one whose `from`, `to`
        // or `capture` sets the filter's set kind. `move to e4 from d2` yields a To set; `move
        // legal from d2` has no set kind and is Boolean.
        for (bool first = true;; first = false) {
            const Token token = parser->peek();
            const Step step = parameter(*node, token, first, reversePosition);
            if (step == Step::Failed) return nullptr;
            if (step == Step::Done) break;
        }
        // The legality here also rules out Ordinary, so a bare `move reverse` fails as well.
        if (node->reverse && node->legality != MoveLegality::Legal &&
            node->legality != MoveLegality::Pseudolegal) {
            parser->report(reversePosition,
                           "The 'reverse' parameter of the 'move' filter can only be used with "
                           "'legal' or 'pseudolegal'");
            return nullptr;
        }
        // A count takes precedence over a set kind: `move from d2 count` is Numeric even though
        // `from` came first.
        node->valueType = node->count                         ? ValueType::Numeric
                          : node->setKind != MoveSetKind::None ? ValueType::Set
                                                               : ValueType::Boolean;
        // The flag is set only for an ordinary move outside lookahead.
        if (node->legality == MoveLegality::Ordinary && parser->lookaheadDepth == 0)
            parser->moveFilterParsed = true;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // Next reads another parameter, Done ends the list with the current token unread, and Failed
    // stops the parse after a report.
    enum class Step { Next, Done, Failed };

    Step fail(const Token& at, std::string_view message) {
        parser->report(at.begin, message);
        return Step::Failed;
    }

    // One parameter starting at `token` (still unread).
    Step parameter(MoveNode& node, const Token& token, bool first,
                   std::optional<std::uint64_t>& reversePosition) {
        // Each case checks for duplicates and conflicts before it consumes the keyword, so every
        // report points at the keyword of the offending parameter.
        switch (token.kind) {
        case TokenKind::KwFrom: return fromParameter(node, token, first);
        case TokenKind::KwTo:
            if (node.toExpr) return fail(token, "The 'move' filter may contain at most one 'to' specification");
            return setParameter(node.toExpr, token, "to", first ? MoveSetKind::To : MoveSetKind::None,
                                node.setKind);
        case TokenKind::KwCapture:
            if (node.captureExpr)
                return fail(token, "The 'move' filter may contain at most one 'capture' specification");
            // Every parameter that cannot be combined with `drop` tests dropExpr here, and
            // dropParameter tests the other direction. The conflict is therefore caught in
            // whichever order the two are written.
            if (node.dropExpr) return fail(token, "Cannot combine 'capture' with 'drop' in 'move' filter");
            return setParameter(node.captureExpr, token, "capture",
                                first ? MoveSetKind::Capture : MoveSetKind::None, node.setKind);
        case TokenKind::KwEnpassantsquare:
            if (node.enpassantSquareExpr)
                return fail(token,
                            "The 'move' filter may contain at most one 'enpassantsquare' specification");
            if (node.enpassant)
                return fail(token, "Cannot use both 'enpassantsquare' and 'enpassant' in a 'move' filter");
            if (node.dropExpr)
                return fail(token, "Cannot combine 'enpassantsquare' with 'drop' in 'move' filter");
            // `enpassantsquare` never sets the set kind, even when it comes first.
            return setParameter(node.enpassantSquareExpr, token, "enpassantsquare", MoveSetKind::None,
                                node.setKind);
        case TokenKind::KwPromote:
            if (node.promoteExpr)
                return fail(token, "The 'move' filter may contain at most one 'promote' specification");
            if (node.dropExpr) return fail(token, "Cannot combine 'promote' with 'drop' in 'move' filter");
            return pieceParameter(node.promoteExpr, token, "promote");
        case TokenKind::KwDrop: return dropParameter(node, token);
        case TokenKind::KwCastle:
        case TokenKind::KingsideCastle:
        case TokenKind::QueensideCastle: return castleParameter(node, token);
        case TokenKind::KwEnpassant:
            if (node.enpassant)
                return fail(token, "The 'move' filter may contain at most one 'enpassant' specification");
            if (node.enpassantSquareExpr)
                return fail(token, "Cannot use both 'enpassantsquare' and 'enpassant' in a 'move' filter");
            if (node.dropExpr) return fail(token, "Cannot combine 'enpassant' with 'drop' in 'move' filter");
            // `enpassant` is a flag with no operand.
            parser->next();
            node.enpassant = true;
            return Step::Next;
        case TokenKind::KwNull:
            if (node.null) return fail(token, "The 'move' filter may contain at most one 'null' specification");
            if (node.dropExpr) return fail(token, "Cannot combine 'null' with 'drop' in 'move' filter");
            parser->next();
            node.null = true;
            return Step::Next;
        case TokenKind::KwPrevious:
        case TokenKind::KwLegal:
        case TokenKind::KwPseudolegal: return legalityParameter(node, token);
        case TokenKind::KwPrimary:
        case TokenKind::KwSecondary: return variationParameter(node, token);
        case TokenKind::KwCount:
            if (node.count) return fail(token, "Multiple 'count' parameters to 'move' filter");
            parser->next();
            node.count = true;
            return Step::Next;
        case TokenKind::KwReverse: return reverseParameter(node, token, reversePosition);
        case TokenKind::Colon: return speculativeParameter(node, token);
        // A comment keyword always ends the list. In a `previous`, `legal` or `pseudolegal` move
        // the keyword stays unread for the caller.
        case TokenKind::KwComment:
        case TokenKind::KwMessage:
            // Otherwise the comment follows the move filter as a filter of its own.
            if (node.legality == MoveLegality::Ordinary) node.commentExpr = parser->parseExpression(0);
            return Step::Done;
        // Any token that is not a parameter ends the list unread, so `move` with no parameters at
        // all is accepted.
        default: return Step::Done;
        }
    }

    Step fromParameter(MoveNode& node, const Token& token, bool first) {
        if (node.fromExpr) return fail(token, "The 'move' filter may contain at most one 'from' specification");
        if (node.dropExpr) return fail(token, "Cannot combine 'from' with 'drop' in 'move' filter");
        return setParameter(node.fromExpr, token, "from", first ? MoveSetKind::From : MoveSetKind::None,
                            node.setKind);
    }

    // Consumes the keyword and a Set operand at 85; `kind`, when not None,
    // becomes the filter's set kind.
    Step setParameter(std::unique_ptr<ZOLNode>& slot, const Token& token, std::string_view name,
                      MoveSetKind kind, MoveSetKind& setKind) {
        // The keyword is consumed before the operand is parsed.
        parser->next();
        // Parsed at 85, so operators that bind more loosely end the operand instead of absorbing
        // the rest of the move filter.
        auto operand = parser->parseExpression(85);
        const std::string spec = "'" + std::string(name) + "' specification";
        // A missing operand is reported at the keyword, not at the token that follows it.
        if (!operand) return fail(token, "Missing argument to " + spec + " of 'move' filter");
        if (operand->valueType != ValueType::Set)
            return fail(token, "The " + spec + " of the 'move' filter requires a Set argument");
        slot = std::move(operand);
        // `from`, `to` and `capture` pass None unless they come first; `enpassantsquare` always
        // passes None.
        if (kind != MoveSetKind::None) setKind = kind;
        return Step::Next;
    }

    // Consumes the keyword and a designator of piece types only, at 120.
    Step pieceParameter(std::unique_ptr<PieceDesignatorNode>& slot, const Token& token,
                        std::string_view name) {
        parser->next();
        // Parsed at 120, so the operand stops before any operator that binds more loosely.
        auto operand = parser->parseExpression(120);
        const std::string quoted = "'" + std::string(name) + "'";
        // A missing operand and a filter of any other kind get the same message.
        if (!operand || operand->kind != NodeKind::PieceDesignator)
            return fail(token, "Missing piece designator for " + quoted + " specification of 'move' filter");
        // The kind check just above makes this cast valid.
        std::unique_ptr<PieceDesignatorNode> designator(static_cast<PieceDesignatorNode*>(operand.release()));
        const std::string prefix = "The piece designator for the " + quoted + " specification ";
        // A designator naming squares, such as `Qe8`, is rejected; this report points at the
        // designator, not at the keyword.
        if (designator->designator.squares) {
            parser->report(designator->location, prefix + "may not contain a square designator");
            return Step::Failed;
        }
        // A designator with no piece set at all is rejected.
        if (!designator->designator.pieces) {
            parser->report(designator->location, prefix + "must contain at least one piece type");
            return Step::Failed;
        }
        slot = std::move(designator);
        return Step::Next;
    }

    Step dropParameter(MoveNode& node, const Token& token) {
        if (node.dropExpr) return fail(token, "The 'move' filter may contain at most one 'drop' specification");
        // `drop` excludes these parameters but still allows `to`, a legality, a variation, `count`
        // and a speculative filter.
        if (node.reverse || node.castle != MoveCastleKind::None || node.null || node.enpassant ||
            node.promoteExpr || node.fromExpr || node.captureExpr || node.enpassantSquareExpr)
            return fail(token,
                        "Cannot combine 'drop' with 'reverse', 'null', 'from', 'capture', 'promote', "
                        "'enpassant', 'enpassantsquare', or castling specification");
        return pieceParameter(node.dropExpr, token, "drop");
    }

    Step castleParameter(MoveNode& node, const Token& token) {
        if (node.castle != MoveCastleKind::None)
            return fail(token, "The 'move' filter may contain at most one castling specification");
        if (node.dropExpr) return fail(token, "Cannot combine castling specification with 'drop' in 'move' filter");
        parser->next();
        // `castle` and the two castling tokens map to their three kinds.
        node.castle = token.kind == TokenKind::KwCastle         ? MoveCastleKind::Castle
                      : token.kind == TokenKind::KingsideCastle ? MoveCastleKind::Kingside
                                                                : MoveCastleKind::Queenside;
        return Step::Next;
    }

    Step legalityParameter(MoveNode& node, const Token& token) {
        if (node.legality != MoveLegality::Ordinary)
            return fail(token,
                        "The 'move' filter may contain at most one of 'previous', 'legal', or 'pseudolegal'");
        // `previous` excludes a speculative filter, and speculativeParameter checks the reverse
        // order.
        if (token.kind == TokenKind::KwPrevious) {
            if (node.imagineExpr) return fail(token, "Speculative 'move' filter cannot be used with 'previous'");
            node.legality = MoveLegality::Previous;
        } else {
            // `legal` and `pseudolegal` exclude `primary` and `secondary`, and variationParameter
            // checks the reverse order.
            if (node.variation != MoveVariationKind::None)
                return fail(token,
                            "Cannot combine 'primary', or 'secondary' with 'legal' or 'pseudolegal' in "
                            "'move' filter");
            node.legality = token.kind == TokenKind::KwLegal ? MoveLegality::Legal : MoveLegality::Pseudolegal;
        }
        // The keyword is consumed only after every check has passed.
        parser->next();
        return Step::Next;
    }

    Step variationParameter(MoveNode& node, const Token& token) {
        const bool primary = token.kind == TokenKind::KwPrimary;
        if (node.variation != MoveVariationKind::None)
            return fail(token, "The 'move' filter may contain at most one variation specification");
        if (node.legality == MoveLegality::Legal || node.legality == MoveLegality::Pseudolegal)
            return fail(token, std::string("Cannot combine '") + (primary ? "primary" : "secondary") +
                                   "' with 'legal' or 'pseudolegal' in 'move' filter");
        parser->next();
        node.variation = primary ? MoveVariationKind::Primary : MoveVariationKind::Secondary;
        return Step::Next;
    }

    Step reverseParameter(MoveNode& node, const Token& token, std::optional<std::uint64_t>& position) {
        // Unlike the other parameters, `reverse` is consumed before its checks, but its reports
        // still point at the keyword's position.
        parser->next();
        parser->report(token.begin, "Reverse 'move' filter is a Dravi extension", Severity::Info);
        if (node.reverse) return fail(token, "Multiple 'reverse' parameters to 'move' filter");
        if (node.dropExpr) return fail(token, "Cannot combine 'reverse' with 'drop' in 'move' filter");
        node.reverse = true;
        // Recorded for the check after the loop, which needs `legal` or `pseudolegal` somewhere in
        // the list.
        position = token.begin;
        return Step::Next;
    }

    // `: filter`; a later one replaces an earlier one.
    Step speculativeParameter(MoveNode& node, const Token& colon) {
        parser->next();
        parser->report(colon.begin, "Speculative 'move' filter is a Dravi extension", Severity::Info);
        // `previous` excludes a speculative filter, in either order.
        if (node.legality == MoveLegality::Previous)
            return fail(colon, "Speculative 'move' filter cannot be used with 'previous'");
        // Parsed at 85, like the set operands of the other parameters.
        auto filter = parser->parseExpression(85);
        if (!filter) return fail(colon, "Missing filter argument to speculative 'move' filter");
        node.imagineExpr = std::move(filter);
        return Step::Next;
    }
};

// The PieceCode an imagined piece change puts down for a designator class:
// the white pieces 0-5 and the black ones 6-11 by PieceType, `_` empties.
PieceCode imaginedPiece(PieceClass pieceClass) {
    // White classes 0 to 5 map to odd codes and black classes 6 to 11 to even codes: class 2 gives
    // 5 and class 8 gives 4. Any class from 12 up gives NoPiece.
    if (pieceClass < 6) return static_cast<PieceCode>(2 * pieceClass + 1);
    if (pieceClass < 12) return static_cast<PieceCode>(2 * (pieceClass - 6));
    return NoPiece;
}

class ImagineHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        parser->report(keyword.begin, "The 'imagine' filter is a Dravi extension", Severity::Info);
        auto node = makeNodeAt<ImagineNode>(keyword);
        // Reads specifiers until a `:`. A `:` straight after `imagine` is accepted, giving a node
        // with no changes.
        for (;;) {
            // The body is parsed at 0, so it takes everything that follows, and the node takes on
            // the body's type.
            if (parser->peek().kind == TokenKind::Colon) {
                parser->expect(TokenKind::Colon);
                node->body = parser->parseExpression(0);
                if (!node->body) return nullptr;
                node->valueType = node->body->valueType;
                node->end = parser->currentToken.end;
                return node;
            }
            // The specifier keyword is consumed before it is examined.
            const Token token = parser->next();
            std::unique_ptr<ZOLNode> change;
            switch (token.kind) {
            case TokenKind::KwPiece: change = pieceChange(keyword, token); break;
            case TokenKind::KwSwap: change = swapChange(token); break;
            case TokenKind::KwSidetomove: change = sideChange(token); break;
            // Once some changes have been read, an unknown token means that the `:` is missing,
            // and this is reported at `imagine`. Otherwise the report points at the token itself.
            default:
                if (!node->changes.empty())
                    parser->report(keyword.begin, "Missing ':' at end of specifiers for 'imagine' filter");
                else
                    parser->report(token.begin, "Expected 'piece', 'swap', or 'sidetomove' to follow 'imagine'");
                return nullptr;
            }
            if (!change) return nullptr;
            node->changes.push_back(std::move(change));
        }
    }

private:
    // True for a designator of one piece class, not A or a; otherwise reports
    // why (at the designator, or at the keyword when there is none).
    bool checkDesignator(const Token& keyword, const ZOLNode* operand) {
        // When there is no designator, the report points at the `imagine` keyword passed in.
        if (operand == nullptr || operand->kind != NodeKind::PieceDesignator) {
            parser->report(keyword.begin, "Missing piece designator for 'piece' specification of 'imagine' filter");
            return false;
        }
        const auto& designator = static_cast<const PieceDesignatorNode&>(*operand);
        const auto& [squares, pieces] = designator.designator;
        std::string_view message;
        // The first failing test decides the message; a designator with squares is reported even
        // when its pieces are also wrong.
        if (squares)
            message = "The piece designator for the 'piece' specifier of the 'imagine' filter may not "
                      "contain a square designator";
        else if (!pieces)
            message = "The piece designator for the 'piece' specifier of the 'imagine' filter must specify "
                      "a piece";
        else if (std::popcount(*pieces) != 1)
            message = "The piece designator for the 'piece' specifier must contain exactly least one piece type";
        else if (*pieces & ((1u << AnyWhitePieceClass) | (1u << AnyBlackPieceClass)))
            message = "The piece designator for the 'piece' specifier may not be 'A' or 'a'";
        if (message.empty()) return true;
        parser->report(designator.location, message);
        return false;
    }

    // `piece designator --> squares`.
    std::unique_ptr<ZOLNode> pieceChange(const Token& keyword, const Token& token) {
        auto change = makeNodeAt<ImaginePieceNode>(token);
        // The designator is parsed at 0; checkDesignator then rejects anything that is not a
        // designator.
        auto operand = parser->parseExpression(0);
        if (!checkDesignator(keyword, operand.get())) return nullptr;
        change->designator.reset(static_cast<PieceDesignatorNode*>(operand.release()));
        // The single set bit's index is the class, so a mask of 1 << 8 gives class 8 and piece
        // code 4.
        change->piece = imaginedPiece(static_cast<PieceClass>(std::countr_zero(*change->designator->designator.pieces)));
        // The report points at the designator, because the arrow is expected right after it.
        if (parser->peek().kind != TokenKind::ForwardArrow) {
            parser->report(change->designator->location, "Missing '-->' after piece designator in 'imagine' filter");
            return nullptr;
        }
        parser->expect(TokenKind::ForwardArrow);
        // The `piece` token is passed to parseFilterOperand, which receives it together with the
        // pieceTarget rules.
        change->squares = parseFilterOperand(*parser, token, pieceTarget);
        if (!change->squares) return nullptr;
        change->end = parser->currentToken.end;
        return change;
    }

    std::unique_ptr<ZOLNode> swapChange(const Token& token) {
        auto change = makeNodeAt<ImagineSwapNode>(token);
        // The two Set operands follow one another with nothing between them.
        change->first = parseFilterOperand(*parser, token, swapOperand);
        if (!change->first) return nullptr;
        change->second = parseFilterOperand(*parser, token, swapOperand);
        if (!change->second) return nullptr;
        change->end = parser->currentToken.end;
        return change;
    }

    std::unique_ptr<ZOLNode> sideChange(const Token& token) {
        auto change = makeNodeAt<ImagineSidetomoveNode>(token);
        // The side word is consumed whatever it is.
        const Token side = parser->next();
        switch (side.kind) {
        // The side follows the colours of the transforms in force.
        case TokenKind::KwWhite: change->side = parser->colorFlipParity() ? 1 : 0; break;
        // With an odd colour-flip parity `black` means white: 0 is white, 1 is black.
        case TokenKind::KwBlack: change->side = parser->colorFlipParity() ? 0 : 1; break;
        // `reverse` is stored as 2, whatever the colour-flip parity.
        case TokenKind::KwReverse: change->side = 2; break;
        default:
            parser->report(side.begin,
                           "Expected 'white', 'black', or 'reverse' to follow 'sidetomove' specifier of 'imagine' "
                           "filter");
            return nullptr;
        }
        change->end = parser->currentToken.end;
        return change;
    }
};

}  // namespace

void registerMoveHandlers() {
    registerPrefix<ImagineHandler>(TokenKind::KwImagine);
    registerPrefix<MoveHandler>   (TokenKind::KwMove);
}

}  // namespace orvanta::zol
