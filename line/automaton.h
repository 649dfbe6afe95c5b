// Compiling a line filter's constituents into its automaton.
//
// The automaton is built from the last constituent to the first: each
// constituent or group is compiled in front of the entry of what follows it,
// the first successor being the end state. Counted repetitions are unrolled,
// one copy of the constituent (or of the group's chain) per count, so the
// size of an automaton is known before it is built (countLineStates), and the
// line handler refuses one that would be too big.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ast/line.h"

namespace orvanta::zol {

// The most automaton states the `line` filters of one parse may build.
inline constexpr std::uint64_t maxLineStates = 1'000'000;

// The states `node` (a LineConstituentNode or LineGroupNode) compiles to,
// saturating at the largest uint64_t; 0 for any other node.
std::uint64_t countLineStates(const ZOLNode& node);
// The states of the whole line, its start and end states included.
std::uint64_t countLineStates(const LineNode& line);

// Compiles `node` in front of `successor`, appending the new states to
// `states` (numbered by their index there), and returns the state at which a
// match of the node begins: `successor` itself when the node compiles to no
// state, null when `node` is neither a constituent nor a group. With
// nolinearize no new state is linearized.
LineState* buildLineStates(const ZOLNode& node, std::vector<std::unique_ptr<LineState>>& states,
                           LineState* successor, bool nolinearize);

// Builds the whole automaton of `line` into its startState and states
// (replacing any there). `expectedStates` (countLineStates) only reserves room.
void buildLineAutomaton(LineNode& line, std::uint64_t expectedStates = 0);

}  // namespace orvanta::zol
