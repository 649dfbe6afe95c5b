// Leaf filters: keywords that stand for a test or a value of the current
// position or game and build their node at once (`check`, `ply`, `parent`,
// `year`, ...), five of them language extensions that say so; `elo` with its
// optional side; `dark` and `light` over a set; and `assert`.
//
// Under transforms the colour words (`white`, `black`, `btm`, `wtm`, the side
// of `elo`) build the other side's node when the colours in force are
// exchanged (an odd colour-flip parity), and `dark` and `light` the other
// square colour's node when the light and dark squares are (an odd
// square-colour parity). Only `dark` and `light` count as consulting the
// transforms: a shift around a colour word alone is cut short.

#include <string>
#include <type_traits>

#include "ast/leaves.h"
#include "ast/structure.h"
#include "ast/unary.h"
#include "filters/families.h"
#include "filters/operand_filter.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

enum class LeafForm { Plain, Extension };

// The node of the other side, for the leaves that name a side.
template <class Node> struct ColorTwin { using type = void; };
template <> struct ColorTwin<WhiteNode> { using type = BlackNode; };
template <> struct ColorTwin<BlackNode> { using type = WhiteNode; };
template <> struct ColorTwin<WhiteToMoveNode> { using type = BlackToMoveNode; };
template <> struct ColorTwin<BlackToMoveNode> { using type = WhiteToMoveNode; };

// A keyword that builds its node and nothing more; an extension first says
// that it is one.
template <class Node, LeafForm form = LeafForm::Plain>
class LeafHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        if (form == LeafForm::Extension)
            parser->report(token.begin, "The '" + token.text + "' filter is a Dravi extension", Severity::Info);
        using Twin = typename ColorTwin<Node>::type;
        if constexpr (!std::is_void_v<Twin>) {
            if (parser->colorFlipParity()) return built<Twin>(token);
        }
        return built<Node>(token);
    }

private:
    template <class Built>
    std::unique_ptr<ZOLNode> built(const Token& token) {
        auto node = makeNodeAt<Built>(token);
        node->end = parser->currentToken.end;
        return node;
    }
};

using FalseHandler = LeafHandler<FalseNode>;
using TrueHandler = LeafHandler<TrueNode>;
#define DRAVI_LEAF_HANDLER(cls, kindName, type, text, token, form) \
    using kindName##Handler = LeafHandler<cls, LeafForm::form>;
DRAVI_LEAF_NODES(DRAVI_LEAF_HANDLER)
#undef DRAVI_LEAF_HANDLER

// `elo`, `elo white` or `elo black`.
class EloHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<EloNode>(token);
        const TokenKind next = parser->peek().kind;
        if (next == TokenKind::KwWhite || next == TokenKind::KwBlack) {
            parser->next();
            node->side = (next == TokenKind::KwWhite) != parser->colorFlipParity() ? 0 : 1;
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

// The light or dark squares of a set.
constexpr OperandFilter darkFilter{90, {ValueType::Set}, false,
    "The operand to the dark filter must be a set filter", ValueType::Set};
constexpr OperandFilter lightFilter{90, {ValueType::Set}, false,
    "The operand to the light filter must be a set filter", ValueType::Set};

template <class Node, class Twin, const OperandFilter& filter>
class SquareColorHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        std::unique_ptr<ZOLNode> operand = parseFilterOperand(*parser, keyword, filter);
        if (!operand) return nullptr;
        // The filter consults the transforms in force, so a shift around it
        // is not cut short.
        parser->noteTransformUse();
        std::unique_ptr<OperandNode> node;
        if (parser->squareColorParity())
            node = std::make_unique<Twin>();
        else
            node = std::make_unique<Node>();
        placeOperandNode(*parser, keyword, *node, std::move(operand), filter);
        return node;
    }
};

using DarkHandler = SquareColorHandler<DarkNode, LightNode, darkFilter>;
using LightHandler = SquareColorHandler<LightNode, DarkNode, lightFilter>;

// `assert` takes any filter.
constexpr OperandFilter assertFilter{0, TypeSet::any(), false, {}, ValueType::Boolean};
using AssertHandler = OperandFilterHandler<AssertNode, assertFilter>;

}  // namespace

void registerLeafHandlers() {
#define DRAVI_REGISTER_LEAF(cls, kindName, type, text, token, form) \
    registerPrefix<kindName##Handler>(TokenKind::token);
    DRAVI_LEAF_NODES(DRAVI_REGISTER_LEAF)
#undef DRAVI_REGISTER_LEAF
    registerPrefix<CurrentPositionHandler>(TokenKind::KwCurpos);
    registerPrefix<FalseHandler>          (TokenKind::KwFalse);
    registerPrefix<TrueHandler>           (TokenKind::KwTrue);
    registerPrefix<EloHandler>            (TokenKind::KwElo);
    registerPrefix<DarkHandler>           (TokenKind::KwDark);
    registerPrefix<LightHandler>          (TokenKind::KwLight);
    registerPrefix<AssertHandler>         (TokenKind::KwAssert);
}

}  // namespace orvanta::zol
