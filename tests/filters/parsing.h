// Parsing a query with every registered filter handler, for tests that look
// at the parser afterwards (diagnostics, variable rows, the tree).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {

struct ParseRun {
    std::unique_ptr<Parser> parser = std::make_unique<Parser>();
    ParsedQuery query;

    // The first diagnostic line printed at the default warning level, or "".
    std::string firstLine() const {
        const std::string all = printedDiagnostics(*parser, 2);
        return all.substr(0, all.find('\n'));
    }
};

// Parses `text` as p.zol with the given elision (all on: the run's setting).
// The handlers must have been registered (registerFilterHandlers).
inline ParseRun parseQuery(std::string_view text, bool elide = true) {
    ParseRun run;
    run.parser->elideParentheses = run.parser->elideBraces = run.parser->elideAuxNodes = elide;
    run.query = run.parser->parse(querySource(text));
    return run;
}

}  // namespace orvanta::zol::testing
