// Node classes of the filters that relate pieces and squares on the board:
// pins, rays and x-rays, the squares between two sets, directions, the
// distance between two positions, `makesquare`, the pawn-structure queries,
// and the piece and square iterators with piece assignment.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ast/node.h"
#include "ast/structure.h"
#include "ast/variables.h"
#include "chess/types.h"

namespace orvanta::zol {

// The basic directions (0 right to 7 southeast) a direction code stands
// for, bit d for Direction d: one bit for 0-7, the members of a set for
// 8-14, none above.
std::uint8_t directionMembers(Direction direction);

// `pin from X to Y through Z`; each parameter left out is an implicit
// designator. Prints the parameter `result` names first.
class PinNode final : public ZOLNode {
public:
    PinNode() : ZOLNode(NodeKind::Pin, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> from;     // the pinning pieces
    std::unique_ptr<ZOLNode> to;       // the pieces pinned against
    std::unique_ptr<ZOLNode> through;  // the pinned pieces
    // The set the filter yields: 0 from, 1 to, 2 through (the first
    // parameter written; 2 when none is).
    std::int32_t result = 2;
};

// `ray directions (A B ...)`: two or more Set filters along one line.
class RayNode final : public ZOLNode {
public:
    RayNode() : ZOLNode(NodeKind::Ray, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
    // The names of the directions, groups first ("vertical right"),
    // "anydirection" for all eight; empty for none.
    std::string directionText() const;

    NodeList operands;
    std::array<bool, 8> directions{};  // by Direction 0 (right) to 7 (southeast)
};

class XRayNode final : public ZOLNode {
public:
    XRayNode() : ZOLNode(NodeKind::XRay, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList operands;
};

class BetweenNode final : public ZOLNode {
public:
    BetweenNode() : ZOLNode(NodeKind::Between, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> first;
    std::unique_ptr<ZOLNode> second;
};

// A direction keyword as a filter: `up 2 3 a1`.
class DirectionNode final : public ZOLNode {
public:
    DirectionNode() : ZOLNode(NodeKind::Direction, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    // After the transforms in force; 15 when a transform made it vanish.
    Direction direction = 0;
    std::unique_ptr<RangeNode> range;  // implicit 1 to 7 when none is written
    std::unique_ptr<ZOLNode> operand;
};

// The distance between two positions.
class DistanceNode final : public ZOLNode {
public:
    DistanceNode() : ZOLNode(NodeKind::Distance, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> first;
    std::unique_ptr<ZOLNode> second;
};

// `makesquare(file rank)` or `makesquare(name)`; the second form always
// prints in parentheses.
class MakesquareNode final : public ZOLNode {
public:
    MakesquareNode() : ZOLNode(NodeKind::Makesquare, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> file;  // Numeric
    std::unique_ptr<ZOLNode> rank;  // Numeric
    std::unique_ptr<ZOLNode> name;  // String
    bool byName = false;            // the one-operand form
};

// `connectedpawns`, `doubledpawns`, `isolatedpawns`, `passedpawns`.
class PawnQueryNode final : public ZOLNode {
public:
    explicit PawnQueryNode(std::int32_t code = 0)
        : ZOLNode(NodeKind::PawnQuery, ValueType::Set), query(code) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::int32_t query;  // 0 connected, 1 doubled, 2 isolated, 3 passed
};

// `piece [all] x in set body` and `square [all] x in set body`: the body
// for each piece (square) of the set, with x bound to it. Set-valued;
// Boolean with `all`.
class IteratorNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> body;
    std::unique_ptr<ZOLNode> inSet;
    std::unique_ptr<IdentifierNode> variable;  // Piece (piece) or Set (square)
    bool all = false;

protected:
    using ZOLNode::ZOLNode;
};

class PieceNode final : public IteratorNode {
public:
    PieceNode() : IteratorNode(NodeKind::Piece, ValueType::Set) {}
};

class SquareNode final : public IteratorNode {
public:
    SquareNode() : IteratorNode(NodeKind::Square, ValueType::Set) {}
};

// `piece x = set`: the Piece variable names the piece standing on the set.
class PieceAssignNode final : public ZOLNode {
public:
    PieceAssignNode() : ZOLNode(NodeKind::PieceAssign) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<IdentifierNode> variable;
    std::unique_ptr<ZOLNode> value;
};

}  // namespace orvanta::zol
