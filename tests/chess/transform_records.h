// Test helpers: Transform records of one family each.
#pragma once

#include <cstdint>

#include "chess/transform.h"

namespace orvanta::test {

// Sets only the three flip flags; every other field keeps its Transform default.
inline Transform flips(bool ranks, bool files, bool swap) {
    Transform t;
    t.flipRanks = ranks;
    t.flipFiles = files;
    t.swapAxes = swap;
    return t;
}

// Sets only the two shifts and whether the shift is restricted; restriction is off unless asked
// for.
inline Transform shift(std::int32_t files, std::int32_t ranks, bool restrict = false) {
    Transform t;
    t.fileShift = files;
    t.rankShift = ranks;
    t.restrictShift = restrict;
    return t;
}

// Sets only the rotation count, in eighths of a turn.
inline Transform turn(std::int32_t eighths) {
    Transform t;
    t.rotate45Count = eighths;
    return t;
}

}  // namespace orvanta::test
