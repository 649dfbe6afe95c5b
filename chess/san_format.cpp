// The SAN writer: check and mate marks from playing the move, qualifiers
// from asking the generator which other pieces could reach the target.
//
// A move's text is written through a pointer into room made in the string
// once, the room a body can take with the marks at hand; the check suffix,
// known only after the move is made, is appended to it.

#include "chess/san.h"

#include <cstring>
#include <vector>

#include "chess/attacks.h"
#include "chess/names.h"
#include "chess/position.h"

namespace orvanta {

namespace {

// The longest text of a piece: a figure, three bytes of UTF-8.
constexpr std::size_t PieceBytes = 3;
static_assert(sizeof("\u2654") - 1 == PieceBytes);

// Builds a text through a pointer, in a local buffer or, for marks too long
// for it, in a string of its own; finish() appends what was written to
// `out`. Room for at most `room` bytes is made at the start.
class TextCursor {
public:
    TextCursor(std::string& out, std::size_t room) : out_(out) {
        if (room > sizeof local_) {
            spill_.resize(room);
            begin_ = spill_.data();
        }
        p_ = begin_;
    }
    void finish() { out_.append(begin_, static_cast<std::size_t>(p_ - begin_)); }

    void put(char c) { *p_++ = c; }
    void put(const std::string& text) {
        if (text.size() == 1) {
            *p_++ = text[0];
        } else {
            std::memcpy(p_, text.data(), text.size());
            p_ += text.size();
        }
    }
    void putFile(Square s) { put(static_cast<char>('a' + fileOf(s))); }
    void putRank(Square s) { put(static_cast<char>('1' + rankOf(s))); }
    void putSquare(Square s) {
        putFile(s);
        putRank(s);
    }
    // Letters and figures are those of the white piece whatever its colour.
    void putPiece(PieceType type, bool figurines) {
        const PieceCode white = makePiece(White, type);
        if (!figurines) return put(pieceLetters[white]);
        std::memcpy(p_, pieceGlyphs[white], PieceBytes);
        p_ += PieceBytes;
    }

private:
    std::string& out_;
    char local_[32];
    std::string spill_;
    char* begin_ = local_;
    char* p_;
};

// The most bytes appendMoveBody writes with these options: two pieces, two
// squares, a qualifier or a from square, "(P)", and the marks.
std::size_t bodyRoom(const SanOptions& options) {
    return 2 * PieceBytes + 6 + 3 + options.dropMark.size() + options.captureMark.size() +
           options.promotionMark.size() + options.enPassantMark.size();
}

bool isBracketPair(const std::string& mark) {
    return mark == "()" || mark == "[]" || mark == "<>" || mark == "{}";
}

// The check or mate mark the side to move of `pos` is facing, or null.
const std::string* checkSuffix(Position& pos, const SanOptions& options) {
    const Color side = pos.sideToMove;
    if (!pos.inCheck(side)) return nullptr;
    if (!pos.hasLegalMove()) return &options.mateMark;
    // In check, the side has a king (inCheck says so).
    if (__builtin_popcountll(pos.attackersOf(pos.royalKing(side), side ^ 1)) >= 2)
        return &options.doubleCheckMark;
    return &options.checkMark;
}

// The from file and/or rank a forward move that is not a drop needs.
void putQualifier(TextCursor& out, Position& pos, const SanOptions& options, Move m) {
    const Square from = moveFrom(m);
    if (typeOf(movePiece(m)) == Pawn) {
        if (isCapture(m)) out.putFile(from);
    } else if (options.disambiguation == 3) {
        out.putSquare(from);
    } else if (options.disambiguation == 1 || options.disambiguation == 2) {
        bool file = false, rank = false;
        pos.disambiguationNeeded(m, file, rank, options.disambiguation == 2);
        if (file) out.putFile(from);
        if (rank) out.putRank(from);
    }
}

// Everything but the reverse mark and the check suffix, with `pos` in the
// position before the move (for a reverse move: before the move it takes
// back was made).
void appendMoveBody(std::string& text, Position& pos, const SanOptions& options, Move m) {
    const Square from = moveFrom(m), to = moveTo(m);
    const PieceType type = typeOf(movePiece(m));
    const bool reverse = isReverse(m), drop = isDrop(m), capture = isCapture(m);
    TextCursor out(text, bodyRoom(options));

    if (type != Pawn || drop || reverse) out.putPiece(type, options.figurines);

    if (reverse)
        out.putSquare(from);
    else if (!drop)
        putQualifier(out, pos, options, m);

    if (drop) out.put(options.dropMark);
    if (capture) {
        out.put(options.captureMark);
        if (reverse) {
            out.put('(');
            out.put(isEnPassant(m) ? 'P' : pieceLetters[makePiece(White, typeOf(moveCaptured(m)))]);
            out.put(')');
        }
    }
    out.putSquare(to);

    if (isPromotion(m)) {
        const PieceType promotion = typeOf(movePromotion(m));
        if (isBracketPair(options.promotionMark)) {
            out.put(options.promotionMark[0]);
            out.putPiece(promotion, options.figurines);
            out.put(options.promotionMark[1]);
        } else {
            out.put(options.promotionMark);
            out.putPiece(promotion, options.figurines);
        }
    }
    if (isEnPassant(m)) out.put(options.enPassantMark);
    out.finish();
}

}  // namespace

std::string& formatSan(std::string& out, Position& pos, const SanOptions& options, Move m) {
    out.clear();
    if (!isNullMove(m) && !isReverse(m)) {
        appendSanAndMake(out, pos, options, m);
        pos.unmakeMove();
        return out;
    }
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
    return appendSanAndMake(out, pos, options, m);
}

std::string& appendSanAndMake(std::string& out, Position& pos, const SanOptions& options, Move m) {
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
