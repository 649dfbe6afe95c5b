// The legality analyser's inner steps, declared apart from its public face so
// that the tests can reach them. Nothing outside the analyser calls these.
//
// Files are numbered 0 (a) to 7 (h); a file set has bit f for file f.
#pragma once

#include "chess/position.h"

namespace orvanta::legality {

// The fewest captures that explain how `pawns` came to their files, each
// capture moving a pawn one file sideways from one pawn per file.
int minimumPawnCaptures(Bitboard pawns);

// Whether each of `side`'s pawns on ranks 2 to 7 can be given a start file of
// its own within reach of its square. `visited` receives the pawns visited
// up to the one that fails, or all of them.
bool pawnStartFilesFeasible(Bitboard pawns, Color side, Bitboard& visited);

// An impossible promotion in the search below.
constexpr int ImpossiblePromotion = 99;

// The fewest further captures `side` needs to promote `required` of its
// missing pawns. Also gives the start squares of its missing pawns and the
// files open for promotion.
int promotionCost(const Position& pos, Color side, int required, Bitboard& missingStarts,
                  unsigned& promotionFiles);

// The cheapest total for promoting `remaining` more pawns brought back on
// the start squares of `candidates`; ImpossiblePromotion when none fits.
int cheapestPromotions(Bitboard pawns, Color side, unsigned openFiles, unsigned extraCaptureFiles,
                       unsigned candidates, int costSoFar, int remaining);

// The fewest files from `file` to an open file, one more for an
// extra-capture file; 10 when no file is open.
int promotionDistance(int file, unsigned openFiles, unsigned extraCaptureFiles);

// How far a check may be chased backwards. Past either bound a check counts
// as possible.
struct RetractionBudget {
    int maxDepth = 16;             // plies retracted in a row
    long retractionsLeft = 100000;  // moves taken back, shared by the whole search
};

// Whether `side`'s check cannot have been given: every retraction of the
// last move leaves the other side in a check that is impossible too. The
// position is restored before returning.
bool isImpossibleCheck(Position& pos, Color side, RetractionBudget& budget);

}  // namespace orvanta::legality
