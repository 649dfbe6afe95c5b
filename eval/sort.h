// The competition of sort values across a game: `sort` and
// `consecutivemoves` propose candidates while the positions are evaluated,
// and after the last position the best candidate of every row becomes the
// row's value, with its comments.
#pragma once

#include <cstdint>

#include "ast/structure.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// Merges the game's candidates, in the order they were made, into the rows
// of the query's sort and consecutivemoves tables.
void mergeSortCandidates(EvalContext& context, ParsedQuery& query);

// The bounds of a numeric range: false unless the low bound (and the high
// one when there is one) yields a number. Without a high bound both are the
// low one.
bool evaluateRangeOperands(EvalContext& context, const RangeNode& range, Game& game, std::int64_t& low,
                           std::int64_t& high);

}  // namespace orvanta::zol
