// The SAN writer: check and mate marks from playing the move, qualifiers
// from asking the generator which other pieces could reach the target.

#include "chess/san.h"

#include <vector>

#include "chess/attacks.h"
#include "chess/names.h"
#include "chess/position.h"

namespace orvanta {

namespace {

void appendPiece(std::string& out, PieceType type, bool figurines) {
    // Letters and figures are those of the white piece whatever its colour.
    const PieceCode white = makePiece(White, type);
    if (figurines)
        out += pieceGlyphs[white];
    else
        out += pieceLetters[white];
}

void appendFile(std::string& out, Square s) { out += static_cast<char>('a' + fileOf(s)); }
void appendRank(std::string& out, Square s) { out += static_cast<char>('1' + rankOf(s)); }

void appendSquare(std::string& out, Square s) {
    appendFile(out, s);
    appendRank(out, s);
}

bool isBracketPair(const std::string& mark) {
    return mark == "()" || mark == "[]" || mark == "<>" || mark == "{}";
}

// The check or mate mark the side to move of `pos` is facing, or null.
const std::string* checkSuffix(Position& pos, const SanOptions& options) {
    const Color side = pos.sideToMove;
    if (!pos.inCheck(side)) return nullptr;
    thread_local std::vector<Move> replies;
    replies.clear();
    pos.legalMoves(replies);
    if (replies.empty()) return &options.mateMark;
    const Square king = pos.royalKing(side);
    if (king != NoSquare && __builtin_popcountll(pos.attackersOf(king, side ^ 1)) >= 2)
        return &options.doubleCheckMark;
    return &options.checkMark;
}

// The from file and/or rank a forward move that is not a drop needs.
void appendQualifier(std::string& out, Position& pos, const SanOptions& options, Move m) {
    const Square from = moveFrom(m);
    if (typeOf(movePiece(m)) == Pawn) {
        if (isCapture(m)) appendFile(out, from);
    } else if (options.disambiguation == 3) {
        appendSquare(out, from);
    } else if (options.disambiguation == 1 || options.disambiguation == 2) {
        bool file = false, rank = false;
        pos.disambiguationNeeded(m, file, rank, options.disambiguation == 2);
        if (file) appendFile(out, from);
        if (rank) appendRank(out, from);
    }
}

// Everything but the reverse mark and the check suffix, with `pos` in the
// position before the move (for a reverse move: before the move it takes
// back was made).
void appendMoveBody(std::string& out, Position& pos, const SanOptions& options, Move m) {
    const Square from = moveFrom(m), to = moveTo(m);
    const PieceType type = typeOf(movePiece(m));
    const bool reverse = isReverse(m), drop = isDrop(m), capture = isCapture(m);

    if (type != Pawn || drop || reverse) appendPiece(out, type, options.figurines);

    if (reverse)
        appendSquare(out, from);
    else if (!drop)
        appendQualifier(out, pos, options, m);

    if (drop) out += options.dropMark;
    if (capture) {
        out += options.captureMark;
        if (reverse) {
            out += '(';
            out += isEnPassant(m) ? 'P' : pieceLetters[makePiece(White, typeOf(moveCaptured(m)))];
            out += ')';
        }
    }
    appendSquare(out, to);

    if (isPromotion(m)) {
        const PieceType promotion = typeOf(movePromotion(m));
        if (isBracketPair(options.promotionMark)) {
            out += options.promotionMark[0];
            appendPiece(out, promotion, options.figurines);
            out += options.promotionMark[1];
        } else {
            out += options.promotionMark;
            appendPiece(out, promotion, options.figurines);
        }
    }
    if (isEnPassant(m)) out += options.enPassantMark;
}

}  // namespace

std::string& formatSan(std::string& out, Position& pos, const SanOptions& options, Move m) {
    if (!isNullMove(m) && !isReverse(m)) {
        formatSanAndMake(out, pos, options, m);
        pos.unmakeMove();
        return out;
    }
    out.clear();
    if (isNullMove(m)) return out += options.nullMoveText;

    // The mark a move taken back earned is read off the position at hand.
    out += options.reverseMark;
    const std::string* suffix = checkSuffix(pos, options);
    if (isCastling(m)) {
        out += isCastleKing(m) ? options.shortCastleText : options.longCastleText;
    } else {
        pos.makeMove(m);
        appendMoveBody(out, pos, options, m);
        pos.unmakeMove();
    }
    if (suffix) out += *suffix;
    return out;
}

std::string& formatSanAndMake(std::string& out, Position& pos, const SanOptions& options, Move m) {
    out.clear();
    if (isCastling(m))
        out += isCastleKing(m) ? options.shortCastleText : options.longCastleText;
    else
        appendMoveBody(out, pos, options, m);
    // The mark the move earned is read off the position after it.
    pos.makeMove(m);
    if (const std::string* suffix = checkSuffix(pos, options)) out += *suffix;
    return out;
}

void Position::disambiguationNeeded(Move m, bool& file, bool& rank, bool pseudoLegal) {
    if (isNullMove(m)) return;
    const Square from = moveFrom(m);
    const PieceType type = typeOf(movePiece(m));
    Bitboard others = pieces[sideToMove][type] & ~squareBit(from);
    // A knight, bishop, rook or queen is a rival only if it reaches the target
    // as its kind moves; most are left out here, before the generator runs.
    const Square to = moveTo(m);
    if (movesAsItAttacks(type)) others &= pieceAttacks(type, to, occupied[2]);
    if (!others) return;
    thread_local std::vector<Move> rivals;
    rivals.clear();
    legalMoves(rivals, others, squareBit(to), pseudoLegal);
    bool anyRival = false, sameFile = false, sameRank = false;
    for (Move r : rivals) {
        // The generator adds drops whatever the from mask says; a drop is no
        // other piece that could go there.
        if (isDrop(r)) continue;
        anyRival = true;
        sameFile |= fileOf(moveFrom(r)) == fileOf(from);
        sameRank |= rankOf(moveFrom(r)) == rankOf(from);
    }
    if (!anyRival) return;
    if (sameFile && sameRank) {
        file = rank = true;
    } else if (sameFile) {
        rank = true;
    } else {
        file = true;
    }
}

}  // namespace orvanta
