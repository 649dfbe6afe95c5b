// The node class of the `fen` filter's board pattern: per-square sets of the
// contents the pattern allows.
#pragma once

#include <array>
#include <string>

#include "ast/node.h"
#include "chess/types.h"

namespace orvanta::zol {

class FenNode final : public ZOLNode {
public:
    FenNode() : ZOLNode(NodeKind::Fen) {}
    // Both print patternText.
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
    // The pattern rebuilt from the sets, ranks 8 to 1: empty squares as
    // digits, "A"/"a" for any white/black piece, the piece letters of every
    // set holding a square, "." for a square in no set.
    std::string patternText() const;

    // Indexed Color * 6 + PieceType: white pawn first, black king last.
    std::array<Bitboard, 12> pieceSquares{};
    std::array<Bitboard, 2> colorSquares{};  // "A" and "a", by Color
    Bitboard emptySquares = 0;               // digits and "_"
};

}  // namespace orvanta::zol
