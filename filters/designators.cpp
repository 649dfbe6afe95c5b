// The piece-designator filter: a designator token (`Qe4`, `[Rr]a-h1`, `.`)
// becomes a PieceDesignatorNode with the squares and piece classes its text
// names, scanned again through the transforms in force; and `square`, which
// binds a new Set variable to each square of a set for a body filter.

#include "filters/designators.h"

#include "filters/families.h"
#include "filters/iteration.h"
#include "filters/operand_filter.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

class PieceDesignatorHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<PieceDesignatorNode>(token);
        parser->scanPieceDesignator(token.text, 0, node->designator);
        node->text = token.text;
        node->end = parser->currentToken.end;
        // Eighth turns move no square: say so once, in the first copy.
        const SourceRange& rotate45 = parser->rotate45Range;
        if (node->designator.squares && rotate45.begin && rotate45.end && parser->lookaheadDepth == 0) {
            const SourceRange ranges[] = {{node->begin, node->end}, rotate45};
            parser->report(token.begin,
                           "Square designators are not influenced by 'rotate45' transforms and "
                           "should be enclosed by a 'notransform' filter",
                           Severity::Warning, ranges);
        }
        return node;
    }
};

constexpr OperandFilter squareSet = {
    60, {ValueType::Set}, false, "The filter following 'in' for 'square' filter must be a set filter",
    ValueType::Set};

// `square [all] x in set body`. Unlike `piece`, the two tokens checked are
// consumed before they are reported.
class SquareHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        const bool all = parser->peek().kind == TokenKind::KwAll;
        if (all) parser->next();
        const Token name = parser->next();
        if (name.kind != TokenKind::Identifier) {
            parser->report(name.begin, "Expected variable name for 'square' filter");
            return nullptr;
        }
        const Token in = parser->next();
        if (in.kind != TokenKind::KwIn) {
            parser->report(in.begin, "Expected 'in' keyword after variable in 'square' filter");
            return nullptr;
        }
        auto node = makeNodeAt<SquareNode>(keyword);
        node->inSet = parseFilterOperand(*parser, keyword, squareSet);
        if (!node->inSet) return nullptr;
        if (!parseIterationBody(*parser, *node, name.text, ValueType::Set)) return nullptr;
        node->end = parser->currentToken.end;
        node->all = all;
        if (all) node->valueType = ValueType::Boolean;
        return node;
    }
};

}  // namespace

std::unique_ptr<PieceDesignatorNode> makeDefaultDesignator(Parser& parser, std::string_view text) {
    auto node = std::make_unique<PieceDesignatorNode>();
    node->text = text;
    // In lookahead the scan applies no transform.
    ++parser.lookaheadDepth;
    parser.scanPieceDesignator(text, 0, node->designator);
    --parser.lookaheadDepth;
    node->implicit = true;
    return node;
}

void registerDesignatorHandlers() {
    registerPrefix<PieceDesignatorHandler>(TokenKind::PieceDesignator);
    registerPrefix<SquareHandler>         (TokenKind::KwSquare);
}

}  // namespace orvanta::zol
