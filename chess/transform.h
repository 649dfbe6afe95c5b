// Board transforms of the query language: flips, exchange of the axes,
// shifts along files and ranks, eighth turns and colour inversion.
//
// A Transform maps square sets and directions; colour inversion is carried
// here but applied by the callers (to piece colours and sides), and eighth
// turns act on directions only. The parser builds one record per transformed
// form of a query body, so in practice a record belongs to one family: shifts,
// flips and quarter turns, eighth turns, or the colour swap.
#pragma once

#include <cstdint>
#include <string>

#include "chess/types.h"

namespace orvanta {

struct Transform {
    bool invertColor = false;
    bool flipRanks = false;       // rank r becomes 7 - r
    bool flipFiles = false;       // file f becomes 7 - f
    bool swapAxes = false;        // after the flips, file and rank change places
    std::int32_t fileShift = 0;   // positive towards the h-file
    std::int32_t rankShift = 0;   // positive towards rank 8
    bool restrictShift = false;   // squares shifted off the board are reported
    std::int32_t rotate45Count = 0;  // counterclockwise eighth turns, 0 to 7

    // The image of `set`. A whole rank (file) of `set` is left in place by a
    // file (rank) shift. Sets `offBoard` when the image is empty, and when a
    // square leaves the board under `restrictShift`; never clears it. An empty
    // set comes back at once with `offBoard` untouched.
    Bitboard mapSquares(Bitboard set, bool& offBoard) const;
    // The image of a ray direction (0-7) or of a direction set (8-13); 14 and
    // anything above come back unchanged.
    Direction mapDirection(Direction d) const;
};

// The transform's name ("identity" for the identity), as the tree dump and
// `currenttransform` print it. The first form clears `out`, fills it and
// returns it.
std::string& transformText(std::string& out, const Transform& t);
std::string transformText(const Transform& t);

}  // namespace orvanta
