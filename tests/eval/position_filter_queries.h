// One query that evaluates every filter on positions, the game tree, find,
// echo, tags and input comments at every position, and matches everywhere:
// the game tests and the fuzzing of PGN input share it. find and echo run at
// the start position only, so a game costs time linear in its length.
#pragma once

namespace orvanta::zol::testing {

inline const char* allPositionFiltersQuery() {
    return "x = currentposition\n"
           "y = initialposition\n"
           "ancestor(y x) or descendant(x y) or true\n"
           "lca(x y) : { depth >= 0 ply >= 0 movenumber >= 0 halfmoveclock >= 0 gamenumber >= 0 positionid >= 0 }\n"
           "(parent : mainline) or (child : variation) or (child(1) : virtualmainline) or (position 3 : terminal)"
           " or initial or true\n"
           "saveposition : positionid >= 0\n"
           "if initial then { (find quiet all terminal) or (find quiet <-- 3 9 initial)"
           " or (echo quiet (s t) in all s < t) or (echo quiet (s t) t : positionid) or true } else true\n"
           "player \"a\" or player white or player or elo white or elo or year or event \"\" or site or date"
           " or eventdate or eco or result 1-0 or tag \"White\" or true\n"
           "settag(\"Fuzz\" \"x\") removetag \"Round\" removecomment\n"
           "originalcomment or originalcomment \"a\" or hascomment \"!\" or true\n"
           "true";
}

}  // namespace orvanta::zol::testing
