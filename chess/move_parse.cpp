// The move-text reader. It reads SAN leniently and never builds a move from
// the text: it generates the candidate moves of the position and picks the
// one candidate that fits everything the text says, so every move it returns
// is a word the generators produce.

#include <cassert>
#include <cstring>
#include <vector>

#include "chess/ascii.h"
#include "chess/attacks.h"
#include "chess/castling.h"
#include "chess/position.h"

namespace orvanta {

namespace {

// Keep in sync with the MoveParseResult codes.
constexpr const char* parseMessages[9] = {
    "success",
    "invalid character",
    "invalid castling move",
    "extraneous character",
    "bad castling permission",
    "illegal move",
    "illegal promotion piece",
    "malformed move",
    "ambiguous move",
};

bool isAlphanumeric(char c) { return ascii::isLetter(c) || ascii::isDigit(c); }
bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }
bool isCastlingLetter(char c) { return c == 'O' || c == '0' || c == 'o'; }

constexpr int NoType = -1;

// The type of an upper-case piece letter; lower-case letters are files.
int letterType(char c) {
    switch (c) {
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    case 'K': return King;
    default: return NoType;
    }
}

// The candidate list of the calling thread.
std::vector<Move>& scratchList() {
    thread_local std::vector<Move> list;
    list.clear();
    return list;
}

// What the text of an ordinary move says. Files and ranks are -1 when absent.
struct MoveText {
    PieceType piece = Pawn;
    bool drop = false;
    int fromFile = -1, fromRank = -1, toFile = -1, toRank = -1;
    int files = 0, ranks = 0;
    bool capture = false;
    bool enPassant = false;   // the "ep" suffix
    int restored = NoType;    // reverse capture: the piece named after the sign
    int promotion = NoType;
};

// Reads a null move spelt "--", "Z0", "null" or "pass" at text + i.
bool readNullMove(const char* text, unsigned& i) {
    const char* p = text + i;
    unsigned length = 0;
    if (p[0] == '-')
        return p[1] == '-' ? (i += 2, true) : false;
    if (p[0] == 'Z' && p[1] == '0')
        length = 2;
    else if ((p[0] == 'n' && std::strncmp(p + 1, "ull", 3) == 0) ||
             (p[0] == 'p' && std::strncmp(p + 1, "ass", 3) == 0))
        length = 4;
    if (length == 0 || isAlphanumeric(p[length])) return false;
    i += length;
    return true;
}

// Reads the reverse capture's restored piece: a letter, optionally in
// parentheses.
bool readRestoredPiece(const char* text, unsigned& i, MoveText& t) {
    const bool parenthesised = text[i] == '(';
    if (parenthesised) ++i;
    const int type = text[i] == 'P' ? Pawn : letterType(text[i]);
    if (type == NoType) return false;
    t.restored = type;
    ++i;
    if (parenthesised) {
        if (text[i] != ')') return false;
        ++i;
    }
    return true;
}

// Reads the body of an ordinary move from text + i; `lastRank` is the
// mover's promotion rank. Returns false for malformed text.
bool readMoveText(const char* text, unsigned& i, bool reverse, bool dropsAllowed, int lastRank,
                  MoveText& t) {
    const int type = letterType(text[i]);
    if (type != NoType) {
        t.piece = static_cast<PieceType>(type);
        ++i;
    } else if (text[i] == 'P') {
        ++i;
    }
    if (dropsAllowed && text[i] == '@') {
        t.drop = true;
        ++i;
    }
    bool promotionSign = false;
    for (;;) {
        const char c = text[i];
        const bool mayPromote = t.piece == Pawn && t.ranks > 0 && t.toRank == lastRank;
        if (isFile(c)) {
            if (t.files == 2) {
                if (c != 'e' || text[i + 1] != 'p' || t.piece != Pawn || !t.capture || t.enPassant)
                    return false;
                t.enPassant = true;
                i += 2;
                continue;
            }
            t.fromFile = t.toFile;
            t.toFile = c - 'a';
            ++t.files;
        } else if (isRank(c)) {
            if (t.ranks == 2) return false;
            t.fromRank = t.toRank;
            t.toRank = c - '1';
            ++t.ranks;
        } else if (c == 'x' || c == ':' || c == 'X') {
            if (t.capture) return true;
            t.capture = true;
            ++i;
            if (reverse && !readRestoredPiece(text, i, t)) return false;
            continue;
        } else if (c == '=' || c == '/') {
            if (!mayPromote || letterType(text[i + 1]) == NoType) return true;
            promotionSign = true;
        } else if (letterType(c) != NoType) {
            if (!promotionSign && !mayPromote) return false;
            t.promotion = letterType(c);
            ++i;
            if (text[i] == '+' || text[i] == '#') ++i;
            return true;
        } else if (c == '+' || c == '#') {
            ++i;
            return true;
        } else {
            return true;
        }
        ++i;
    }
}

// A null move of the side to move, taken back when `reverse`.
MoveParseResult nullMove(const Position& pos, bool reverse, Move& move) {
    Move word = InitialMoveWord;
    if (!pos.nullMoveWord(word)) return MoveParseIllegalMove;
    move = reverse ? word | ReverseFlag : word;
    return MoveParseSuccess;
}

// Castling spelt with "O", "0" or "o" at text + i, taken back when `reverse`.
MoveParseResult castling(Position& pos, const char* text, unsigned& i, bool reverse, Move& move) {
    unsigned letters = 0;
    for (; isCastlingLetter(text[i]) || text[i] == '-'; ++i) letters += text[i] != '-';
    if (text[i] == '+' || text[i] == '#') ++i;
    if (letters != 2 && letters != 3) return MoveParseMalformed;
    const bool kingSide = letters == 2;
    const Color us = pos.sideToMove;
    // Taking a castling back does not depend on rights the position holds.
    if (!reverse && !(pos.castlingRights & castlingRight(us, kingSide)))
        return MoveParseBadCastlingPermission;
    std::vector<Move>& candidates = scratchList();
    if (reverse) {
        pos.legalReverseMoves(candidates);
    } else {
        if (const Square king = pos.royalKing(us); king != NoSquare)
            pos.generateCastling(candidates, king, AllSquares);
    }
    for (Move m : candidates) {
        if (kingSide ? isCastleKing(m) : isCastleQueen(m)) {
            move = m;
            return MoveParseSuccess;
        }
    }
    return MoveParseIllegalMove;
}

// Whether reverse candidate m fits what the text says beyond piece,
// promotion and target.
bool reverseFits(const Position& pos, Move m, const MoveText& t, Bitboard fromMask) {
    if (moveTo(m) != makeSquare(t.toFile, t.toRank) || !(squareBit(moveFrom(m)) & fromMask))
        return false;
    if (isCapture(m) != t.capture || isEnPassant(m) != t.enPassant) return false;
    if (!t.capture) return true;
    const Color us = pos.sideToMove;
    const PieceCode restores = isEnPassant(m) ? makePiece(us, Pawn) : moveCaptured(m);
    return restores == makePiece(us, static_cast<PieceType>(t.restored));
}

// The way around isLegalMove for most forward moves, in the variants where a
// move is legal when it leaves its side's one royal king unattacked: with
// the king not in check, a move by another piece that starts off every line
// through the king (or a drop) opens no line to it, so it is legal.
class LegalityShortCut {
public:
    explicit LegalityShortCut(const Position& pos)
        : pos_(pos),
          king_(pos.royalKing(pos.sideToMove)),
          usable_(king_ != NoSquare && !pos.kingNotRoyal && !pos.explosions && !pos.checksForbidden) {}

    // Whether plainlyLegal and the isLegalMove test after it judge every
    // pseudo-legal forward move by the king's safety alone.
    bool judges() const { return usable_; }

    // For m, a pseudo-legal forward move of the side to move other than castling.
    bool plainlyLegal(Move m) {
        if (!usable_ || isEnPassant(m) || typeOf(movePiece(m)) == King) return false;
        if (!isDrop(m) && (queenAttacks(king_, 0) & squareBit(moveFrom(m)))) return false;
        if (kingAttacked_ < 0) kingAttacked_ = pos_.attackersOf(king_, pos_.sideToMove ^ 1) != 0 ? 1 : 0;
        return kingAttacked_ == 0;
    }

private:
    const Position& pos_;
    Square king_;
    bool usable_;
    int kingAttacked_ = -1;  // found when first needed
};

// Appends the moves of the side to move's pieces of `type` (knight to queen)
// on `from` to `target`, worded as the generator words them, without its
// check evasion and pin filters: a superset of the legal ones, for a caller
// that judges each.
void appendPieceMoves(std::vector<Move>& list, const Position& pos, PieceType type, Bitboard from, Square target) {
    const Color us = pos.sideToMove;
    if (pos.occupied[us] & squareBit(target)) return;
    const Bitboard reach = pieceAttacks(type, target, pos.occupied[2]);
    for (Bitboard b = pos.pieces[us][type] & from & reach; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        list.push_back(makeMoveWord(s, target, pos.board[s], pos.board[target]));
    }
}

// The one generated move that fits an ordinary move's text.
MoveParseResult findMove(Position& pos, const MoveText& t, bool reverse, Move& move) {
    const Color us = pos.sideToMove, mover = reverse ? us ^ 1 : us;
    const Square target = makeSquare(t.toFile, t.toRank);
    const PieceCode piece = makePiece(mover, t.piece);
    const PieceCode promotion =
        t.promotion == NoType ? NoPiece : makePiece(mover, static_cast<PieceType>(t.promotion));
    Bitboard fromMask = AllSquares;
    if (t.fromFile >= 0) fromMask &= fileBits(t.fromFile);
    if (t.fromRank >= 0) fromMask &= rankBits(t.fromRank);

    // Pseudo-legal candidates, judged one by one below; in the losing
    // variants they must obey the capture rule, which only the legal
    // generator applies, so those come already judged.
    const bool pseudoLegal = reverse || !pos.losingChess;
    LegalityShortCut shortCut(pos);
    std::vector<Move>& candidates = scratchList();
    if (reverse)
        pos.reverseMoves(candidates);
    else if (pseudoLegal && shortCut.judges() && !t.drop && movesAsItAttacks(t.piece))
        appendPieceMoves(candidates, pos, t.piece, fromMask, target);
    else
        pos.legalMoves(candidates, pos.pieces[us][t.piece] & fromMask, squareBit(target), pseudoLegal);

    bool found = false;
    Move fit = 0;
    for (Move m : candidates) {
        if (isCastling(m) || movePiece(m) != piece || movePromotion(m) != promotion) continue;
        if (reverse ? !reverseFits(pos, m, t, fromMask) : isDrop(m) != t.drop) continue;
        // The costly test last: it makes and unmakes the move.
        if (pseudoLegal && (reverse || !shortCut.plainlyLegal(m)) && !pos.isLegalMove(m)) continue;
        if (found) return MoveParseAmbiguous;
        found = true;
        fit = m;
    }
    if (!found) return MoveParseIllegalMove;
    move = fit;
    return MoveParseSuccess;
}

}  // namespace

const char* moveParseMessage(MoveParseResult result) {
    assert(result < 9);
    return parseMessages[result];
}

MoveParseResult Position::parseMove(Notation notation, const char* text, Move& move,
                                    unsigned& consumed) {
    assert(notation == SanNotation);
    (void)notation;
    unsigned i = consumed;
    while (ascii::isSpace(text[i])) ++i;
    const bool reverse = text[i] == '~';
    if (reverse) ++i;

    MoveParseResult result;
    const char first = text[i];
    if (first == '-' || first == 'Z' || first == 'n' || first == 'p') {
        result = readNullMove(text, i) ? nullMove(*this, reverse, move) : MoveParseMalformed;
    } else if (isCastlingLetter(first)) {
        result = castling(*this, text, i, reverse, move);
    } else {
        const Color mover = reverse ? sideToMove ^ 1 : sideToMove;
        MoveText t;
        if (!readMoveText(text, i, reverse, dropsAllowed, mover == White ? 7 : 0, t) || t.files == 0 ||
            t.ranks == 0)
            return MoveParseMalformed;
        result = findMove(*this, t, reverse, move);
    }
    if (result == MoveParseSuccess) consumed = i;
    return result;
}

}  // namespace orvanta
