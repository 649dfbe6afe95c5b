// The Graphviz diagram of a line filter's automaton (--dump-nfa-diagrams):
// one node per state reachable from the start state, labelled with its
// constituent's filter as query text, and one edge per successor, labelled
// "0" (skip), "1" (after a match) or "0,1" (both).
#pragma once

#include <string>
#include <vector>

#include "ast/line.h"

namespace orvanta::zol {

// Appends the lines of `state` and of every state reachable from it that is
// not marked in `visited` (indexed by state number, one entry per state of
// the automaton, the start state included), marking them. Each state's edge
// lines follow its node line; the walk goes depth first through the `out`
// successors, then the `cout` ones, in their order.
void dumpLineStatesDot(const LineState& state, std::vector<bool>& visited, std::string& out);

// The whole digraph of `line`, ending in "}" without a newline.
std::string lineDiagram(const LineNode& line);

// Writes lineDiagram and a newline to standard error in one write, and
// flushes it.
void writeLineDiagram(const LineNode& line);

}  // namespace orvanta::zol
