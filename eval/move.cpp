// The `move` filter, `currentmutation` and `imagine`: the cases that play
// moves and imagined changes on the board of the current position.
//
// Design notes. Filters never move the game's own board; these cases play on
// the snapshot of the current position and take everything back before they
// return, so the snapshot is exactly as found (next-piece identity included).
// Three rules keep that sound:
//   - The board is looked up by position id again after every call to
//     evaluate: an operand or a speculative filter may read many other
//     boards, which may make an unplayed board anew elsewhere, so a reference
//     held across the call could dangle.
//   - Candidate moves, their target ids and the moves taken back for
//     `previous` live on the context's scratch stacks, read by index: nested
//     cases append above them and cut back to where they began.
//   - Before a trial the board's next-piece identity is raised to the game's
//     largest, so pieces created by a trial get identities that no piece of
//     the game has; it is put back once the trial is taken back.
// Nothing here allocates per move once the context's stacks and the boards'
// undo stacks have grown; see readyToPlay.

#include "eval/move.h"

#include <algorithm>
#include <string>

#include "ast/ast.h"
#include "chess/names.h"
#include "chess/san.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "pgn/writer.h"

namespace orvanta::zol {

namespace {

constexpr std::size_t undoReserve = 16;
constexpr std::size_t explosionReserve = 64;

// The board of `id`, with room for the moves a case plays on it. The first
// time a board is played on, its stacks get a capacity that stays with it
// for the boards of later games (see BoardSnapshots).
Position& readyToPlay(EvalContext& context, std::uint32_t id) {
    Position& board = context.board(id);
    if (board.undoStack.capacity() == 0) board.undoStack.reserve(undoReserve);
    if (board.explosions && board.explosionStack.capacity() == 0) board.explosionStack.reserve(explosionReserve);
    return board;
}

// Plays `m` on the board of `id` with the next-piece identity raised to the
// game's largest; returns the identity to give back after the take-back.
std::uint16_t playTrial(EvalContext& context, std::uint32_t id, Move m) {
    Position& board = readyToPlay(context, id);
    const std::uint16_t saved = board.nextPieceId;
    board.nextPieceId = static_cast<std::uint16_t>(std::max<std::uint32_t>(saved, context.maxPieceId));
    board.makeMove(m);
    return saved;
}

void takeBackTrial(EvalContext& context, std::uint32_t id, std::uint16_t savedPieceId) {
    Position& board = context.board(id);
    board.unmakeMove();
    board.nextPieceId = savedPieceId;
}

// The operand's square set, or `fallback` when it is absent or yields no Set.
Bitboard operandSet(EvalContext& context, const ZOLNode* operand, Game& game, Bitboard fallback, bool& given) {
    if (operand == nullptr) return fallback;
    Value value;
    evaluate(value, context, *operand, game);
    if (value.type() != ValueType::Set) return fallback;
    given = true;
    return value.asSet();
}

struct MoveMasks {
    Bitboard from = AllSquares;
    Bitboard to = AllSquares;
    Bitboard capture = AllSquares;
    Bitboard enPassant = 0;
    bool hasFrom = false;
    bool hasCapture = false;
};

MoveMasks evaluateMasks(EvalContext& context, const MoveNode& node, Game& game) {
    MoveMasks masks;
    bool unused = false;
    masks.from = operandSet(context, node.fromExpr.get(), game, AllSquares, masks.hasFrom);
    masks.to = operandSet(context, node.toExpr.get(), game, AllSquares, unused);
    masks.capture = operandSet(context, node.captureExpr.get(), game, AllSquares, masks.hasCapture);
    masks.enPassant = operandSet(context, node.enpassantSquareExpr.get(), game, 0, unused);
    return masks;
}

// Takes moves back from a mutated board up to and including the last one
// that is not an imagined change, onto the scratch stack in playing order.
// True when such a move was found; it is then the first on the list.
bool takeBackToPreviousMove(EvalContext& context, std::uint32_t id) {
    std::vector<Move>& moves = context.scratchMoves;
    const std::size_t base = moves.size();
    Position& board = context.board(id);
    bool found = false;
    while (!found && !board.undoStack.empty()) {
        moves.push_back(board.unmakeMove());
        found = !isImagined(moves.back());
    }
    std::reverse(moves.begin() + static_cast<std::ptrdiff_t>(base), moves.end());
    return found;
}

// The top line record, when it names the current position.
const LinePositionRecord* applyingLineRecord(const EvalContext& context) {
    if (context.linePositionStack.empty()) return nullptr;
    const LinePositionRecord& top = context.linePositionStack.back();
    return top.positionId == context.currentPositionId ? &top : nullptr;
}

// The game's continuations from the current position, with the ids of the
// positions they lead to.
void appendGameMoves(EvalContext& context, const MoveNode& node) {
    const AnnotatedGameTreeNode& here = *context.currentEntry().node;
    const LinePositionRecord* record = applyingLineRecord(context);
    const std::int32_t only = record != nullptr && record->linearized ? record->childIndex : -1;
    const auto take = [&](std::uint32_t index) {
        const AnnotatedGameTreeNode* child = here.child(index);
        context.scratchMoves.push_back(child->move);
        context.scratchPositionIds.push_back(child->positionId);
    };
    const std::size_t children = here.children.size();
    if (children == 0) return;
    if (node.variation != MoveVariationKind::Secondary && (only == -1 || only == 0)) take(0);
    if (!context.hasVariations || children < 2 || node.variation == MoveVariationKind::Primary) return;
    for (std::uint32_t index = 1; index < children; ++index) {
        if (only == -1 || static_cast<std::uint32_t>(only) == index) take(index);
    }
}

// The move that led to the current (unmutated) position, unless the
// variation kind excludes it.
void appendLastGameMove(EvalContext& context, const MoveNode& node) {
    const AnnotatedGameTreeNode& here = *context.currentEntry().node;
    if (here.parent() == nullptr) return;
    const bool mainContinuation = here.childIndex == 0;
    if (mainContinuation && node.variation == MoveVariationKind::Secondary) return;
    if (!mainContinuation && node.variation == MoveVariationKind::Primary) return;
    context.scratchMoves.push_back(here.move);
}

// Room on the scratch stack for a whole generation above what it holds, and
// then some, so that the nested generations of later games fit too.
void reserveForGeneration(std::vector<Move>& moves) {
    const std::size_t needed = moves.size() + Position::MaxMoves;
    if (moves.capacity() < needed) moves.reserve(std::max(needed, 2 * moves.capacity()));
}

void appendGeneratedMoves(EvalContext& context, const MoveNode& node, const MoveMasks& masks) {
    reserveForGeneration(context.scratchMoves);
    Position& board = readyToPlay(context, context.currentPositionId);
    const bool pseudoLegal = node.legality == MoveLegality::Pseudolegal;
    if (node.reverse && pseudoLegal)
        board.reverseMoves(context.scratchMoves);
    else if (node.reverse)
        board.legalReverseMoves(context.scratchMoves);
    else
        board.legalMoves(context.scratchMoves, masks.from, masks.to, pseudoLegal);
    Move null = InitialMoveWord;
    if (node.imagineExpr && node.null && board.nullMoveWord(null)) context.scratchMoves.push_back(null);
}

// The square of the piece a capture takes: the target, or behind it for an
// en-passant capture.
Square captureSquare(Move m) {
    if (!isEnPassant(m)) return moveTo(m);
    return static_cast<Square>(colorOf(movePiece(m)) == White ? moveTo(m) - 8 : moveTo(m) + 8);
}

constexpr std::uint16_t anyPieceClasses = (1u << AnyWhitePieceClass) | (1u << AnyBlackPieceClass);

// The classes of a `promote` or `drop` designator (bit i for PieceClass i),
// with the white classes of `types` (bit i for PieceType i) added for A or a.
std::uint16_t classesOf(const PieceDesignatorNode& designator, unsigned types) {
    const std::uint16_t classes = designator.designator.pieces.value_or(AnyContentMask);
    return (classes & anyPieceClasses) ? static_cast<std::uint16_t>(classes | types) : classes;
}

// Whether `classes` name the type of `piece`, whatever its colour.
bool namesType(std::uint16_t classes, PieceCode piece) {
    const PieceType type = typeOf(piece);
    return (classes & ((1u << type) | (1u << (6 + type)))) != 0;
}

// A promotion to a knight, bishop, rook or queen matches by its type; one to
// any other piece (a king, in the losing variants) only through A or a.
bool promotionMatches(std::uint16_t classes, PieceCode piece) {
    const PieceType type = typeOf(piece);
    if (type >= Knight && type <= Queen) return namesType(classes, piece);
    return (classes & anyPieceClasses) != 0;
}

// Tests 1 to 8: everything but the speculative filter.
bool passesStaticTests(const MoveNode& node, const MoveMasks& masks, Move m) {
    if (node.null && !isNullMove(m)) return false;
    if (isDrop(m) && masks.hasFrom) return false;
    if (!(masks.from & squareBit(moveFrom(m))) || !(masks.to & squareBit(moveTo(m)))) return false;
    const bool captures = isCapture(m);
    if (masks.hasCapture && !captures) return false;
    if (!(masks.capture & squareBit(captureSquare(m)))) return false;
    if (masks.enPassant != 0 || node.enpassant) {
        if (!isEnPassant(m)) return false;
        if (masks.enPassant != 0 && !(masks.enPassant & squareBit(captureSquare(m)))) return false;
    }
    switch (node.castle) {
    case MoveCastleKind::None: break;
    case MoveCastleKind::Castle:
        if (!isCastling(m)) return false;
        break;
    case MoveCastleKind::Kingside:
        if (!isCastleKing(m)) return false;
        break;
    case MoveCastleKind::Queenside:
        if (!isCastleQueen(m)) return false;
        break;
    }
    if (node.promoteExpr) {
        // A and a stand for white knights, bishops, rooks and queens.
        if (!isPromotion(m) || !promotionMatches(classesOf(*node.promoteExpr, 0x1E), movePromotion(m)))
            return false;
    }
    if (node.dropExpr) {
        // A and a stand for every white piece type.
        if (!isDrop(m) || !namesType(classesOf(*node.dropExpr, 0x3F), movePiece(m))) return false;
    }
    return true;
}

struct MoveTally {
    std::int64_t count = 0;
    Bitboard from = 0;
    Bitboard to = 0;
    Bitboard capture = 0;
};

// Test 9: plays the candidate on the board, evaluates the speculative filter
// and takes the candidate back.
bool passesSpeculativeFilter(EvalContext& context, const MoveNode& node, Game& game, Move m) {
    const std::uint32_t id = context.currentPositionId;
    const std::uint16_t savedPieceId = playTrial(context, id, m);
    Value result;
    evaluate(result, context, *node.imagineExpr, game);
    takeBackTrial(context, id, savedPieceId);
    return result.isTruthy();
}

void tallyMatch(EvalContext& context, const MoveNode& node, Game& game, MoveTally& tally, Move m,
                std::size_t candidate) {
    ++tally.count;
    if (!isDrop(m)) tally.from |= squareBit(moveFrom(m));
    tally.to |= squareBit(moveTo(m));
    if (isCapture(m)) tally.capture |= squareBit(captureSquare(m));
    if (!node.commentExpr || node.legality != MoveLegality::Ordinary) return;
    const std::uint32_t id = context.currentPositionId;
    context.currentPositionId = context.scratchPositionIds[candidate];
    Value ignored;
    evaluate(ignored, context, *node.commentExpr, game);
    context.currentPositionId = id;
}

// The text of an imagined change, made before it is played on `board`.
void appendChangeText(std::string& text, const Position& board, Move m) {
    const auto pieceOn = [&](Square s) {
        if (board.board[s] != NoPiece) text += pieceLetters[board.board[s]];
    };
    text += '<';
    switch (imaginedKind(m)) {
    case ImagineAdd:
        text += movePiece(m) == NoPiece ? '_' : pieceLetters[movePiece(m)];
        text += '@';
        text += squareName(moveTo(m));
        if (moveCaptured(m) != NoPiece) {
            text += 'x';
            text += pieceLetters[moveCaptured(m)];
        }
        break;
    case ImagineRemove:
        text += 'x';
        pieceOn(moveTo(m));
        text += squareName(moveTo(m));
        break;
    case ImagineExchange:
        pieceOn(moveFrom(m));
        text += squareName(moveFrom(m));
        text += '^';
        pieceOn(moveTo(m));
        text += squareName(moveTo(m));
        break;
    case ImagineSideToMove: text += board.sideToMove == White ? "&btm" : "&wtm"; break;
    default: break;
    }
    text += '>';
}

// Plays the change of `change` on the board of `id`; the number of changes
// made.
unsigned playChange(EvalContext& context, const ZOLNode& change, Game& game) {
    const std::uint32_t id = context.currentPositionId;
    Value first;
    switch (change.kind) {
    case NodeKind::ImaginePiece: {
        const auto& piece = static_cast<const ImaginePieceNode&>(change);
        evaluate(first, context, *piece.squares, game);
        if (first.type() != ValueType::Set || first.asSet() == 0) return 0;
        Position& board = readyToPlay(context, id);
        board.nextPieceId = static_cast<std::uint16_t>(std::max<std::uint32_t>(board.nextPieceId, context.maxPieceId));
        unsigned made = 0;
        for (Bitboard squares = first.asSet(); squares != 0; squares &= squares - 1, ++made) {
            Move word = InitialMoveWord;
            board.imagineAddWord(word, lowestSquare(squares), piece.piece);
            board.makeMove(word);
        }
        return made;
    }
    case NodeKind::ImagineSwap: {
        const auto& swap = static_cast<const ImagineSwapNode&>(change);
        Value second;
        evaluate(first, context, *swap.first, game);
        evaluate(second, context, *swap.second, game);
        if (first.type() != ValueType::Set || second.type() != ValueType::Set) return 0;
        if (!isSingle(first.asSet()) || !isSingle(second.asSet())) return 0;
        Position& board = readyToPlay(context, id);
        if (((first.asSet() | second.asSet()) & board.occupied[2]) == 0) return 0;
        Move word = InitialMoveWord;
        Position::imagineMoveWord(word, lowestSquare(first.asSet()), lowestSquare(second.asSet()));
        board.makeMove(word);
        return 1;
    }
    case NodeKind::ImagineSidetomove: {
        const auto& side = static_cast<const ImagineSidetomoveNode&>(change);
        Position& board = readyToPlay(context, id);
        const Color target = side.side == 2 ? board.sideToMove ^ 1 : static_cast<Color>(side.side);
        if (board.sideToMove == target) return 0;
        Move word = InitialMoveWord;
        Position::imagineSideToMoveWord(word);
        board.makeMove(word);
        return 1;
    }
    default: return 0;
    }
}

// Whether the count of a filter on generated moves is the number of moves
// the generator gave: the generator applied the from and to masks already,
// and no other test or trial can reject a move. Drops ignore the from mask in
// the generator but not in the tests.
bool countsWhatWasGenerated(const EvalContext& context, const MoveNode& node, const MoveMasks& masks) {
    const bool generated = node.legality == MoveLegality::Legal || node.legality == MoveLegality::Pseudolegal;
    return generated && node.count && !node.reverse && !node.imagineExpr && !node.null && !node.enpassant &&
           node.castle == MoveCastleKind::None && !node.promoteExpr && !node.dropExpr && !masks.hasCapture &&
           masks.capture == AllSquares && masks.enPassant == 0 &&
           !(masks.hasFrom && context.boardSnapshots[context.currentPositionId].dropsAllowed);
}

}  // namespace

void evaluateMove(Value& out, EvalContext& context, const MoveNode& node, Game& game) {
    const std::uint32_t id = context.currentPositionId;
    std::vector<Move>& moves = context.scratchMoves;
    const std::size_t base = moves.size();
    const std::size_t idBase = context.scratchPositionIds.size();
    const bool mutated = !context.board(id).undoStack.empty();
    const bool previous = node.legality == MoveLegality::Previous;

    // The operands of `previous` are evaluated in the position before the
    // previous move: the board's own moves are taken back, or on a game
    // position the parent's position is used.
    bool previousFound = false;
    if (previous && mutated && node.variation != MoveVariationKind::Secondary) {
        previousFound = takeBackToPreviousMove(context, id);
    } else if (previous && !mutated) {
        if (const AnnotatedGameTreeNode* parent = context.currentEntry().node->parent())
            context.currentPositionId = parent->positionId;
    }
    const MoveMasks masks = evaluateMasks(context, node, game);
    context.currentPositionId = id;
    for (std::size_t i = base; i < moves.size(); ++i) readyToPlay(context, id).makeMove(moves[i]);
    const Move previousMove = previousFound ? moves[base] : InitialMoveWord;
    moves.resize(base);

    switch (node.legality) {
    case MoveLegality::Ordinary:
        if (!mutated) appendGameMoves(context, node);
        break;
    case MoveLegality::Previous:
        if (previousFound)
            moves.push_back(previousMove);
        else if (!mutated)
            appendLastGameMove(context, node);
        break;
    case MoveLegality::Legal:
    case MoveLegality::Pseudolegal: appendGeneratedMoves(context, node, masks); break;
    }

    // A speculative filter on the game's moves needs a game position.
    const bool speculative = node.imagineExpr != nullptr;
    const bool trialsAllowed = node.legality != MoveLegality::Ordinary || (!mutated && id <= context.lastPositionId);
    MoveTally tally;
    if (countsWhatWasGenerated(context, node, masks)) {
        tally.count = static_cast<std::int64_t>(moves.size() - base);
        moves.resize(base);
        out = Value::makeNumeric(tally.count);
        return;
    }
    for (std::size_t i = base; i < moves.size(); ++i) {
        const Move m = moves[i];
        if (!passesStaticTests(node, masks, m)) continue;
        if (speculative && (!trialsAllowed || !passesSpeculativeFilter(context, node, game, m))) continue;
        tallyMatch(context, node, game, tally, m, idBase + (i - base));
    }
    moves.resize(base);
    context.scratchPositionIds.resize(idBase);

    if (node.count) {
        out = Value::makeNumeric(tally.count);
        return;
    }
    switch (node.setKind) {
    case MoveSetKind::Capture: out = Value::makeSet(tally.capture); break;
    case MoveSetKind::To: out = Value::makeSet(tally.to); break;
    case MoveSetKind::From: out = Value::makeSet(tally.from); break;
    case MoveSetKind::None: out = Value::makeBoolean(tally.count != 0); break;
    }
}

std::string movePathText(EvalContext& context) {
    static const SanOptions sanOptions;
    const std::uint32_t id = context.currentPositionId;
    std::vector<Move>& moves = context.scratchMoves;
    const std::size_t base = moves.size();
    Position& board = context.board(id);
    while (!board.undoStack.empty()) moves.push_back(board.unmakeMove());
    std::reverse(moves.begin() + static_cast<std::ptrdiff_t>(base), moves.end());

    std::string text;
    std::string part;
    bool changeSeen = false;
    for (std::size_t i = base; i < moves.size(); ++i) {
        const Move m = moves[i];
        if (i != base) text += ' ';
        if (isImagined(m)) {
            appendChangeText(text, board, m);
            changeSeen = true;
        } else {
            // The number is forced for the first entry and after a change.
            text += PGN::moveNumberText(part, board, i == base || changeSeen, isReverse(m));
            text += formatSan(part, board, sanOptions, m);
        }
        board.makeMove(m);
    }
    moves.resize(base);
    return text;
}

void evaluateCurrentMutation(Value& out, EvalContext& context) {
    out = Value::makeString(ZolString::fromUtf8(movePathText(context)));
}

void evaluateImagine(Value& out, EvalContext& context, const ImagineNode& node, Game& game) {
    const std::uint32_t id = context.currentPositionId;
    const std::uint16_t savedPieceId = context.board(id).nextPieceId;
    unsigned made = 0;
    for (const auto& change : node.changes) made += playChange(context, *change, game);
    evaluate(out, context, *node.body, game);
    Position& board = context.board(id);
    for (; made != 0; --made) board.unmakeMove();
    board.nextPieceId = savedPieceId;
}

}  // namespace orvanta::zol
