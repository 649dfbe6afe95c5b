// LinePositionRecord: where a `line` filter is evaluating one of its
// constituents. The line matcher pushes one on the context's stack for every
// constituent it tries and pops it afterwards; the `move` filter reads the top
// one to restrict the game's moves to the child the line follows.
#pragma once

#include <cstdint>

namespace orvanta::zol {

struct LinePositionRecord {
    // The position at which the constituent is tried.
    std::uint32_t positionId = 0;
    // The child move a linearized constituent is tried for; -1 for none.
    std::int32_t childIndex = -1;
    // Set for a constituent tried once per move. A record without it shields
    // a move filter from the record of an enclosing line.
    bool linearized = false;
};

}  // namespace orvanta::zol
