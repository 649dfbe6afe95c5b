// Square, direction and text mapping of board transforms.

#include "chess/transform.h"

#include <utility>

namespace orvanta {

namespace {

// Steps of the ray directions 0-7 as (file, rank).
constexpr int directionStep[8][2] = {
    {1, 0}, {0, 1}, {1, 1}, {-1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {1, -1},
};

// Ray directions numbered counterclockwise from up, so that an eighth turn
// adds one. Keep in sync with turnNumber().
constexpr Direction byTurnNumber[8] = {
    Up, NorthWest, Left, SouthWest, Down, SouthEast, Right, NorthEast,
};

int turnNumber(int fileStep, int rankStep) {
    for (int n = 0; n < 8; ++n) {
        const int* step = directionStep[byTurnNumber[n]];
        if (step[0] == fileStep && step[1] == rankStep) return n;
    }
    return 0;  // unreachable: every step above is one of the eight
}

// The lines numbered counterclockwise from vertical, so that an eighth turn
// adds one.
constexpr Direction lineByTurnNumber[4] = {Vertical, OffDiagonal, Horizontal, MainDiagonal};

int lineTurnNumber(Direction line) {
    for (int n = 0; n < 4; ++n)
        if (lineByTurnNumber[n] == line) return n;
    return 0;
}

int positiveModulo(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

Direction mapRay(const Transform& t, Direction d) {
    int fileStep = directionStep[d][0];
    int rankStep = directionStep[d][1];
    if (t.flipFiles) fileStep = -fileStep;
    if (t.flipRanks) rankStep = -rankStep;
    if (t.swapAxes) std::swap(fileStep, rankStep);
    return byTurnNumber[(turnNumber(fileStep, rankStep) + positiveModulo(t.rotate45Count, 8)) % 8];
}

Direction mapLine(const Transform& t, Direction d) {
    if (d == MainDiagonal || d == OffDiagonal) {
        if (t.flipFiles != t.flipRanks) d = d == MainDiagonal ? OffDiagonal : MainDiagonal;
    } else if (t.swapAxes) {
        d = d == Vertical ? Horizontal : Vertical;
    }
    return lineByTurnNumber[(lineTurnNumber(d) + positiveModulo(t.rotate45Count, 4)) % 4];
}

// Name of a combination of the three flip bits, indexed by
// flipRanks + 2 * flipFiles + 4 * swapAxes; index 0 (no flip) is unused.
constexpr const char* flipNames[8] = {
    "",             "reflect_h",          "reflect_v",   "rotate180",
    "reflect_a1h8", "counterclockwise90", "clockwise90", "reflect_a8h1",
};

}  // namespace

Bitboard Transform::mapSquares(Bitboard set, bool& offBoard) const {
    if (!set) return set;
    Bitboard image = 0;
    for (Bitboard rest = set; rest; rest &= rest - 1) {
        const Square s = lowestSquare(rest);
        const int file = fileOf(s), rank = rankOf(s);
        const int file1 = flipFiles ? 7 - file : file;
        const int rank1 = flipRanks ? 7 - rank : rank;
        // Wide enough for any shift the record can hold.
        std::int64_t newFile = swapAxes ? rank1 : file1;
        std::int64_t newRank = swapAxes ? file1 : rank1;
        const Bitboard wholeRank = rankBits(rank);
        const Bitboard wholeFile = fileBits(file);
        if (fileShift && (set & wholeRank) != wholeRank) newFile += fileShift;
        if (rankShift && (set & wholeFile) != wholeFile) newRank += rankShift;
        if (newFile >= 0 && newFile < 8 && newRank >= 0 && newRank < 8)
            image |= squareBit(makeSquare(static_cast<int>(newFile), static_cast<int>(newRank)));
        else if (restrictShift)
            offBoard = true;
    }
    if (!image) offBoard = true;
    return image;
}

Direction Transform::mapDirection(Direction d) const {
    if (d < 8) return mapRay(*this, d);
    if (d == Diagonal || d == Orthogonal) {
        if (positiveModulo(rotate45Count, 2) == 0) return d;
        return d == Diagonal ? Orthogonal : Diagonal;
    }
    if (d < AnyDirection) return mapLine(*this, d);
    return d;
}

std::string& transformText(std::string& out, const Transform& t) {
    out.clear();
    if (t.fileShift) {
        out += t.fileShift > 0 ? "right^" : "left^";
        out += std::to_string(t.fileShift > 0 ? std::int64_t{t.fileShift} : -std::int64_t{t.fileShift});
    }
    if (t.rankShift) {
        if (!out.empty()) out += ' ';
        out += t.rankShift > 0 ? "up^" : "down^";
        out += std::to_string(t.rankShift > 0 ? std::int64_t{t.rankShift} : -std::int64_t{t.rankShift});
    }
    const int flips = (t.flipRanks ? 1 : 0) + (t.flipFiles ? 2 : 0) + (t.swapAxes ? 4 : 0);
    if (flips) out = flipNames[flips];
    if (t.rotate45Count) out = "rotate45^" + std::to_string(t.rotate45Count);
    if (t.invertColor) {
        if (!out.empty()) out += ' ';
        out += "invertcolor";
    }
    if (out.empty()) out = "identity";
    return out;
}

std::string transformText(const Transform& t) {
    std::string out;
    return transformText(out, t);
}

}  // namespace orvanta
