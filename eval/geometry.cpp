// The geometric filters over the current board: `attacks` and `attackedby`,
// `between`, the direction filters, `ray`, `xray`, `pin`, `makesquare`, the
// pawn-structure queries, and `distance` between two positions. The set
// arithmetic itself lives in lines.cpp.

#include <algorithm>
#include <array>

#include "ast/ast.h"
#include "chess/attacks.h"
#include "eval/cases.h"
#include "eval/lines.h"
#include "eval/positions.h"
#include "eval/set_operands.h"
#include "eval/sort.h"

namespace orvanta::zol {

namespace {

// The squares the piece on `square` attacks, whatever its colour; empty for
// an empty square. The mirror of Position::attackersOf.
Bitboard attacksFrom(const Position& board, Square square) {
    const PieceCode piece = board.board[square];
    if (piece == NoPiece) return 0;
    if (typeOf(piece) == Pawn) return pawnAttackTable[colorOf(piece)][square];
    return pieceAttacks(typeOf(piece), square, board.occupied[2]);
}

Bitboard attackersOf(const Position& board, Square square) {
    return board.attackersOf(square, White) | board.attackersOf(square, Black);
}

// The squares of `targets` attacked by a piece of `attackers`: walks the
// smaller of the two sets.
Bitboard attackedSquares(const Position& board, Bitboard attackers, Bitboard targets) {
    Bitboard result = 0;
    attackers &= board.occupied[2];
    if (__builtin_popcountll(attackers) < __builtin_popcountll(targets)) {
        for (Bitboard a = attackers; a; a &= a - 1) result |= attacksFrom(board, lowestSquare(a));
        return result & targets;
    }
    for (Bitboard t = targets; t; t &= t - 1)
        if (attackersOf(board, lowestSquare(t)) & attackers) result |= squareBit(lowestSquare(t));
    return result;
}

// The pieces of `attackers` that attack a square of `targets`.
Bitboard attackingPieces(const Position& board, Bitboard attackers, Bitboard targets) {
    Bitboard result = 0;
    attackers &= board.occupied[2];
    if (__builtin_popcountll(attackers) < __builtin_popcountll(targets)) {
        for (Bitboard a = attackers; a; a &= a - 1)
            if (attacksFrom(board, lowestSquare(a)) & targets) result |= squareBit(lowestSquare(a));
        return result;
    }
    for (Bitboard t = targets; t; t &= t - 1) result |= attackersOf(board, lowestSquare(t));
    return result & attackers;
}

// Direction bounds are clamped in 64 bits before they narrow to the shift's
// 32-bit parameters, so that a huge bound acts as 7.
constexpr std::int64_t MaxSteps = 7;

// The operand sets of a ray or x-ray, last operand first. No line holds
// more squares than the board is wide, so at most eight sets can ever be met
// along one; with more operands every one is still evaluated, but none can
// match.
struct RaySets {
    std::array<Bitboard, 8> sets{};
    std::size_t count = 0;
    bool tooMany = false;

    std::span<const Bitboard> view() const { return {sets.data(), count}; }
};

// Evaluates the operands in order into `sets`; false at the first operand
// that is not a non-empty set (the later ones are not evaluated).
bool evaluateRaySets(EvalContext& context, const NodeList& operands, Game& game, RaySets& sets) {
    const std::size_t n = operands.size();
    sets.tooMany = n > sets.sets.size();
    sets.count = sets.tooMany ? 0 : n;
    for (std::size_t i = 0; i < n; ++i) {
        Bitboard set = 0;
        if (!evaluateSet(context, *operands[i], game, set) || set == 0) return false;
        if (!sets.tooMany) sets.sets[n - 1 - i] = set;
    }
    return !sets.tooMany && n >= 2;
}

// The squares of the last set that end a match of all the sets along one of
// `directions` (walked from the first set towards the last). A walk back
// from the end whose ray holds no square of the first set cannot match.
Bitboard matchEnds(const RaySets& sets, std::span<const Direction> directions, Bitboard candidates, Bitboard empty) {
    const Bitboard first = sets.sets[sets.count - 1];
    Bitboard result = 0;
    for (Bitboard c = candidates; c; c &= c - 1) {
        const Square s = lowestSquare(c);
        for (const Direction d : directions) {
            if ((rayTable[d ^ 4][s] & first) && matchRay(d ^ 4, s, sets.view(), 1, empty)) {
                result |= squareBit(s);
                break;
            }
        }
    }
    return result;
}

// The squares of `set` that share a line with a square of `lines` on the
// empty board, lines drawn by `attacks`; the smaller set is walked (lines on
// the empty board run both ways).
template <class Attacks>
Bitboard onLinesOf(Bitboard set, Bitboard lines, Attacks attacks) {
    Bitboard result = 0;
    if (__builtin_popcountll(lines) < __builtin_popcountll(set)) {
        for (Bitboard s = lines; s; s &= s - 1) result |= attacks(lowestSquare(s), Bitboard{0});
        return result & set;
    }
    for (Bitboard s = set; s; s &= s - 1)
        if (attacks(lowestSquare(s), Bitboard{0}) & lines) result |= squareBit(lowestSquare(s));
    return result;
}

}  // namespace

void evaluateAttacks(Value& out, EvalContext& context, const InfixNode& node, Game& game) {
    Bitboard left = 0;
    Bitboard right = 0;
    const bool leftIsSet = evaluateSet(context, *node.left, game, left);
    if (!evaluateSet(context, *node.right, game, right) || !leftIsSet) return;
    const Position& board = context.currentBoard();
    out = Value::makeSet(node.kind == NodeKind::Attacks ? attackingPieces(board, left, right)
                                                        : attackedSquares(board, right, left));
}

void evaluateBetween(Value& out, EvalContext& context, const BetweenNode& node, Game& game) {
    Bitboard first = 0;
    Bitboard second = 0;
    const bool firstIsSet = evaluateSet(context, *node.first, game, first);
    if (evaluateSet(context, *node.second, game, second) && firstIsSet) out = Value::makeSet(betweenSquares(first, second));
}

void evaluateDirection(Value& out, EvalContext& context, const DirectionNode& node, Game& game) {
    Bitboard set = 0;
    if (!evaluateSet(context, *node.operand, game, set)) return;
    std::int64_t low = 0;
    std::int64_t high = 0;
    if (!node.range || !evaluateRangeOperands(context, *node.range, game, low, high)) return;
    if (low > MaxSteps || high < -MaxSteps) {
        out = Value::makeSet(0);
        return;
    }
    low = std::max(low, -MaxSteps);
    high = std::min(high, MaxSteps);
    out = Value::makeSet(
        shiftSquareSet(set, node.direction, static_cast<std::int32_t>(low), static_cast<std::int32_t>(high)));
}

void evaluateRay(Value& out, EvalContext& context, const RayNode& node, Game& game) {
    RaySets sets;
    if (!evaluateRaySets(context, node.operands, game, sets)) return;
    std::array<Direction, 8> directions{};
    std::size_t count = 0;
    for (Direction d = 0; d < 8; ++d)
        if (node.directions[d]) directions[count++] = d;
    const Bitboard empty = ~context.currentBoard().occupied[2];
    out = Value::makeSet(matchEnds(sets, {directions.data(), count}, sets.sets[0], empty));
}

void evaluateXRay(Value& out, EvalContext& context, const XRayNode& node, Game& game) {
    static constexpr Direction orthogonals[4] = {Up, Down, Left, Right};
    static constexpr Direction diagonals[4] = {NorthEast, SouthWest, NorthWest, SouthEast};
    RaySets sets;
    if (!evaluateRaySets(context, node.operands, game, sets)) return;
    const Position& board = context.currentBoard();
    const Bitboard empty = ~board.occupied[2];
    const Bitboard first = sets.sets[sets.count - 1];
    const Bitboard queens = board.pieces[2][Queen];
    const Bitboard last = sets.sets[0];
    // Orthogonal lines start at rooks and queens, diagonal ones at bishops
    // and queens; end squares on no such line need no search.
    const Bitboard rookLike = first & (board.pieces[2][Rook] | queens);
    sets.sets[sets.count - 1] = rookLike;
    Bitboard result = matchEnds(sets, orthogonals, onLinesOf(last, rookLike, rookAttacks), empty);
    const Bitboard bishopLike = first & (board.pieces[2][Bishop] | queens);
    sets.sets[sets.count - 1] = bishopLike;
    result |= matchEnds(sets, diagonals, onLinesOf(last & ~result, bishopLike, bishopAttacks), empty);
    out = Value::makeSet(result);
}

void evaluatePin(Value& out, EvalContext& context, const PinNode& node, Game& game) {
    Bitboard from = 0;
    Bitboard to = 0;
    Bitboard through = 0;
    evaluateSet(context, *node.from, game, from);
    evaluateSet(context, *node.to, game, to);
    evaluateSet(context, *node.through, game, through);
    context.currentBoard().findPins(from, through, to);
    out = Value::makeSet(node.result == 0 ? from : node.result == 1 ? to : through);
}

void evaluateMakesquare(Value& out, EvalContext& context, const MakesquareNode& node, Game& game) {
    out = Value::makeSet(0);
    if (node.byName) {
        Value name;
        evaluate(name, context, *node.name, game);
        if (name.type() != ValueType::String || name.asString().utf16Length() != 2) return;
        const char16_t file = name.asString().text().charAt(0);
        const char16_t rank = name.asString().text().charAt(1);
        if (file >= u'a' && file <= u'h' && rank >= u'1' && rank <= u'8')
            out = Value::makeSet(squareBit(makeSquare(file - u'a', rank - u'1')));
        return;
    }
    Value file;
    Value rank;
    evaluate(file, context, *node.file, game);
    evaluate(rank, context, *node.rank, game);
    if (file.type() != ValueType::Numeric || rank.type() != ValueType::Numeric) return;
    const std::int64_t f = file.asNumeric();
    const std::int64_t r = rank.asNumeric();
    if (f >= 1 && f <= 8 && r >= 1 && r <= 8)
        out = Value::makeSet(squareBit(makeSquare(static_cast<int>(f - 1), static_cast<int>(r - 1))));
}

void evaluatePawnQuery(Value& out, const EvalContext& context, const PawnQueryNode& node) {
    out = Value::makeSet(pawnStructure(context.currentBoard(), node.query));
}

void evaluateDistance(Value& out, EvalContext& context, const DistanceNode& node, Game& game) {
    Value first;
    Value second;
    evaluate(first, context, *node.first, game);
    evaluate(second, context, *node.second, game);
    if (first.type() != ValueType::Position || second.type() != ValueType::Position) return;
    const PositionEntry& x = first.asPosition();
    const PositionEntry& y = second.asPosition();
    const PositionEntry& common = commonAncestor(context, x, y);
    const auto ply = [](const PositionEntry& entry) { return static_cast<std::int64_t>(entry.node->depth); };
    out = Value::makeNumeric(ply(x) + ply(y) - 2 * ply(common));
}

}  // namespace orvanta::zol
