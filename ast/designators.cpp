// Text and dump of piece designators.

#include "ast/designators.h"

#include <bit>

#include "ast/dump.h"
#include "ast/unparse.h"
#include "chess/names.h"

namespace orvanta::zol {
namespace {

void appendPieces(std::string& text, std::uint16_t mask, bool bracketed) {
    if (bracketed) text += '[';
    // Appends the letter of each PieceClass whose bit is set, in PieceClass order; bits past the
    // letter table are ignored.
    for (PieceClass c = 0; c < pieceClassLetters.size(); ++c)
        if (mask & (1u << c)) text += pieceClassLetters[c];
    if (bracketed) text += ']';
}

void appendSquares(std::string& text, Bitboard squares, bool bracketed) {
    if (bracketed) text += '[';
    text += squareSetText(squares);
    if (bracketed) text += ']';
}

}  // namespace

std::string PieceDesignatorNode::designatorText() const {
    const auto& [squares, pieces] = designator;
    // Neither part gives "."; otherwise the pieces come before the squares.
    if (!squares && !pieces) return ".";
    std::string result;
    // Brackets appear unless exactly one bit is set: a queen on e4 prints "Qe4", two pieces
    // "[Rr]", and a present but empty part "[]"; keyForm always brackets.
    if (pieces) appendPieces(result, *pieces, keyForm || std::popcount(*pieces) != 1);
    if (squares) appendSquares(result, *squares, keyForm || std::popcount(*squares) != 1);
    return result;
}

void PieceDesignatorNode::unparse(UnparseContext& context) const { context.output += designatorText(); }

void PieceDesignatorNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " '" + designatorText() + "'", *this,
                          isLast);
}

}  // namespace orvanta::zol
