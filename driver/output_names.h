// Output file names: the format of -o/-a (or of the query header), compiled
// into literal, tag and query segments, and its expansion for one game.
//
// A format with a tag or query segment is dynamic: every matching game gets
// its own name. Text inserted from a game never places a file outside the
// directories the format itself names: inserted "/" and NUL bytes become
// "_", and so do the inserted characters of a path component "." or "..".
// Each query segment owns its parser, parsed query, evaluation context and
// error renderer; segments are held by pointer because the parsed query
// points at the renderer beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unicode/regex.h>

#include "driver/options.h"
#include "driver/runtime_messages.h"
#include "frontend/parser.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

enum class OutputNameSegmentKind : std::int32_t { Literal = 0, Tag = 1, Query = 2 };

struct OutputNameSegment;

// The small query of a %q or %Q specifier and everything it runs with.
struct DynamicFormatQuery {
    DynamicFormatQuery();

    // Parses `text` as the query of `segment` (letter 'q' or 'Q'), printing
    // its diagnostics at the options' warning level and, with --parse, its
    // text and tree. False after a parse error.
    static bool compile(const ZOLDriverOptions& options, const std::string& text, OutputNameSegment& segment,
                        char letter);

    Parser parser;
    ParsedQuery query;
    EvalContext context;
    DraviErrorRenderer renderer;
};

struct OutputNameSegment {
    OutputNameSegmentKind kind = OutputNameSegmentKind::Literal;
    std::string text;       // literal text, tag name or query text
    bool sanitise = false;  // %T and %Q: keep only letters, digits, "-", "_" of ASCII
    std::unique_ptr<DynamicFormatQuery> dynamic;  // Query segments only
};

class OutputNameFormat {
public:
    // Compiles `format` (taken whole as a literal when the output name came
    // from the query header). False with errorMessage set on a bad specifier.
    bool compile(const ZOLDriverOptions& options, const std::string& format);

    // The output file name of `game`, whose %q queries run from its start
    // position with `gameNumber`.
    std::string expand(Game& game, std::uint32_t gameNumber);

    std::unique_ptr<icu::RegexPattern> sanitiser;  // set by compile when a %T or %Q needs it
    std::vector<std::unique_ptr<OutputNameSegment>> segments;
    bool dynamic = false;
    std::string errorMessage;

private:
    // Where expand inserted text from a game: one byte per byte of the name.
    std::string insertedMask;
};

}  // namespace orvanta::zol
