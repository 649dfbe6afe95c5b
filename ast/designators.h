// The node class of a piece designator written in a query (`Qe4`, `[Rr]a-h1`,
// `.`), or made by the parser as a default operand.
#pragma once

#include <string>

#include "ast/node.h"
#include "ast/piece_designator.h"

namespace orvanta::zol {

class PieceDesignatorNode final : public ZOLNode {
public:
    PieceDesignatorNode() : ZOLNode(NodeKind::PieceDesignator, ValueType::Set) {}
    // Both print designatorText, rebuilt from `designator`.
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    // The designator as its parts were scanned: "." when it has neither part;
    // the piece letters in PieceClass order and the square names in square
    // order, in brackets unless there is exactly one of them (with `keyForm`
    // always in brackets). No ranges are formed: `Ra-h1` gives "R[a1,...,h1]".
    std::string designatorText() const;

    PieceDesignator designator;  // the scanned parts, after the transforms in force
    std::string text;            // as written, or the text the parser made it from
    // The designator stands as the key of a dictionary access.
    bool keyForm = false;
};

}  // namespace orvanta::zol
