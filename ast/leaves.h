// Node classes of the keyword filters without operands: the tests and values
// of the current position and game (`check`, `ply`, `parent`, `year`, ...),
// and `elo` with its optional side.
//
// One table gives every leaf: its class and kind, its static type, the text it
// prints, the keyword token its handler is registered for, and whether the
// keyword is a language extension (its handler then says so). The text
// follows the class, not the word written: `curpos` prints "currentposition".
#pragma once

#include <cstdint>
#include <string_view>

#include "ast/node.h"

// X(class, kind, static type, text, keyword token, form); the form is Plain or
// Extension. The dump's display name comes with the kind. `curpos` is the one
// keyword that shares its class with another and is registered apart.
#define DRAVI_LEAF_NODES(X)                                                                    \
    X(CheckNode, Check, Boolean, "check", KwCheck, Plain)                                      \
    X(CurrentFenNode, CurrentFen, String, "currentfen", KwCurrentfen, Plain)                   \
    X(CurrentMutationNode, CurrentMutation, String, "currentmutation", KwCurrentmutation, Plain) \
    X(CurrentPositionNode, CurrentPosition, Position, "currentposition", KwCurrentposition, Plain) \
    X(DepthNode, Depth, Numeric, "depth", KwDepth, Plain)                                      \
    X(GamenumberNode, Gamenumber, Numeric, "gamenumber", KwGamenumber, Plain)                  \
    X(InitialNode, Initial, Boolean, "initial", KwInitial, Plain)                              \
    X(InitialpositionNode, Initialposition, Position, "initialposition", KwInitialposition, Plain) \
    X(MainlineNode, Mainline, Boolean, "mainline", KwMainline, Plain)                          \
    X(MateNode, Mate, Boolean, "mate", KwMate, Plain)                                          \
    X(MoveNumberNode, MoveNumber, Numeric, "movenumber", KwMovenumber, Plain)                  \
    X(ParentNode, Parent, Position, "parent", KwParent, Plain)                                 \
    X(PlyNode, Ply, Numeric, "ply", KwPly, Plain)                                              \
    X(PositionIDNode, PositionID, Numeric, "positionid", KwPositionid, Plain)                  \
    X(PromotedpiecesNode, Promotedpieces, Set, "promotedpieces ", KwPromotedpieces, Plain)     \
    X(RemovecommentNode, Removecomment, Boolean, "removecomment", KwRemovecomment, Plain)      \
    X(SavePositionNode, SavePosition, Position, "saveposition", KwSaveposition, Plain)         \
    X(SideToMoveNode, SideToMove, Numeric, "sidetomove", KwSidetomove, Plain)                  \
    X(StalemateNode, Stalemate, Boolean, "stalemate", KwStalemate, Plain)                      \
    X(TerminalNode, Terminal, Boolean, "terminal", KwTerminal, Plain)                          \
    X(VariantNode, Variant, Boolean, "variant", KwVariant, Plain)                              \
    X(VariantdrawNode, Variantdraw, Boolean, "variantdraw", KwVariantdraw, Plain)              \
    X(VariantendNode, Variantend, Boolean, "variantend", KwVariantend, Plain)                  \
    X(VariantlossNode, Variantloss, Boolean, "variantloss", KwVariantloss, Plain)              \
    X(VariantwinNode, Variantwin, Boolean, "variantwin", KwVariantwin, Plain)                  \
    X(VariationNode, Variation, Boolean, "variation", KwVariation, Plain)                      \
    X(VirtualMainlineNode, VirtualMainline, Boolean, "virtualmainline", KwVirtualmainline, Plain) \
    X(YearNode, Year, Numeric, "year", KwYear, Plain)                                          \
    X(BlackNode, Black, Numeric, "black", KwBlack, Plain)                                      \
    X(WhiteNode, White, Numeric, "white", KwWhite, Plain)                                      \
    X(BlackToMoveNode, BlackToMove, Boolean, "btm", KwBtm, Plain)                              \
    X(WhiteToMoveNode, WhiteToMove, Boolean, "wtm", KwWtm, Plain)                              \
    X(HalfmoveclockNode, Halfmoveclock, Numeric, "halfmoveclock", KwHalfmoveclock, Extension)  \
    X(LegalpositionNode, Legalposition, Boolean, "legalposition", KwLegalposition, Extension)  \
    X(ValidpositionNode, Validposition, Boolean, "reachableposition", KwReachableposition, Extension) \
    X(StandardFenNode, StandardFen, String, "standardfen", KwStandardfen, Extension)          \
    X(ZobristkeyNode, Zobristkey, String, "zobristkey", KwZobristkey, Extension)

namespace orvanta::zol {

class LeafNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

protected:
    using ZOLNode::ZOLNode;
};

// The text a leaf kind prints; empty for any other kind.
std::string_view leafText(NodeKind kind);

#define DRAVI_DECLARE_LEAF_NODE(cls, kindName, type, text, token, form) \
    class cls final : public LeafNode {                                 \
    public:                                                             \
        cls() : LeafNode(NodeKind::kindName, ValueType::type) {}        \
    };
DRAVI_LEAF_NODES(DRAVI_DECLARE_LEAF_NODE)
#undef DRAVI_DECLARE_LEAF_NODE

// `elo`, with the side whose rating it reads: 0 White, 1 Black, 2 none
// written (the larger of the two ratings).
class EloNode final : public ZOLNode {
public:
    EloNode() : ZOLNode(NodeKind::Elo, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::int32_t side = 2;
};

// The word of a player's side: "white" for 0, "black" for 1, empty otherwise.
// `elo` and `player` print it.
std::string_view sideWord(std::int32_t side);

}  // namespace orvanta::zol
