// Position: one chess position of any supported variant, with everything the
// rules need to make, unmake and generate moves.
//
// The placement is kept in three redundant forms that always agree: bitboards
// by colour and piece type, occupancy sets, and the `board` mailbox. Every piece
// carries a 16-bit identity that follows it from square to square; `key` is the
// incremental position key (the Polyglot key for standard chess, extended by
// pocket terms for crazyhouse). The data members are public: the FEN reader,
// the move generators and the PGN reader work on them directly, and every
// change goes through putPiece/relocatePieces or makeMove/unmakeMove so that
// the forms and the key stay consistent.
//
// A Position is a plain copyable value; a copy carries its undo stacks with it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chess/move.h"
#include "chess/move_text.h"
#include "chess/types.h"
#include "chess/zobrist.h"

namespace orvanta {

struct FenError;

// One entry per move made and not yet unmade.
struct UndoRecord {
    Move move;
    Square epSquare;
    CastlingRights castlingRights;
    std::uint32_t halfmoveClock;
    std::uint64_t key;
    std::uint16_t capturedId;
    bool epCapturable;
    bool capturedPromoted;
    // The moving piece's promoted mark. A promotion cannot read it back from
    // the promoted piece: a pawn that a taken-back promotion made carries the
    // mark of the piece it came from.
    bool moverPromoted;
    std::uint32_t explosionCount;
    // The three-check counters before the move: rebuilding them from the check
    // test cannot tell whether a counter of 0 was 0 or 1 before.
    std::uint8_t checksRemaining[2];
};

// One entry per piece removed by an Atomic explosion, most recent last.
struct ExplosionRecord {
    Square square;
    std::uint16_t pieceId;
    PieceCode piece;
    bool promoted;
};

// The piece types a reverse move may restore on its target, in generation
// order; at most five.
struct UncaptureTypes {
    PieceType types[5];
    unsigned count = 0;

    void add(PieceType t) { types[count++] = t; }
    const PieceType* begin() const { return types; }
    const PieceType* end() const { return types + count; }
};

// Everything of a Position but its undo history: plain data, copied as one
// block where a board is saved or snapshotted without its stacks.
struct PositionData {
    std::uint8_t pockets[2][6];  // [colour][PieceType]
    Bitboard pieces[3][6];       // [White, Black, both][PieceType]
    Bitboard occupied[3];        // White, Black, all
    Bitboard promoted;
    Color sideToMove;
    Square epSquare;
    bool epCapturable;
    std::uint32_t plyCount;
    std::uint32_t fullmoveNumber;
    std::uint32_t halfmoveClock;
    CastlingRights castlingRights;
    PieceCode board[64];
    std::uint16_t pieceIds[64];
    std::uint64_t key;
    std::uint16_t nextPieceId;
    Variant variant = Standard;
    Square castlingRookSquare[4];  // by bit number of the right
    Square castlingKingSquare[2];  // White, Black
    std::uint8_t checksRemaining[2];
    Bitboard goalSquares = 0;

    bool dropsAllowed = false;
    bool checkCounting = false;
    bool losingChess = false;
    bool kingNotRoyal = false;
    bool promoteToKing = false;
    bool noCastling = false;
    bool stalemateWins = false;
    bool checkmateWins = false;
    bool stalemateByPieceCount = false;
    bool materialEnds = false;
    bool touchingKingsSafe = false;
    bool explosions = false;
    bool checksForbidden = false;
    bool blackGetsLastMove = false;
};

class Position : public PositionData {
public:
    Position() { reset(); }
    // A board holding `data`, with empty stacks.
    explicit Position(const PositionData& data) : PositionData(data) {}

    // --- Set-up and placement -------------------------------------------------

    // The empty board, White to move. Keeps the variant, its flags and goals.
    void reset();
    // Stores the variant and derives the goal squares and the rule flags.
    void setVariant(Variant v);
    // Empties the square, then places `piece` there unless it is NoPiece.
    void putPiece(Square s, PieceCode piece, std::uint16_t id, bool promotedMark);
    // Moves the piece on a to toA and the piece on b to toB at once (castling,
    // where the squares may overlap, and the imagined exchange).
    void relocatePieces(Square a, Square toA, Square b, Square toB);
    // side 0 White, 1 Black, 2 both; type 0-5, or 6 for that side's occupancy.
    Bitboard bitboard(unsigned side, unsigned type) const {
        return type == 6 ? occupied[side] : pieces[side][type];
    }
    std::uint64_t stateKey() const;
    std::uint64_t pieceSquareKey() const { return key ^ stateKey(); }
    // Each changes one part of the state together with its key terms.
    void setSideToMove(Color c);
    void setCastlingRights(CastlingRights rights);
    // `capturable`: a pawn of the side to move could take on `s`.
    void setEnPassant(Square s, bool capturable);

    // --- FEN set-up -----------------------------------------------------------

    // Resets the board, then reads FEN `text` leniently: every fault is
    // appended to `errors` (when not null) and reading goes on with the next
    // field; only a text that ends early stops it. The position keeps
    // whatever was read. True when no fault was found. The variant and its
    // flags are not touched.
    bool setFromFen(const char* text, std::vector<FenError>* errors);
    // The standard initial array, read as FEN, in whatever variant is set.
    bool setStandard();
    // Adds the pocket letters at the start of `text` to the pockets; returns
    // the number of characters consumed ("-" alone counts as a pocket).
    unsigned parsePocket(const char* text);
    // The held rights that the board supports: rook and king of the right
    // colour, unpromoted, on their stored back-rank squares in the right order.
    CastlingRights validCastlingRights() const;

    // --- Attacks --------------------------------------------------------------

    // Squares attacked by `side`, sliders seeing `occupancy` instead of the board.
    Bitboard attackMap(Color side, Bitboard occupancy) const;
    // Pieces of `side` attacking square s with the board's own occupancy, or
    // with sliders seeing `occupancy` instead.
    Bitboard attackersOf(Square s, Color side) const { return attackersOf(s, side, occupied[2]); }
    Bitboard attackersOf(Square s, Color side, Bitboard occupancy) const;
    // The square of `side`'s one king without the promoted mark; NoSquare
    // when it has none or several. Whether kings are royal at all in the
    // variant (kingNotRoyal) is left to the caller.
    Square royalKing(Color side) const {
        const Bitboard kings = pieces[side][King] & ~promoted;
        return isSingle(kings) ? lowestSquare(kings) : NoSquare;
    }

    // --- Check and variant end ------------------------------------------------

    // Whether `side`'s king is attacked. Only a side with exactly one king
    // without the promoted mark can be in check, never when kings are not
    // royal, and in Atomic never while the two kings touch.
    bool inCheck(Color side) const;
    // Whether the game has ended by a rule of the variant: a king on a goal
    // square, a third check, a side without pieces, an exploded king.
    bool isVariantEnd() const;

    // --- Making and unmaking moves --------------------------------------------

    // Plays a word produced for this very position (generators, move-text
    // reader or the word builders below); the word is not checked.
    void makeMove(Move m);
    // Takes back the most recent move and returns it. The undo stack must not
    // be empty.
    Move unmakeMove();
    // The board part of an imagined change (bit 27): add, remove, exchange,
    // switch the side to move.
    void applyImaginedChange(Move m);

    // Word builders: each overwrites some fields of `word` and keeps the rest;
    // callers start from InitialMoveWord. nullMoveWord fails (and leaves the
    // word alone) when the side to move has no king.
    bool nullMoveWord(Move& word) const;
    static bool imagineMoveWord(Move& word, Square from, Square to);
    bool imagineAddWord(Move& word, Square s, PieceCode piece) const;
    static bool imagineSideToMoveWord(Move& word);

    // --- Move generation ------------------------------------------------------

    // Appends the moves of the side to move whose from square is in `fromMask`
    // (drops ignore it) and whose target is in `targetMask`. Without
    // `pseudoLegal` the list holds exactly the legal moves; with it the
    // king-safety rules are left out. The order of the moves is fixed: kings,
    // castling, pinned sliders, pawn pushes, pawn captures, knights, bishops,
    // rooks, queens, drops.
    void legalMoves(std::vector<Move>& list, Bitboard fromMask = AllSquares,
                    Bitboard targetMask = AllSquares, bool pseudoLegal = false);
    // Appends the castling moves of the side to move whose king stands on
    // `king`, O-O before O-O-O.
    void generateCastling(std::vector<Move>& list, Square king, Bitboard targetMask) const;
    // Makes the move, judges the position it leads to and unmakes it.
    bool isLegalMove(Move m);
    // Whether legalMoves would list any move, found without listing them:
    // the king's steps first, then the other pieces, stopping at the first
    // legal move. Allocates nothing.
    bool hasLegalMove();
    // The moves of the slider on `s` to targets in `mask` (own pieces
    // excluded), lowest target first: along both diagonals, along rank and
    // file, or along one direction up to its first occupied square.
    void generateBishopMoves(std::vector<Move>& list, Square s, Bitboard mask) const;
    void generateRookMoves(std::vector<Move>& list, Square s, Bitboard mask) const;
    void generateRayMoves(std::vector<Move>& list, Square s, Direction d, Bitboard mask) const;

    // --- Game end and pins ----------------------------------------------------

    // From the point of view of the side to move. The tests that need the
    // legal moves ask hasLegalMove only when the cheaper rules have not
    // decided. At most one of isVariantWin, isVariantLoss and isVariantDraw
    // holds.
    bool isCheckmate();
    bool isStalemate();
    bool isVariantWin();
    bool isVariantLoss();
    bool isVariantDraw();
    // On entry: the squares allowed for pinning sliders, pinned pieces and the
    // squares behind them; on return: the pinning sliders found, the pieces
    // they pin and the squares behind those pieces.
    void findPins(Bitboard& from, Bitboard& through, Bitboard& to) const;

    // No position has more moves than this: at most 27 per piece on the board.
    static constexpr int MaxMoves = 27 * 64 + 2;

    // --- Reverse moves --------------------------------------------------------
    //
    // A reverse move takes back the last move: it names a piece of the side
    // that is not to move, its from square is where that piece goes back to
    // and its target where it stands now; the captured field is the piece
    // restored on the target, the promotion field the piece that turns back
    // into a pawn. makeMove plays such a word by taking the move back and
    // unmakeMove restores the position.

    // Appends the pseudo-legal reverse moves of the side not to move.
    void reverseMoves(std::vector<Move>& list) const;
    // Appends, in the same order, the reverse moves after which the earlier
    // position is legal (isLegalMove).
    void legalReverseMoves(std::vector<Move>& list);
    // The types of `side`'s pieces the last move may have captured.
    void uncaptureTypes(Color side, UncaptureTypes& types) const;
    // The reverse moves of the slider on s along direction d.
    void generateReverseSliderMoves(std::vector<Move>& list, Square s, Direction d,
                                    const UncaptureTypes& types) const;
    // The castlings the side not to move may take back, for its king on kingSquare.
    void generateReverseCastling(std::vector<Move>& list, Square kingSquare) const;

    // --- Move text ------------------------------------------------------------

    // Reads one move written in SAN from text + consumed (text is
    // NUL-terminated) and picks the one generated move that fits it. On
    // success `move` is set and `consumed` indexes the first character after
    // the move; on failure both are left alone. The position is left as it
    // was.
    MoveParseResult parseMove(Notation notation, const char* text, Move& move,
                              unsigned& consumed);
    // Which qualifiers the SAN of m needs so that no other piece of its kind
    // that could reach its target is meant. Sets `file` and/or `rank`; leaves
    // both untouched when no qualifier is needed.
    void disambiguationNeeded(Move m, bool& file, bool& rank, bool pseudoLegal);

    // --- Data -----------------------------------------------------------------

    std::vector<UndoRecord> undoStack;
    std::vector<ExplosionRecord> explosionStack;

private:
    void removePieceAt(Square s);
    // The side has nothing left or, where kings are royal (Losers), nothing
    // but its kings: the end of the variants with materialEnds.
    bool hasShedMaterial(Color c) const;
    // Racing Kings, Black to move and not on the goal: whether Black's king
    // can still step onto the goal, so the game goes on after White arrived.
    bool blackReplyPending() const;
    // How the game has ended for the side to move, if it has: the one answer
    // behind isVariantWin, isVariantLoss and isVariantDraw.
    enum class Outcome : std::uint8_t { Undecided, Win, Loss, Draw };
    Outcome variantOutcome();

    // The generator proper: writes the moves to `out` (room for MaxMoves) and
    // returns the end of what it wrote.
    Move* generateMoves(Move* out, Bitboard fromMask, Bitboard targetMask, bool pseudoLegal) const;
    template <Color Us>
    Move* generateFor(Move* out, Bitboard fromMask, Bitboard targetMask, bool pseudoLegal) const;
    // The generator's stages in their order, each writing at `out`; after
    // each, `next(end)` says where the next stage writes, or null to stop.
    template <Color Us, class Frame, class Next>
    void runStages(Frame& f, Bitboard fromMask, Move* out, Next next) const;
    Move* writeCastling(Move* out, Square king, Bitboard targetMask) const;
    // hasLegalMove once the game is known not to have ended, with `checked`
    // the answer of inCheck for the side to move.
    bool hasLegalMoveInPlay(bool checked);
    // hasLegalMove by the generator's stages, each judged before the next
    // runs: right for every position and variant.
    bool generatesLegalMove();
    template <Color Us>
    bool generatesLegalMoveFor();
    // hasLegalMove for a royal king that is not in check, where only the
    // king's steps and the pinned pieces need a second look.
    template <Color Us>
    bool hasMoveNotInCheck(Square king);
    // Pushes the undo record of `m`, noting the piece it captures.
    void pushUndoRecord(Move m);
    // Moves the piece on `from`, with its identity and mark, to the empty
    // square `to`: the common step of a move, done in one pass.
    void shiftPiece(Square from, Square to);
    // The king and rook squares that castling rights refer to: a move that
    // touches none of them keeps every right.
    Bitboard castlingAnchors() const;
    // Sets a pocket count together with its key term (pockets count in the
    // key only where pieces may be dropped).
    void setPocketCount(Color c, PieceType t, std::uint8_t count);

    // The reverse branches of makeMove and unmakeMove.
    void makeReverseMove(Move m);
    Move unmakeReverseMove();
};

// Makes `to` a copy of `from` except for the undo and explosion stacks, which
// both keep as they are.
inline void copyWithoutStacks(Position& to, const Position& from) { static_cast<PositionData&>(to) = from; }
// Takes `board` back to `saved`, a copy of it made by copyWithoutStacks when
// its stacks held `undoDepth` and `explosionDepth` records: the same as
// taking back every move made since, at the cost of one copy.
void rewindToCopy(Position& board, const Position& saved, std::size_t undoDepth, std::size_t explosionDepth);

// Inline: makeMove and unmakeMove call these on every move.
inline void Position::pushUndoRecord(Move m) {
    const bool captures = isCapture(m);
    // An en-passant capture takes the pawn behind its target.
    const Square victim = isEnPassant(m) ? static_cast<Square>(sideToMove == White ? moveTo(m) - 8 : moveTo(m) + 8)
                                         : moveTo(m);
    UndoRecord& record = undoStack.emplace_back();
    record.move = m;
    record.epSquare = epSquare;
    record.castlingRights = castlingRights;
    record.halfmoveClock = halfmoveClock;
    record.key = key;
    record.capturedId = captures ? pieceIds[victim] : 0;
    record.epCapturable = epCapturable;
    record.capturedPromoted = captures && (promoted & squareBit(victim));
    record.moverPromoted = (promoted & squareBit(moveFrom(m))) != 0;
    record.explosionCount = static_cast<std::uint32_t>(explosionStack.size());
    record.checksRemaining[White] = checksRemaining[White];
    record.checksRemaining[Black] = checksRemaining[Black];
}

inline void Position::removePieceAt(Square s) {
    const PieceCode old = board[s];
    if (old == NoPiece) return;
    const Bitboard bit = squareBit(s);
    const Color c = colorOf(old);
    const PieceType t = typeOf(old);
    pieces[c][t] &= ~bit;
    pieces[2][t] &= ~bit;
    occupied[c] &= ~bit;
    occupied[2] &= ~bit;
    promoted &= ~bit;
    pieceIds[s] = 0;
    key ^= zobrist::piece(old, s);
    board[s] = NoPiece;
}

inline void Position::putPiece(Square s, PieceCode piece, std::uint16_t id, bool promotedMark) {
    removePieceAt(s);
    if (piece != NoPiece) {
        const Bitboard bit = squareBit(s);
        const Color c = colorOf(piece);
        const PieceType t = typeOf(piece);
        pieces[c][t] |= bit;
        pieces[2][t] |= bit;
        occupied[c] |= bit;
        occupied[2] |= bit;
        if (promotedMark) promoted |= bit;
        pieceIds[s] = id;
        key ^= zobrist::piece(piece, s);
    }
    board[s] = piece;
}

inline void Position::shiftPiece(Square from, Square to) {
    const PieceCode piece = board[from];
    assert(piece != NoPiece && board[to] == NoPiece && from != to);
    const Bitboard both = squareBit(from) | squareBit(to);
    const Color c = colorOf(piece);
    const PieceType t = typeOf(piece);
    pieces[c][t] ^= both;
    pieces[2][t] ^= both;
    occupied[c] ^= both;
    occupied[2] ^= both;
    if (promoted & squareBit(from)) promoted ^= both;
    pieceIds[to] = pieceIds[from];
    pieceIds[from] = 0;
    key ^= zobrist::piece(piece, from) ^ zobrist::piece(piece, to);
    board[to] = piece;
    board[from] = NoPiece;
}

inline Bitboard Position::castlingAnchors() const {
    Bitboard anchors = squareBit(castlingKingSquare[White]) | squareBit(castlingKingSquare[Black]);
    for (const Square rook : castlingRookSquare) anchors |= squareBit(rook);
    return anchors;
}

inline void Position::setCastlingRights(CastlingRights rights) {
    if (const CastlingRights changed = castlingRights ^ rights) {
        key ^= zobrist::castlingSet(changed);
        castlingRights = rights;
    }
}

inline void Position::setEnPassant(Square s, bool capturable) {
    if (epCapturable) key ^= zobrist::enPassantFile(fileOf(epSquare));
    epSquare = s;
    epCapturable = capturable;
    if (capturable) key ^= zobrist::enPassantFile(fileOf(s));
}

}  // namespace orvanta
