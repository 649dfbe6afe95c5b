// The line matcher: runs a line filter's automaton along the game tree from
// the current position.
//
// The active set holds the partial matches alive at the current position,
// each a state to be matched there (with the child move it is bound to, and
// its trail). At each position every entry's constituent is evaluated; a
// success enters the state's match successors for the next position, and
// entering a state also enters, at once, the states its skip edges lead to.
// Entering the end state judges the position as a line end. Variations are
// walked depth first, child 1's whole walk before child 2's, all of them
// before the continuation along child 0, each with its own copy of the set;
// the best end and its trail are shared by all of them.
//
// The walk moves the context's current position (its id only; no board moves)
// and puts it back before it returns. Nothing holds a reference into the
// context's growing vectors (positions, boards, comments, frames) across an
// evaluation: a constituent may append to all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "ast/line.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/line_match.h"
#include "values/position_entry.h"

namespace orvanta::zol {

// What one evaluation of a line filter has found so far, shared by every
// walk it makes.
struct LineMatch {
    const LineNode* line = nullptr;
    bool found = false;               // bestEnd holds an end
    PositionEntry bestEnd;            // a copy of the best end's table row
    std::uint32_t bestEndId = 0;      // its position id
    LineTrail bestTrail;
    std::vector<std::uint32_t>* endPositions = nullptr;  // the ends kept, ascending
};

// Enters `state` at the current position under the key (state, branch) with
// `trail`, judges the position when the state is the end, and enters the
// states reached over skip edges under `successorBranch`.
void lineEnterState(EvalContext& context, LineActiveSet& set, const LineState& state, std::int32_t branch,
                    const LineTrail& trail, LineMatch& match, std::int32_t successorBranch);

// One position's worth of matching: replaces `set` with the entries to be
// matched at the next position. With `skip` the position is passed over
// (entries go on unchanged, unbound to a move).
void lineStep(EvalContext& context, LineActiveSet& set, LineMatch& match, Game& game, std::int32_t branch,
              bool skip);

// The walk from the current position with `set`, positions whose side to
// move is not `sideToMatch` (0 White, 1 Black, 2 either) passed over.
void advanceLine(EvalContext& context, LineActiveSet set, LineMatch& match, Game& game, std::int32_t sideToMatch,
                 std::int32_t branch);

// The state numbered `number` in `line`'s automaton.
inline const LineState& lineState(const LineNode& line, std::uint32_t number) {
    return number < line.states.size() ? *line.states[number] : *line.startState;
}

// An empty active set from the context's spares, and back.
LineActiveSet takeLineSet(EvalContext& context);
void giveLineSet(EvalContext& context, LineActiveSet&& set);

}  // namespace orvanta::zol
