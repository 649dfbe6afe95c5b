// Parsing a query that holds a line filter, for the line tests.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "ast/line.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {

// The last top-level filter of a parsed query as a line filter; null (with a
// test failure) when the parse failed or that filter is something else.
inline const LineNode* lastLine(const ParseRun& run) {
    EXPECT_FALSE(run.parser->errorSeen) << printedDiagnostics(*run.parser, 2);
    if (run.parser->errorSeen || !run.query.root || run.query.root->filters.empty()) return nullptr;
    const ZOLNode& last = *run.query.root->filters.back();
    EXPECT_EQ(last.kind, NodeKind::Line);
    return last.kind == NodeKind::Line ? static_cast<const LineNode*>(&last) : nullptr;
}

}  // namespace orvanta::zol::testing
