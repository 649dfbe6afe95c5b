// FEN writing and the plain board diagram. Both only read the Position and
// append to a caller-owned string, so a reused string allocates nothing once
// it has grown.

#include <charconv>
#include <string>

#include "chess/attacks.h"
#include "chess/castling.h"
#include "chess/fen.h"
#include "chess/names.h"

namespace orvanta {

namespace {

// The order rights are written in: White O-O, White O-O-O, Black O-O, Black O-O-O.
constexpr unsigned castlingWriteOrder[4] = {0, 2, 1, 3};

// Writes the decimal digits with no terminator or padding; ten bytes always suffice, as the
// largest 32-bit value, 4294967295, has ten digits.
void appendNumber(std::string& out, std::uint32_t value) {
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Each pocket count becomes that many copies of the piece letter, White's types 0 to 5 before
// Black's, so two white knights and one black pawn give "NNp"; an empty pocket writes nothing.
void appendPocket(std::string& out, const Position& pos) {
    for (Color c = White; c <= Black; ++c)
        for (PieceType t = 0; t < 6; ++t) out.append(pos.pockets[c][t], pieceLetters[makePiece(c, t)]);
}

// Scans each rank from file a to h, counting empty squares and writing the count as one digit only
// when a piece or the rank's end closes the run. A rank holding only a king on e gives "4K3".
void appendBoard(std::string& out, const Position& pos, bool markPromoted) {
    for (int rank = 7; rank >= 0; --rank) {
        int emptyRun = 0;
        for (int file = 0; file < 8; ++file) {
            const Square s = makeSquare(file, rank);
            const PieceCode piece = pos.board[s];
            if (piece == NoPiece) {
                ++emptyRun;
                continue;
            }
            if (emptyRun) out += static_cast<char>('0' + emptyRun);
            emptyRun = 0;
            out += pieceLetters[piece];
            // The "~" follows the piece letter, so a reader takes it as part of that square.
            if (markPromoted && (pos.promoted & squareBit(s))) out += '~';
        }
        if (emptyRun) out += static_cast<char>('0' + emptyRun);
        // Rank 1 gets no "/": the caller appends the pocket or the side-to-move field there.
        if (rank) out += '/';
    }
}

// A right is written "K"/"Q" (or "k"/"q") when its rook is the outermost rook
// of that colour towards its corner, else by its rook's file letter.
char castlingLetter(const Position& pos, unsigned bit, bool alwaysFiles) {
    // Odd bits are Black's, and bits 0 and 1 are the king-side rights.
    const Color side = bit & 1;
    const Square rook = pos.castlingRookSquare[bit];
    const char file = static_cast<char>((side == White ? 'A' : 'a') + fileOf(rook));
    if (alwaysFiles) return file;
    // Any own rook between this rook and its corner means the reader, which picks the outermost
    // rook for "K" or "Q", would pick that one instead. With White rooks on a1 and b1 and the
    // queen-side right on b1, this writes "B".
    const Bitboard beyond = segmentTable[rook][castlingCorner(side, bit < 2)] & ~squareBit(rook);
    if (beyond & pos.pieces[side][Rook]) return file;
    const char letter = bit < 2 ? 'K' : 'Q';
    return side == White ? letter : static_cast<char>(letter - 'A' + 'a');
}

void appendCastling(std::string& out, const Position& pos, bool alwaysFiles) {
    if (!pos.castlingRights) {
        out += '-';
        return;
    }
    // Bits 0 and 2 are White's, so White's letters come first, king side before queen side.
    for (const unsigned bit : castlingWriteOrder)
        if (pos.castlingRights & (1u << bit)) out += castlingLetter(pos, bit, alwaysFiles);
}

// Remaining 3 gives 0 checks given and 1 gives 2; values above 3 give 0 instead of wrapping below
// zero.
unsigned checksGiven(std::uint8_t remaining) { return remaining <= 3 ? 3u - remaining : 0u; }

}  // namespace

std::string& formatFen(std::string& out, const Position& pos, const FenOptions& options) {
    out.clear();
    const bool crazyhouse = pos.variant == Crazyhouse;
    // Form 2 lists promoted squares in a trailing field, so "~" marks there would say it twice.
    appendBoard(out, pos, options.alwaysMarkPromoted || (crazyhouse && options.pocketForm != 2));
    if (crazyhouse && options.pocketForm == 0) {
        out += '/';
        appendPocket(out, pos);
    } else if (crazyhouse && options.pocketForm == 1) {
        out += '[';
        appendPocket(out, pos);
        out += ']';
    }
    out += pos.sideToMove == White ? " w " : " b ";
    appendCastling(out, pos, options.castlingForm != 0);
    out += ' ';
    out += pos.epSquare == NoSquare ? "-" : squareName(pos.epSquare);
    if (pos.checkCounting && options.threeCheckForm == 0) {
        out += ' ';
        appendNumber(out, pos.checksRemaining[White]);
        out += '+';
        appendNumber(out, pos.checksRemaining[Black]);
    }
    out += ' ';
    appendNumber(out, options.zeroHalfmoveClock ? 0 : pos.halfmoveClock);
    out += ' ';
    appendNumber(out, options.oneFullmoveNumber ? 1 : pos.fullmoveNumber);
    if (pos.checkCounting && options.threeCheckForm == 1) {
        out += " +";
        appendNumber(out, checksGiven(pos.checksRemaining[White]));
        out += '+';
        appendNumber(out, checksGiven(pos.checksRemaining[Black]));
    }
    if (crazyhouse && options.pocketForm == 2) {
        out += ' ';
        const std::size_t before = out.size();
        appendPocket(out, pos);
        // A size comparison catches an empty pocket, which appendPocket leaves unwritten; the
        // field then becomes "-".
        if (out.size() == before) out += '-';
        out += ' ';
        if (!pos.promoted) out += '-';
        // Clearing the lowest bit each round writes squares in rising order, run together as in
        // "d1e8", the form readTrailingPocket reads back.
        for (Bitboard set = pos.promoted; set; set &= set - 1) out += squareName(lowestSquare(set));
    }
    return out;
}

std::string pocketText(const Position& pos) {
    std::string text;
    appendPocket(text, pos);
    return text;
}

std::string& boardDiagram(std::string& out, const Position& pos, bool unicode) {
    out.clear();
    for (int rank = 7; rank >= 0; --rank) {
        // Ranks run from 7 down to 0, so the labels read 8 down to 1.
        out += static_cast<char>('1' + rank);
        out += ' ';
        for (int file = 0; file < 8; ++file) {
            const PieceCode piece = pos.board[makeSquare(file, rank)];
            if (unicode) {
                out += pieceGlyphs[piece];
            } else {
                out += pieceLetters[piece];
            }
            out += ' ';
        }
        out += '\n';
    }
    out += "  a b c d e f g h\n";
    return out;
}

}  // namespace orvanta
