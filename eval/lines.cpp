// Square-set geometry: shifts, ray matching, between, pawn structure.

#include "eval/lines.h"

#include <algorithm>

#include "ast/board.h"
#include "chess/attacks.h"

namespace orvanta::zol {

namespace {

unsigned squareCount(Bitboard set) { return static_cast<unsigned>(__builtin_popcountll(set)); }

// Every square of the set moved one step in a single direction.
Bitboard step(Bitboard set, Direction direction) {
    switch (direction) {
    case Right: return (set & ~FileH) << 1;
    case Up: return set << 8;
    case NorthEast: return (set & ~FileH) << 9;
    case NorthWest: return (set & ~FileA) << 7;
    case Left: return (set & ~FileA) >> 1;
    case Down: return set >> 8;
    case SouthWest: return (set & ~FileA) >> 9;
    case SouthEast: return (set & ~FileH) >> 7;
    default: return 0;
    }
}

// The union of the set moved k steps for first <= k <= last. Seven steps
// take any square off the board, so the walk stops there.
Bitboard stepRange(Bitboard set, Direction direction, std::int64_t first, std::int64_t last) {
    Bitboard result = 0;
    last = std::min<std::int64_t>(last, 7);
    for (std::int64_t k = 0; k <= last && set; ++k, set = step(set, direction))
        if (k >= first) result |= set;
    return result;
}

Bitboard shiftSingle(Bitboard set, Direction direction, std::int64_t low, std::int64_t high) {
    Bitboard result = 0;
    if (high >= 0) result |= stepRange(set, direction, std::max<std::int64_t>(low, 0), high);
    if (low < 0) result |= stepRange(set, direction ^ 4, std::max<std::int64_t>(0, -high), -low);
    return result;
}

constexpr Bitboard Corners = squareBit(0) | squareBit(7) | squareBit(56) | squareBit(63);

}  // namespace

Bitboard shiftSquareSet(Bitboard set, Direction direction, std::int32_t low, std::int32_t high) {
    if (high < low) return 0;
    if (direction > AnyDirection) return high >= 0 ? set : 0;
    Bitboard result = 0;
    const std::uint8_t members = directionMembers(direction);
    for (Direction d = 0; d < 8; ++d)
        if (members & (1u << d)) result |= shiftSingle(set, d, low, high);
    return result;
}

bool matchRay(Direction direction, Square start, std::span<const Bitboard> sets, unsigned depth, Bitboard empty) {
    // An occupied matched square continues the search from there: a loop.
    // An empty one is tried both as the match and as a square passed over:
    // a recursion, at most one level per square of the ray.
    for (;;) {
        if (depth >= sets.size()) return true;
        const unsigned needed = static_cast<unsigned>(sets.size()) - depth;
        Bitboard ray = rayTable[direction][start];
        bool advanced = false;
        while (!advanced) {
            if (squareCount(ray) < needed) return false;
            const Square t = direction < 4 ? lowestSquare(ray) : highestSquare(ray);
            const Bitboard bit = squareBit(t);
            const bool wanted = (sets[depth] & bit) != 0;
            if (empty & bit) {
                if (wanted && matchRay(direction, t, sets, depth + 1, empty)) return true;
                ray = rayTable[direction][t];
            } else {
                if (!wanted) return false;
                start = t;
                ++depth;
                advanced = true;
            }
        }
    }
}

Bitboard betweenPairwise(Bitboard x, Bitboard y) {
    Bitboard result = 0;
    for (Bitboard a = x; a; a &= a - 1) {
        const Square from = lowestSquare(a);
        for (Bitboard b = y; b; b &= b - 1) {
            const Square to = lowestSquare(b);
            result |= segmentTable[from][to] & ~(squareBit(from) | squareBit(to));
        }
    }
    return result;
}

Bitboard betweenBySquare(Bitboard x, Bitboard y) {
    Bitboard result = 0;
    for (Square s = 0; s < 64; ++s) {
        if (Corners & squareBit(s)) continue;
        // x on one side of s and y on the other, along the line d1-d2.
        const auto meets = [&](Direction d1, Direction d2) {
            const Bitboard one = rayTable[d1][s];
            const Bitboard two = rayTable[d2][s];
            return ((one & x) && (two & y)) || ((one & y) && (two & x));
        };
        bool inside;
        if (rankOf(s) == 0 || rankOf(s) == 7) inside = meets(Right, Left);
        else if (fileOf(s) == 0 || fileOf(s) == 7) inside = meets(Up, Down);
        else inside = meets(Up, Down) || meets(Right, Left) || meets(NorthEast, SouthWest) || meets(SouthEast, NorthWest);
        if (inside) result |= squareBit(s);
    }
    return result;
}

Bitboard betweenSquares(Bitboard x, Bitboard y) {
    if (!x || !y) return 0;
    return squareCount(x) * squareCount(y) <= 63 ? betweenPairwise(x, y) : betweenBySquare(x, y);
}

namespace {

// The files that hold a square of the set, as whole files.
Bitboard filesOf(Bitboard set) {
    set |= set >> 32;
    set |= set >> 16;
    set |= set >> 8;
    return (set & Rank1) * FileA;
}

// Every square of the set moved one file left and one file right.
Bitboard sideways(Bitboard set) { return ((set & ~FileH) << 1) | ((set & ~FileA) >> 1); }

// Every square below (towards rank 1) a square of the set, on its file.
Bitboard southSpan(Bitboard set) {
    set >>= 8;
    set |= set >> 8;
    set |= set >> 16;
    set |= set >> 32;
    return set;
}

Bitboard northSpan(Bitboard set) {
    set <<= 8;
    set |= set << 8;
    set |= set << 16;
    set |= set << 32;
    return set;
}

Bitboard doubled(Bitboard pawns) {
    Bitboard result = 0;
    for (int file = 0; file < 8; ++file) {
        const Bitboard onFile = pawns & fileBits(file);
        if (squareCount(onFile) >= 2) result |= onFile;
    }
    return result;
}

Bitboard pawnStructureOf(Bitboard own, Bitboard other, Color side, std::int32_t query) {
    const Bitboard neighbours = sideways(filesOf(own));
    switch (query) {
    case 0: return own & neighbours;
    case 1: return doubled(own);
    case 2: return own & ~neighbours;
    case 3: {
        // A pawn is stopped by an enemy pawn ahead of it on its own file or a
        // neighbouring one.
        const Bitboard front = other | sideways(other);
        return own & ~(side == White ? southSpan(front) : northSpan(front));
    }
    default: return 0;
    }
}

}  // namespace

Bitboard pawnStructure(const Position& board, std::int32_t query) {
    const Bitboard white = board.pieces[White][Pawn];
    const Bitboard black = board.pieces[Black][Pawn];
    return pawnStructureOf(white, black, White, query) | pawnStructureOf(black, white, Black, query);
}

}  // namespace orvanta::zol
