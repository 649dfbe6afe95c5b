// A table of queries, each with the value of its one match at game E's one
// position (the standard start) or no match: the shape of most evaluator
// tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta::zol::testing {

struct Case {
    std::string query;
    std::optional<std::string> value;  // the match's value; none: no match
};

// Runs each query on game E in a fresh context and compares its one match
// (or none); no query may queue a run-time message.
void expectRootValues(const std::vector<Case>& cases);

}  // namespace orvanta::zol::testing
