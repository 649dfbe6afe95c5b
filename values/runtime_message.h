// RuntimeMessage: a text for the console made while a game is evaluated: the
// `message` filter's text or a run-time error. It is rendered at once or
// queued in the context for the driver to print after the game.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "values/query_source.h"
#include "values/zol_string.h"

namespace orvanta::zol {

enum RuntimeMessageKind : std::int32_t {
    RuntimeError = 0,
    RuntimeNote = 2,  // made by `message`
};

struct RuntimeMessage {
    std::int32_t kind = RuntimeError;
    ZolString text;
    // The caret of the node that made it; absent without a node.
    std::optional<std::uint64_t> location;
    // One range over the node that made it; empty without a node.
    std::vector<SourceRange> ranges;
    std::uint32_t positionId = 0;  // the position being evaluated
    // For errors the filter that raised it: 1 assert, 2 readfile,
    // 3 writefile, 4 commandpipe, 5 replace; 0 for messages.
    std::int32_t origin = 0;
};

}  // namespace orvanta::zol
