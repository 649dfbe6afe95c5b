// Node classes of the `move` filter and of `imagine`, whose change nodes
// (a piece put on squares, two square sets swapped, the side to move set)
// are read only by their ImagineNode.
#pragma once

#include <cstdint>
#include <memory>

#include "ast/designators.h"
#include "ast/node.h"

namespace orvanta::zol {

enum class MoveCastleKind : std::int32_t { None = 0, Castle = 1, Kingside = 2, Queenside = 3 };
// Which moves a move filter selects: the game's (Ordinary), the one that led
// to the position, or every legal or pseudo-legal one.
enum class MoveLegality : std::int32_t { Ordinary = 0, Previous = 1, Legal = 2, Pseudolegal = 3 };
// The square parameter written first, whose set the filter then yields.
enum class MoveSetKind : std::int32_t { None = 0, From = 1, To = 2, Capture = 3 };
enum class MoveVariationKind : std::int32_t { None = 0, Primary = 1, Secondary = 2 };

// Static type: Numeric with `count`, Set with a set kind, Boolean otherwise.
class MoveNode final : public ZOLNode {
public:
    MoveNode() : ZOLNode(NodeKind::Move) {}
    // The parameters in a fixed order, the set-kind parameter first.
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> fromExpr;
    std::unique_ptr<ZOLNode> toExpr;
    std::unique_ptr<PieceDesignatorNode> promoteExpr;  // piece types only
    std::unique_ptr<PieceDesignatorNode> dropExpr;     // piece types only
    std::unique_ptr<ZOLNode> captureExpr;
    std::unique_ptr<ZOLNode> enpassantSquareExpr;
    std::unique_ptr<ZOLNode> imagineExpr;  // after `:`: a speculative move filter
    std::unique_ptr<ZOLNode> commentExpr;  // a `comment` or `message` filter
    bool enpassant = false;
    bool null = false;
    bool count = false;
    bool reverse = false;
    MoveCastleKind castle = MoveCastleKind::None;
    MoveLegality legality = MoveLegality::Ordinary;
    MoveSetKind setKind = MoveSetKind::None;
    MoveVariationKind variation = MoveVariationKind::None;
};

// `imagine changes : body`; static type the body's.
class ImagineNode final : public ZOLNode {
public:
    ImagineNode() : ZOLNode(NodeKind::Imagine) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList changes;  // change nodes in query order
    std::unique_ptr<ZOLNode> body;
};

// `piece designator --> squares`: puts the piece on the squares, or empties
// them when the designator is `_`.
class ImaginePieceNode final : public ZOLNode {
public:
    ImaginePieceNode() : ZOLNode(NodeKind::ImaginePiece, ValueType::Empty) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    PieceCode piece = NoPiece;  // NoPiece (12) empties the squares
    std::unique_ptr<ZOLNode> squares;
    std::unique_ptr<PieceDesignatorNode> designator;  // as written
};

// `swap first second`: exchanges the contents of two square sets.
class ImagineSwapNode final : public ZOLNode {
public:
    ImagineSwapNode() : ZOLNode(NodeKind::ImagineSwap, ValueType::Empty) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> first;
    std::unique_ptr<ZOLNode> second;
};

// `sidetomove white|black|reverse`.
class ImagineSidetomoveNode final : public ZOLNode {
public:
    ImagineSidetomoveNode() : ZOLNode(NodeKind::ImagineSidetomove, ValueType::Empty) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    // 0 white, 1 black, 2 reverse (the side not to move).
    std::int32_t side = 0;
};

}  // namespace orvanta::zol
