// One yorv filter per command code, for the tests and the fuzzing of PGN
// text: the commands that climb or walk the game tree run at the initial
// position only, so that a query over a deep game stays linear.
#pragma once

#include <string>

namespace orvanta::zol::testing {

inline constexpr const char* yorvCommandQueries[] = {
    // Comments here
    "yorv \"<cook>\"", "yorv \"<eg>\"", "yorv \"<main>\"", "yorv \"<or>\"", "yorv \"<minor_dual>\"",
    // The tree
    "initial yorv mainline", "initial yorv variation", "initial yorv cooked", "initial yorv sound",
    "initial yorv unsound",
    // Black, Event, White and the start comments
    "yorv dual", "yorv award", "yorv award max", "yorv sortable", "yorv special prize", "yorv nonspecial hm",
    "yorv commendation", "yorv firstcomment", "yorv diagram", "yorv egdiagram", "yorv gbr", "yorv gbr kings",
    "yorv gbr pieces", "yorv gbr material", "yorv gbr pawns", "yorv composer", "yorv composer \"a\"",
    "yorv search", "yorv stipulation", "yorv C", "yorv M", "yorv V", "yorv \"(s)\"", "yorv AN", "yorv CE",
    "yorv CR", "yorv MC", "yorv MR", "yorv PH", "yorv TE", "yorv TT", "yorv TW", "yorv U1", "yorv U2",
    "yorv U3", "yorv U4", "yorv U5",
};

// All of them in one query that holds at every position: an `if` without
// `else` is true whatever its condition gives.
inline std::string allYorvCommandsQuery() {
    std::string query;
    for (const char* filter : yorvCommandQueries) query += std::string("if { ") + filter + " } 1 ";
    return query + "true";
}

}  // namespace orvanta::zol::testing
