// The lenient FEN reader. It never gives up on a fault: the fault is recorded
// with the byte index it refers to, the faulty field is skipped and reading
// goes on with the next field. Only a text that ends before its last field
// stops it, and even then the position keeps what was read.
//
// FEN often comes from untrusted PGN tags, so the reader classifies bytes as
// ASCII only, saturates its numbers instead of wrapping them, and keeps an
// en-passant square only when the board bears it out: a square that no double
// push can have produced would let a later en-passant capture remove a piece
// that unmaking cannot restore.

#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "chess/ascii.h"
#include "chess/attacks.h"
#include "chess/castling.h"
#include "chess/fen.h"
#include "chess/names.h"
#include "chess/position.h"
#include "chess/zobrist.h"

namespace orvanta {

namespace {

constexpr char StandardFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";


// value * 10 + digit, held at the maximum instead of wrapping.
template <typename T>
void appendDigit(T& value, char digit) {
    constexpr T max = std::numeric_limits<T>::max();
    const T d = static_cast<T>(digit - '0');
    value = value > (max - d) / 10 ? max : static_cast<T>(value * 10 + d);
}

class FenReader {
public:
    FenReader(Position& pos, const char* text, std::vector<FenError>* errors)
        : pos_(pos), text_(text), errors_(errors) {}

    bool read() {
        if (!readBoard() || !readSideToMove() || !readCastling() || !readEnPassant()) return false;
        if (pos_.checkCounting) readChecksRemaining();
        if (!readClocks()) return false;
        if (pos_.checkCounting) readChecksGiven();
        if (pos_.dropsAllowed && !pocketSeen_) readTrailingPocket();
        return ok_;
    }

private:
    char at(std::size_t i) const { return text_[i]; }
    char current() const { return text_[i_]; }
    bool atFieldEnd() const { return current() == '\0' || ascii::isSpace(current()); }
    void skipBlanks() {
        while (ascii::isSpace(current())) ++i_;
    }
    void skipField() {
        while (!atFieldEnd()) ++i_;
    }
    void fail(FenErrorCode code, std::size_t position) {
        ok_ = false;
        if (errors_) errors_->push_back({code, static_cast<std::uint32_t>(position)});
    }
    // Skips blanks before a field; false (after recording the fault) when
    // the text ends there.
    bool startField() {
        skipBlanks();
        if (current() != '\0') return true;
        fail(FenIncomplete, i_);
        return false;
    }

    bool readBoard();
    void readPieceLetter(PieceCode piece);
    bool readSideToMove();
    bool readCastling();
    void grantCastling(char letter);
    bool readEnPassant();
    void setEnPassant(Square s);
    void readChecksRemaining();
    bool readClocks();
    void readNumber(std::uint32_t& value, FenErrorCode fault);
    void readChecksGiven();
    void readTrailingPocket();

    Position& pos_;
    const char* text_;
    std::vector<FenError>* errors_;
    std::size_t i_ = 0;
    bool ok_ = true;
    bool pocketSeen_ = false;
    // Board field state: rank index (7 = rank 8), squares filled in it, and
    // whether the previous character was a digit 1-8.
    int rank_ = 7;
    int filled_ = 0;
    bool lastWasDigit_ = false;
};

bool FenReader::readBoard() {
    if (!startField()) return false;
    while (!atFieldEnd()) {
        const char c = current();
        if (c == '/') {
            if (rank_ > 0) {
                if (filled_ < 8) fail(FenTooFewSquares, i_);
                --rank_;
                filled_ = 0;
                lastWasDigit_ = false;
                ++i_;
            } else if (pos_.dropsAllowed && !pocketSeen_) {
                ++i_;
                i_ += pos_.parsePocket(text_ + i_);
                pocketSeen_ = true;
            } else {
                fail(FenTooManyRanks, i_);
                skipField();
            }
        } else if (c == '0' || c == '9') {
            fail(FenInvalidNumber, i_++);
        } else if (c >= '1' && c <= '8') {
            if (lastWasDigit_) fail(FenConsecutiveNumbers, i_);
            const int run = c - '0';
            if (run > 8 - filled_) {
                fail(FenTooManySquares, i_);
                filled_ = 8;
            } else {
                filled_ += run;
            }
            lastWasDigit_ = true;
            ++i_;
        } else if (const PieceCode piece = pieceFromLetter(c); piece != NoPiece) {
            readPieceLetter(piece);
        } else if (c == '[' && pos_.dropsAllowed && rank_ == 0 && filled_ == 8 && !pocketSeen_) {
            ++i_;
            i_ += pos_.parsePocket(text_ + i_);
            if (current() == ']') ++i_;
            pocketSeen_ = true;
        } else {
            fail(FenInvalidCharacter, i_++);
        }
    }
    // Faults of the field as a whole point at the blank that ended it, or at
    // its last character when the text ended there.
    const std::size_t end = current() == '\0' ? i_ - 1 : i_;
    if (rank_ != 0) fail(FenTooFewRanks, end);
    if (filled_ < 8) fail(FenTooFewSquares, end);
    return true;
}

void FenReader::readPieceLetter(PieceCode piece) {
    if (filled_ == 8) {
        fail(FenTooManySquares, i_++);
        return;
    }
    const Square s = makeSquare(filled_, rank_);
    pos_.putPiece(s, piece, pos_.nextPieceId++, false);
    ++i_;
    if (current() == '~') {
        ++i_;
        if (typeOf(piece) != Pawn) pos_.promoted |= squareBit(s);
    }
    ++filled_;
    lastWasDigit_ = false;
}

bool FenReader::readSideToMove() {
    if (!startField()) return false;
    if (current() == 'w' || current() == 'b') {
        pos_.setSideToMove(current() == 'w' ? White : Black);
        ++i_;
    } else {
        fail(FenInvalidSide, i_);
        skipField();
    }
    return true;
}

bool FenReader::readCastling() {
    if (!startField()) return false;
    const CastlingRights before = pos_.castlingRights;
    while (!atFieldEnd()) {
        const char c = current();
        if (c == '-') {
            ++i_;
            break;
        }
        const char lower = ascii::toLower(c);
        if (!ascii::isLetter(c) || (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h'))) {
            fail(FenInvalidCastling, i_);
            skipField();
            break;
        }
        grantCastling(c);
        ++i_;
    }
    const CastlingRights valid = pos_.validCastlingRights();
    pos_.castlingRights = valid;
    pos_.key ^= zobrist::castlingSet(before ^ valid);
    return true;
}

// Grants the right that one castling letter asks for, when the board allows
// it; never a fault. Rights go straight into castlingRights, whose key terms
// readCastling settles afterwards.
void FenReader::grantCastling(char letter) {
    const Color side = ascii::isUpper(letter) ? White : Black;
    const Bitboard backRankBits = rankBits(firstRank(side));
    const Square king = pos_.royalKing(side);
    if (king == NoSquare || rankOf(king) != firstRank(side)) return;
    const Bitboard rooks = pos_.pieces[side][Rook] & backRankBits;

    Square rook;
    const char lower = ascii::toLower(letter);
    if (lower == 'k' || lower == 'q') {
        // The outermost rook on that side of the king.
        if (!rooks) return;
        const bool kingSide = lower == 'k';
        rook = kingSide ? highestSquare(rooks) : lowestSquare(rooks);
        if (kingSide ? fileOf(rook) < fileOf(king) : fileOf(rook) > fileOf(king)) return;
    } else {
        rook = makeSquare(lower - 'a', firstRank(side));
    }
    if (pos_.promoted & squareBit(rook)) return;

    const unsigned bit = castlingBit(side, fileOf(rook) > fileOf(king));
    pos_.castlingRights |= static_cast<CastlingRights>(1u << bit);
    pos_.castlingRookSquare[bit] = rook;
    pos_.castlingKingSquare[side] = king;
}

bool FenReader::readEnPassant() {
    skipBlanks();
    if (current() == '-') {
        ++i_;
        return true;
    }
    if (!startField()) return false;
    const char file = current();
    const char rank = file ? at(i_ + 1) : '\0';
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8' ||
        !(at(i_ + 2) == '\0' || ascii::isSpace(at(i_ + 2)))) {
        fail(FenInvalidEnPassant, i_);
        skipField();
        return true;
    }
    i_ += 2;
    if (rank == '3' || rank == '6') setEnPassant(makeSquare(file - 'a', rank - '1'));
    return true;
}

// Keeps the square only when a double push of the side that just moved can
// have produced it: the square and the one behind it are empty and that
// side's pawn stands in front of it.
void FenReader::setEnPassant(Square s) {
    const Color mover = rankOf(s) == 2 ? White : Black;
    if (pos_.sideToMove == mover) return;
    const int forward = mover == White ? 8 : -8;
    const Square behind = static_cast<Square>(s - forward);
    const Square front = static_cast<Square>(s + forward);
    if (pos_.board[s] != NoPiece || pos_.board[behind] != NoPiece || pos_.board[front] != makePiece(mover, Pawn))
        return;
    pos_.setEnPassant(s, (pawnAttackTable[mover][s] & pos_.pieces[mover ^ 1][Pawn]) != 0);
}

void FenReader::readChecksRemaining() {
    skipBlanks();
    const char white = current();
    if (!ascii::isDigit(white) || at(i_ + 1) != '+' || !ascii::isDigit(at(i_ + 2))) return;
    pos_.checksRemaining[White] = static_cast<std::uint8_t>(white - '0');
    pos_.checksRemaining[Black] = static_cast<std::uint8_t>(at(i_ + 2) - '0');
    i_ += 3;
}

bool FenReader::readClocks() {
    if (!startField()) return false;
    pos_.halfmoveClock = 0;
    readNumber(pos_.halfmoveClock, FenInvalidHalfmoveClock);
    if (!startField()) return false;
    pos_.fullmoveNumber = 0;
    readNumber(pos_.fullmoveNumber, FenInvalidFullmoveCounter);
    if (pos_.fullmoveNumber == 0) pos_.fullmoveNumber = 1;
    return true;
}

void FenReader::readNumber(std::uint32_t& value, FenErrorCode fault) {
    for (; !atFieldEnd(); ++i_) {
        if (!ascii::isDigit(current())) {
            fail(fault, i_);
            skipField();
            return;
        }
        appendDigit(value, current());
    }
}

void FenReader::readChecksGiven() {
    skipBlanks();
    if (current() != '+' || !ascii::isDigit(at(i_ + 1)) || at(i_ + 2) != '+' || !ascii::isDigit(at(i_ + 3)))
        return;
    for (const Color side : {White, Black}) {
        const int given = at(i_ + 1 + 2 * side) - '0';
        std::uint8_t& remaining = pos_.checksRemaining[side];
        remaining = static_cast<std::uint8_t>(remaining > given ? remaining - given : 0);
    }
    i_ += 4;
}

// The pocket as a field of its own, then optionally the promoted squares as
// square names run together ("d1e8"). Pairs that name no square holding a
// piece other than a pawn are passed over.
void FenReader::readTrailingPocket() {
    skipBlanks();
    i_ += pos_.parsePocket(text_ + i_);
    skipBlanks();
    if (current() == '\0' || current() == '-') return;
    for (; current() != '\0' && at(i_ + 1) != '\0'; i_ += 2) {
        const char file = current(), rank = at(i_ + 1);
        if (file < 'a' || file > 'h' || rank < '1' || rank > '8') continue;
        const Square s = makeSquare(file - 'a', rank - '1');
        if (pos_.board[s] != NoPiece && typeOf(pos_.board[s]) != Pawn) pos_.promoted |= squareBit(s);
    }
}

}  // namespace

bool Position::setFromFen(const char* text, std::vector<FenError>* errors) {
    assert(text);
    reset();
    return FenReader(*this, text, errors).read();
}

bool Position::setStandard() {
    // Every game starts here, often twice (a fresh game, then the reader's
    // set-up): the board is read from the FEN once per variant and thread,
    // and copied after that.
    thread_local std::optional<PositionData> starts[UnknownVariant + 1];
    if (variant > UnknownVariant) return setFromFen(StandardFen, nullptr);
    std::optional<PositionData>& start = starts[variant];
    if (!start) {
        const bool read = setFromFen(StandardFen, nullptr);
        start = static_cast<const PositionData&>(*this);
        return read;
    }
    static_cast<PositionData&>(*this) = *start;
    undoStack.clear();
    explosionStack.clear();
    return true;
}

unsigned Position::parsePocket(const char* text) {
    if (*text == '-') return 1;
    unsigned consumed = 0;
    for (; text[consumed] != '\0'; ++consumed) {
        const PieceCode piece = pieceFromLetter(text[consumed]);
        if (piece == NoPiece) break;
        const std::uint8_t count = pockets[colorOf(piece)][typeOf(piece)];
        if (count == std::numeric_limits<std::uint8_t>::max()) continue;  // saturated
        setPocketCount(colorOf(piece), typeOf(piece), static_cast<std::uint8_t>(count + 1));
    }
    return consumed;
}

CastlingRights Position::validCastlingRights() const {
    if (noCastling) return 0;
    CastlingRights valid = 0;
    for (unsigned bit = 0; bit < 4; ++bit) {
        if (!(castlingRights & (1u << bit))) continue;
        const Color side = bit & 1;
        const Square rook = castlingRookSquare[bit], king = castlingKingSquare[side];
        const Bitboard usable = ~promoted & rankBits(firstRank(side));
        if (!(usable & squareBit(rook)) || board[rook] != makePiece(side, Rook)) continue;
        if (!(usable & squareBit(king)) || board[king] != makePiece(side, King)) continue;
        const bool kingSide = bit < 2;
        if (kingSide ? fileOf(king) < fileOf(rook) : fileOf(king) > fileOf(rook))
            valid |= static_cast<CastlingRights>(1u << bit);
    }
    return valid;
}

}  // namespace orvanta
