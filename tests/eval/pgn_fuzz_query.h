// The fixed query of the PGN fuzz target over the board filters: every board
// filter, the string filters on the tags, a dictionary, the move filter,
// imagine, a transform and the line filter, each wrapped so that the whole
// query is true at every position. A test runs it over the PGN fixtures, so
// a query that no longer parses shows up without a fuzz build.
#pragma once

#include <string>

#include "tests/eval/board_filter_queries.h"

namespace orvanta::zol::testing {

// Each true whatever its filters give, as the board filters' part is.
inline constexpr const char* pgnFuzzStringFilters =
    "dictionary int --> int D "
    "if { D[ply] += 1 key z in D D[z] > 0 } 1 "
    "if { t = tag \"White\" str(t[0] t[-2:] t[1:3] # t currentfen ply) } 1 "
    "if { t = tag \"Black\" t[1] = \"x\" t[:-1] = lowercase t uppercase t[-1:] } 1 "
    "if { tag \"Event\" ~~ \"(\\w+)\\s*(\\d*)\" str(\\1 \\-2 \\2 \\-1) } 1 "
    "if { y = 0 while (tag \"Site\" ~~ \"\\w*\") y += indexof(\\0 tag \"Site\") } 1 "
    "if { replace(tag \"Round\" \"(.)(.?)\" \"$2$1\" -2) } 1 "
    "if { ascii tag \"Result\" ascii ply } 1 ";

// The filters that play moves on the boards or walk the game tree.
inline constexpr const char* pgnFuzzMoveFilters[] = {
    "move legal count : check", "move previous from P", "imagine swap e1 e8 : check", "flipcolor Ke1",
    "initial line --> true+",   "line --> check --> not check",
};

inline std::string pgnFuzzQuery() {
    std::string query = pgnFuzzStringFilters;
    for (const char* filter : pgnFuzzMoveFilters) query += std::string("if { ") + filter + " } 1 ";
    return query + allBoardFiltersQuery();
}

}  // namespace orvanta::zol::testing
