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

// The way around isLegalMove for forward moves, in the variants where a move
// is legal when it leaves its side's one royal king unattacked: the king's
// safety after the move read from the bitboards, without making it.
class KingSafety {
public:
    explicit KingSafety(Position& pos)
        : pos_(pos),
          king_(pos.royalKing(pos.sideToMove)),
          usable_(king_ != NoSquare && !pos.kingNotRoyal && !pos.explosions && !pos.checksForbidden) {}

    // Whether legal() judges every pseudo-legal forward move by the king's
    // safety alone.
    bool judges() const { return usable_; }

    // For m, a pseudo-legal forward move of the side to move other than
    // castling: the answer of isLegalMove. A dropped king (a second king, so
    // no royal one) is left to isLegalMove.
    bool legal(Move m) const {
        if (!usable_ || (isDrop(m) && typeOf(movePiece(m)) == King)) return pos_.isLegalMove(m);
        const Color them = pos_.sideToMove ^ 1;
        const Square from = moveFrom(m), to = moveTo(m);
        const Bitboard occupancy = pos_.occupied[2];
        if (from == king_ && !isDrop(m))
            return !(pos_.attackersOf(to, them, occupancy & ~squareBit(from)) & ~squareBit(to));
        // The mover leaves its square (a drop's from square is its target)
        // and the piece taken leaves the board.
        Bitboard after = (occupancy & ~squareBit(from)) | squareBit(to);
        Bitboard taken = squareBit(to);
        if (isEnPassant(m)) {
            taken = squareBit(makeSquare(fileOf(to), rankOf(from)));
            after &= ~taken;
        }
        return !(pos_.attackersOf(king_, them, after) & ~taken);
    }

private:
    Position& pos_;
    Square king_;
    bool usable_;
};

// Room for the moves listed straight from the board: at most one slider per
// direction, eight knights or kings around the target, or two pawns with
// five promotions each.
constexpr int MaxListed = 16;

// Writes the moves of the side to move's pieces of `type` (knight to king)
// on `from` to `target`, worded as the generator words them, without its
// king-safety filters and without castling: a superset of the legal ones,
// for a caller that judges each. Returns the end of what it wrote.
Move* writePieceMoves(Move* out, const Position& pos, PieceType type, Bitboard from, Square target) {
    const Color us = pos.sideToMove;
    if (pos.occupied[us] & squareBit(target)) return out;
    const Bitboard reach = pieceAttacks(type, target, pos.occupied[2]);
    for (Bitboard b = pos.pieces[us][type] & from & reach; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        *out++ = makeMoveWord(s, target, pos.board[s], pos.board[target]);
    }
    return out;
}

// The same for the pawns, as the pseudo-legal generator words and filters
// their moves (the variants with compulsory captures or explosions
// excepted): pushes, double pushes from the first two ranks, captures, en
// passant, and the four or five promotions of each move onto the last rank.
Move* writePawnMoves(Move* out, const Position& pos, Bitboard from, Square target) {
    const Color us = pos.sideToMove, them = us ^ 1;
    const PieceCode pawn = makePiece(us, Pawn);
    const int forward = us == White ? 8 : -8;
    const int lastRank = us == White ? 7 : 0;
    const Bitboard firstRanks = us == White ? rankBits(0) | rankBits(1) : rankBits(6) | rankBits(7);
    const Bitboard pawns = pos.pieces[us][Pawn] & from;
    const PieceCode captured = pos.board[target];
    auto write = [&](Square s) {
        if (rankOf(target) != lastRank) {
            *out++ = makeMoveWord(s, target, pawn, captured);
            return;
        }
        for (PieceType t : {Queen, Rook, Bishop, Knight})
            *out++ = makeMoveWord(s, target, pawn, captured, makePiece(us, t));
        if (pos.promoteToKing) *out++ = makeMoveWord(s, target, pawn, captured, makePiece(us, King));
    };
    if (captured != NoPiece) {
        if (colorOf(captured) == us) return out;
        for (Bitboard b = pawns & pawnAttackTable[them][target]; b; b &= b - 1) write(lowestSquare(b));
        return out;
    }
    // A push comes from the square behind the target, a double push from
    // two behind over an empty square; a pawn on its last rank never moves.
    const int behind = target - forward;
    if (behind >= 0 && behind < 64 && rankOf(static_cast<Square>(behind)) != lastRank) {
        const Square one = static_cast<Square>(behind);
        if (pawns & squareBit(one)) {
            write(one);
        } else if (pos.board[one] == NoPiece && behind - forward >= 0 && behind - forward < 64) {
            const Square two = static_cast<Square>(behind - forward);
            if (pawns & squareBit(two) & firstRanks)
                *out++ = makeMoveWord(two, target, pawn, NoPiece, NoPiece, DoublePushFlag);
        }
    }
    // En passant: the square passed over and the pawn that passed it.
    const Square ep = pos.epSquare;
    if (target == ep && rankOf(ep) == (us == White ? 5 : 2) &&
        pos.board[static_cast<Square>(ep - forward)] == makePiece(them, Pawn))
        for (Bitboard b = pawns & pawnAttackTable[them][ep]; b; b &= b - 1)
            *out++ = makeMoveWord(lowestSquare(b), ep, pawn, NoPiece, NoPiece, EnPassantFlag);
    return out;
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
    // generator applies, so those come already judged. Where the king's
    // safety judges every move, the candidates are listed straight from the
    // board, as the generator would list them: nothing once the game has
    // ended by a rule of its variant.
    const bool pseudoLegal = reverse || !pos.losingChess;
    const KingSafety safety(pos);
    Move listed[MaxListed];
    const Move* first = listed;
    const Move* last;
    if (!reverse && pseudoLegal && safety.judges() && !t.drop) {
        if (pos.isVariantEnd()) return MoveParseIllegalMove;
        last = t.piece == Pawn ? writePawnMoves(listed, pos, fromMask, target)
                               : writePieceMoves(listed, pos, t.piece, fromMask, target);
        assert(last - listed <= MaxListed);
    } else {
        std::vector<Move>& candidates = scratchList();
        if (reverse)
            pos.reverseMoves(candidates);
        else
            pos.legalMoves(candidates, pos.pieces[us][t.piece] & fromMask, squareBit(target), pseudoLegal);
        first = candidates.data();
        last = first + candidates.size();
    }

    bool found = false;
    Move fit = 0;
    for (const Move* candidate = first; candidate != last; ++candidate) {
        const Move m = *candidate;
        if (isCastling(m) || movePiece(m) != piece || movePromotion(m) != promotion) continue;
        if (reverse ? !reverseFits(pos, m, t, fromMask) : isDrop(m) != t.drop) continue;
        if (pseudoLegal && !(reverse ? pos.isLegalMove(m) : safety.legal(m))) continue;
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
