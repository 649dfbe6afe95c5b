// Text and dump of the fen filter's board pattern.

#include "ast/fen.h"

#include <string_view>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// The letters are indexed like pieceSquares (Color * 6 + PieceType), so index 0 gives 'P' for the
// white pawn and index 11 gives 'k' for the black king.
constexpr std::string_view pieceLetters = "PNBRQKpnbrqk";

bool holds(Bitboard set, int square) { return (set >> square) & 1; }

// Writes a run of empty squares as one digit and resets the count. A rank has at most 8 squares,
// so one character is always enough.
void flushEmpty(std::string& text, int& empty) {
    if (empty != 0) text += static_cast<char>('0' + empty);
    empty = 0;
}

}  // namespace

std::string FenNode::patternText() const {
    std::string text;
    // Ranks go from 7 down to 0, so the text starts with rank 8, as a FEN does. Square numbers are
    // rank * 8 + file.
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int square = rank * 8 + file;
            // The empty set is checked first, so a square that is also in another set still counts
            // as empty.
            if (holds(emptySquares, square)) {
                ++empty;
                continue;
            }
            flushEmpty(text, empty);
            // The colour sets win over the piece sets: a square in colorSquares[White] prints 'A',
            // and its piece letters are not written.
            if (holds(colorSquares[White], square)) {
                text += 'A';
            } else if (holds(colorSquares[Black], square)) {
                text += 'a';
            } else {
                // A square can be in several piece sets, and each one adds its letter in index
                // order, so a white knight and a white bishop give "NB". If nothing was added, the
                // square prints '.'.
                const std::size_t before = text.size();
                for (std::size_t i = 0; i < pieceSquares.size(); ++i)
                    if (holds(pieceSquares[i], square)) text += pieceLetters[i];
                if (text.size() == before) text += '.';
            }
        }
        // Flushing here writes the trailing empties before the '/', so a rank of 3 empties, a
        // white pawn and 4 empties gives "3P4".
        flushEmpty(text, empty);
        if (rank > 0) text += '/';
    }
    return text;
}

void FenNode::unparse(UnparseContext& context) const {
    context.output += "fen \"";
    context.output += patternText();
    context.output += '"';
}

void FenNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " (" + patternText() + ")", *this, isLast);
}

}  // namespace orvanta::zol
