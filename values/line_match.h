// The records of the `line` filter's matcher that live in the evaluation
// context: what a partial match carries along, the active set of partial
// matches, and the scratch storage the matcher reuses from game to game so
// that a walk allocates nothing once it is warm.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace orvanta::zol {

// What a partial match carries along: the comments and sort candidates its
// successful constituent evaluations appended (as [first, end) index pairs
// into the context's lists), and the variable frame its atomic variables
// live in.
struct LineTrail {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> commentRanges;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sortRanges;
    std::uint32_t frame = 0;
};

// A partial match: the automaton state (by its number) to be matched at the
// current position, and the child move it is bound to (-1: none).
struct LineActiveEntry {
    std::uint32_t state = 0;
    std::int32_t branch = -1;
    LineTrail trail;
};

// Kept sorted by (state, branch), each key once.
using LineActiveSet = std::vector<LineActiveEntry>;

// A walk waiting to start: a variation below a branch point, or the
// continuation along the main line after the variations.
struct LinePendingWalk {
    std::uint32_t positionId = 0;
    std::int32_t branch = -1;
    LineActiveSet set;
};

// Storage the matcher takes and gives back. Nested line filters (a line in a
// constituent) use the stacks above the entries of the enclosing walk.
struct LineScratch {
    std::vector<LineActiveSet> spareSets;
    std::vector<std::vector<std::uint32_t>> spareIdLists;
    std::vector<LinePendingWalk> walks;
    // The closure over skip edges: (state number, next edge) per level, the
    // states it entered, and per state number the closure that last entered
    // it (closureMarks[n] == closureEpoch: the current one).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> closure;
    std::vector<std::uint32_t> closureEntered;
    std::vector<std::uint32_t> closureMarks;
    std::uint32_t closureEpoch = 0;
};

}  // namespace orvanta::zol
