// Counting pawn files backwards: how many captures a pawn structure implies,
// whether its pawns can have started on distinct files, and what promoting
// missing pawns costs in further captures. All searches here are small: at
// most eight files and eight promotions.

#include <algorithm>
#include <cstdlib>

#include "chess/legality_internal.h"

namespace orvanta::legality {

namespace {

// Rank index 1 for White and 6 for Black: the second rank seen from each side, where its pawns
// begin.
Square startSquare(Color side, int file) { return makeSquare(file, side == White ? 1 : 6); }

// Fewest captures needed so that no file holds two pawns. Each extra pawn on a crowded file moves
// sideways to the nearest empty file on either side, at one capture per file crossed, and the
// cheaper branch wins. Example: counts 2,0,... move one pawn from file 0 to file 1, for a cost of
// 1. The counts are restored before it returns.
int capturesForCounts(int (&counts)[8]) {
    int file = 0;
    while (file < 8 && counts[file] <= 1) ++file;
    if (file == 8) return 0;
    int best = -1;
    // The pawn leaves its crowded file for the nearest empty one, left first.
    for (const int step : {-1, 1}) {
        int target = file + step;
        while (target >= 0 && target < 8 && counts[target] != 0) target += step;
        // There is no empty file on this side. If neither side has one, best stays -1 and the
        // result is 0.
        if (target < 0 || target >= 8) continue;
        --counts[file];
        // The search stopped on a count of 0, so setting it to 1 and back to 0 restores it
        // exactly.
        counts[target] = 1;
        const int cost = std::abs(target - file) + capturesForCounts(counts);
        counts[target] = 0;
        ++counts[file];
        if (best < 0 || cost < best) best = cost;
    }
    return best < 0 ? 0 : best;
}

}  // namespace

int minimumPawnCaptures(Bitboard pawns) {
    int counts[8];
    for (int f = 0; f < 8; ++f) counts[f] = __builtin_popcountll(pawns & fileBits(f));
    return capturesForCounts(counts);
}

// Gives each pawn on ranks 1 to 6 a distinct start file it could have come from, allowing one file
// of sideways travel per rank advanced; visited collects the pawns examined. Pawns are taken in
// order of their rightmost reachable file, and each takes the lowest free file in its range.
// Example: a white pawn on file 2, rank 3 has advanced two ranks, gets key 4 and may have started
// on files 0 to 4.
bool pawnStartFilesFeasible(Bitboard pawns, Color side, Bitboard& visited) {
    visited = 0;
    unsigned taken = 0;
    // Pawns in ascending order of file + distance, then of rank.
    for (int key = 0; key <= 13; ++key) {
        for (int rank = 1; rank <= 6; ++rank) {
            const int steps = side == White ? rank - 1 : 6 - rank;
            const int file = key - steps;
            if (file < 0 || file > 7) continue;
            const Square s = makeSquare(file, rank);
            if (!(pawns & squareBit(s))) continue;
            visited |= squareBit(s);
            int start = std::max(0, file - steps);
            const int last = std::min(7, file + steps);
            while (start <= last && (taken & (1u << start))) ++start;
            // Every file this pawn could have started on is already taken.
            if (start > last) return false;
            taken |= 1u << start;
        }
    }
    return true;
}

// The number of files to cross to the nearest open file, plus one where a bishop must be taken
// first; 10 when no file is open. Example: file 3 with only file 5 open and marked gives 2 + 1 =
// 3.
int promotionDistance(int file, unsigned openFiles, unsigned extraCaptureFiles) {
    int best = 10;
    for (int p = 0; p < 8; ++p)
        if (openFiles & (1u << p)) {
            const int distance = std::abs(file - p) + ((extraCaptureFiles >> p) & 1);
            if (distance < best) best = distance;
        }
    return best;
}

// Tries every order of putting `remaining` missing pawns back on candidate start files, skipping
// structures whose pawns cannot have distinct start files. Each choice costs its promotion
// distance plus the further captures its return implies. The result is ImpossiblePromotion when no
// choice works.
int cheapestPromotions(Bitboard pawns, Color side, unsigned openFiles, unsigned extraCaptureFiles,
                       unsigned candidates, int costSoFar, int remaining) {
    if (remaining == 0) return costSoFar;
    int best = ImpossiblePromotion;
    const int capturesBefore = minimumPawnCaptures(pawns);
    for (int file = 0; file < 8; ++file) {
        if (!(candidates & (1u << file))) continue;
        const Bitboard enlarged = pawns | squareBit(startSquare(side, file));
        Bitboard visited;
        if (!pawnStartFilesFeasible(enlarged, side, visited)) continue;
        const int cost = costSoFar + promotionDistance(file, openFiles, extraCaptureFiles) +
                         (minimumPawnCaptures(enlarged) - capturesBefore);
        const int total = cheapestPromotions(enlarged, side, openFiles, extraCaptureFiles,
                                             candidates & ~(1u << file), cost, remaining - 1);
        if (total < best) best = total;
    }
    return best;
}

int promotionCost(const Position& pos, Color side, int required, Bitboard& missingStarts,
                  unsigned& promotionFiles) {
    const Color them = side ^ 1;
    const Bitboard ownPawns = pos.pieces[side][Pawn];
    const Bitboard theirPawns = pos.pieces[them][Pawn];
    const int promotionRank = side == White ? 7 : 0;
    unsigned open = 0, extra = 0, candidates = 0;
    missingStarts = 0;
    for (int f = 0; f < 8; ++f)
        if (!(theirPawns & squareBit(startSquare(them, f)))) open |= 1u << f;
    for (int f = 0; f < 8; ++f) {
        if (!(open & (1u << f))) continue;
        // A bishop on the promotion square, shut in by the pawns beside it,
        // must be taken before a pawn can promote there.
        const bool bishopThere = pos.pieces[them][Bishop] & squareBit(makeSquare(f, promotionRank));
        bool shutIn = true;
        for (const int n : {f - 1, f + 1})
            if (n >= 0 && n < 8 && !(theirPawns & squareBit(startSquare(them, n)))) shutIn = false;
        if (bishopThere && shutIn) extra |= 1u << f;
    }
    for (int f = 0; f < 8; ++f) {
        const Square start = startSquare(side, f);
        // Candidates are the files whose own start square lacks a pawn; missingStarts marks those
        // same squares.
        if (ownPawns & squareBit(start)) continue;
        candidates |= 1u << f;
        missingStarts |= squareBit(start);
    }
    promotionFiles = open;
    // With no missing pawn or no open file, the cost is 0.
    if (!candidates || !open) return 0;
    return cheapestPromotions(ownPawns, side, open, extra, candidates, 0, required);
}

}  // namespace orvanta::legality
