// One query per board filter, shared by the test over bad boards and the
// fuzz target over PGN text: together they use every filter that reads the
// board of the current position.
#pragma once

#include <string>

namespace orvanta::zol::testing {

inline constexpr const char* boardFilterQueries[] = {
    // Square sets
    "~ .", "K & k", "K | k", ". in K", "# .", ". > 3", "between(. .)", "between(K k)", "between([Kk] a-h1)",
    "power .",
    // The board and its pieces
    "white", "black", "sidetomove", "wtm", "btm", "light .", "dark .", "promotedpieces", "file K", "rank k",
    "type K", "colortype k", "pieceid K", "piece x in . pieceid x", "piece all x in [Kk] true", "piece x = K x & .",
    "square y in . type y", "square all y in [Kk] colortype y", "makesquare(1 1)", "makesquare(\"h8\")",
    "connectedpawns", "doubledpawns", "isolatedpawns", "passedpawns", "zobristkey",
    // Geometry
    "K attacks .", ". attackedby k", "[Kk] attacks [Kk]", "ray (K k)", "ray (. . .)", "ray orthogonal (. _ [Kk])",
    "xray (. . k)", "xray (. [Kk] .)", "pin", "pin from . through . to .", "pin to . through [Kk]", "up K",
    "anydirection -7 7 k", "diagonal 0 1 .",
    // The position as a whole
    "check", "mate", "stalemate", "fen \"8/8/8/8/8/8/8/8\"", "fen \"k7/8/8/8/8/8/8/7K\"",
    "currentfen", "standardfen", "legalposition", "reachableposition", "variant", "variantend", "variantwin",
    "variantloss", "variantdraw",
};

// All of them in one query that evaluates each at every position: an `if`
// without `else` is true whatever its condition gives.
inline std::string allBoardFiltersQuery() {
    std::string query;
    for (const char* filter : boardFilterQueries) query += std::string("if { ") + filter + " } 1 ";
    return query + "true";
}

}  // namespace orvanta::zol::testing
