// Scanning piece designators.
//
// Grammar, over bytes, with no blanks anywhere:
//   designator     '.' | squarePart | piecePart [squarePart]
//   piecePart      pieceLetter | '[' pieceLetter* ']'
//   squarePart     element | '[' element (',' element)* ']'
//   element        file ['-' file] rank ['-' rank]
// A square part is tried first, so `a1` is a square and not the class `a`
// followed by a digit. An element must not run into a word byte, and a
// designator written only with word bytes must not either: `Ka1b`, `ab` and
// `pin` are no designators. Every look-ahead goes through byteAt, which reads
// the end of the text as a byte of no class.
//
// Outside lookahead the scanner writes the designator as the transforms in
// force see it, so that each transformed copy of a filter holds its own
// pieces and squares.

#include "frontend/designator.h"

#include <algorithm>
#include <span>

#include "frontend/parser.h"
#include "values/query_characters.h"

namespace orvanta::zol {
namespace {

constexpr bool isFile(char c) { return c >= 'a' && c <= 'h'; }
constexpr bool isRank(char c) { return c >= '1' && c <= '8'; }

// The squares whose file and rank lie between the given ones, both inclusive,
// in either order.
Bitboard block(char file1, char file2, char rank1, char rank2) {
    Bitboard files = 0, ranks = 0;
    for (int f = std::min(file1, file2); f <= std::max(file1, file2); ++f) files |= FileA << (f - 'a');
    for (int r = std::min(rank1, rank2); r <= std::max(rank1, rank2); ++r) ranks |= Rank1 << (8 * (r - '1'));
    return files & ranks;
}

// One square element at `i`: its length, 0 when none is there. Adds its
// squares to `squares` on success only.
std::size_t scanElement(std::string_view text, std::size_t i, Bitboard& squares) {
    const char file1 = byteAt(text, i);
    if (!isFile(file1)) return 0;
    std::size_t j = i + 1;
    char file2 = file1;
    if (byteAt(text, j) == '-') {
        file2 = byteAt(text, j + 1);
        if (!isFile(file2)) return 0;
        j += 2;
    }
    const char rank1 = byteAt(text, j++);
    if (!isRank(rank1)) return 0;
    char rank2 = rank1;
    if (byteAt(text, j) == '-' && isRank(byteAt(text, j + 1))) {
        rank2 = byteAt(text, j + 1);
        j += 2;
    }
    if (isWordByte(byteAt(text, j))) return 0;
    squares |= block(file1, file2, rank1, rank2);
    return j - i;
}

// A square part at `i`: its length, 0 when none is there. Sets `squares` on
// success only.
std::size_t scanSquarePart(std::string_view text, std::size_t i, Bitboard& squares) {
    Bitboard set = 0;
    if (byteAt(text, i) != '[') {
        const std::size_t length = scanElement(text, i, set);
        if (length != 0) squares = set;
        return length;
    }
    std::size_t j = i + 1;
    for (;;) {
        const std::size_t length = scanElement(text, j, set);
        if (length == 0) return 0;
        j += length;
        const char separator = byteAt(text, j++);
        if (separator == ']') break;
        if (separator != ',') return 0;
    }
    squares = set;
    return j - i;
}

// The class of a designator letter, -1 for any other byte.
int pieceClassOf(char c) {
    const std::size_t found = pieceClassLetters.find(c);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

// A piece part at `i`: its length, 0 when none is there. Sets `mask` on
// success only.
std::size_t scanPiecePart(std::string_view text, std::size_t i, std::uint16_t& mask) {
    const int single = pieceClassOf(byteAt(text, i));
    if (single >= 0) {
        mask = static_cast<std::uint16_t>(1u << single);
        return 1;
    }
    if (byteAt(text, i) != '[') return 0;
    std::uint16_t set = 0;
    for (std::size_t j = i + 1;; ++j) {
        const char c = byteAt(text, j);
        if (c == ']') {
            mask = set;
            return j + 1 - i;
        }
        const int pieceClass = pieceClassOf(c);
        if (pieceClass < 0) return 0;
        set |= static_cast<std::uint16_t>(1u << pieceClass);
    }
}

bool allWordBytes(std::string_view text) {
    for (const char c : text) {
        if (!isWordByte(c)) return false;
    }
    return true;
}

// The classes with their colours exchanged: K and k, A and a; _ stays.
std::uint16_t recolored(std::uint16_t mask) {
    const unsigned white = mask & 0x3Fu;
    const unsigned black = (mask >> 6) & 0x3Fu;
    const unsigned anyWhite = (mask >> AnyWhitePieceClass) & 1u;
    const unsigned anyBlack = (mask >> AnyBlackPieceClass) & 1u;
    return static_cast<std::uint16_t>((white << 6) | black | (anyWhite << AnyBlackPieceClass) |
                                      (anyBlack << AnyWhitePieceClass) |
                                      (mask & (1u << EmptySquareClass)));
}

// The designator as seen through the transforms in force, innermost first.
// A designator with squares consults the stack; one that loses squares off
// the board marks the copy being parsed for dropping.
void applyTransforms(Parser& parser, PieceDesignator& designator) {
    if (designator.squares) parser.noteTransformUse();
    if (designator.pieces && parser.colorFlipParity()) designator.pieces = recolored(*designator.pieces);
    if (!designator.squares) return;
    const std::span<const TransformFrame> frames = parser.framesInForce();
    bool offBoard = false;
    Bitboard squares = *designator.squares;
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
        squares = frame->transform.mapSquares(squares, offBoard);
    designator.squares = squares;
    if (offBoard) parser.squareOffBoard = true;
}

}  // namespace

std::uint64_t Parser::scanPieceDesignator(std::string_view text, std::uint64_t offset,
                                          PieceDesignator& out) {
    if (offset >= text.size()) return 0;
    if (text[offset] == '.') {
        out = PieceDesignator{};
        return 1;
    }
    Bitboard squares = 0;
    std::uint16_t mask = 0;
    std::size_t pieceLength = 0;
    std::size_t squareLength = scanSquarePart(text, offset, squares);
    if (squareLength == 0) {
        pieceLength = scanPiecePart(text, offset, mask);
        if (pieceLength != 0) squareLength = scanSquarePart(text, offset + pieceLength, squares);
    }
    const std::size_t length = pieceLength + squareLength;
    if (length == 0) return 0;
    if (allWordBytes(text.substr(offset, length)) && isWordByte(byteAt(text, offset + length))) {
        return 0;
    }
    PieceDesignator written;
    if (squareLength != 0) written.squares = squares;
    if (pieceLength != 0) written.pieces = mask;
    if (lookaheadDepth == 0) applyTransforms(*this, written);
    out = written;
    return length;
}

}  // namespace orvanta::zol
