// Parsing the `line` filter: its prelude (a length range and option words),
// its arrows and its constituents with their repetition suffixes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ast/line.h"
#include "frontend/parser.h"

namespace orvanta::zol {

// Registers LineHandler for the `line` keyword and installs the evaluation
// of line filters into the evaluator. Call once, before the first Parser is
// made (with registerFilterHandlers).
void registerLineHandlers();

// One constituent or parenthesised group, with its suffix; null after an
// error. Of the options only backward, nonatomic and nolinearize are read.
std::unique_ptr<ZOLNode> parseLineConstituent(Parser& parser, const LineOptions& options);

// The repetition suffix after a constituent or group. `minimum` and `maximum`
// are cleared, and written only for a counted repetition. Empty after an
// error (reported at the "{"); a "{" that does not start a suffix is left
// unread and gives None.
std::optional<LineRepetition> parseLineRepetition(Parser& parser, std::optional<std::uint32_t>& minimum,
                                                  std::optional<std::uint32_t>& maximum);

}  // namespace orvanta::zol
