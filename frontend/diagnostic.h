// Diagnostics: the messages a parse records (errors, warnings, infos, notes)
// and their rendering as a location header, the source line and a caret line.
//
// A Diagnostic is plain data; the parser decides which ones to keep
// (Parser::report) and the driver renders them after the parse. Rendering is
// separate so that run-time errors with a source position print the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/query_source.h"
#include "values/zol_string.h"

namespace orvanta::zol {

enum class Severity : std::uint32_t { Error = 0, Warning = 1, Info = 2, Note = 3 };

// "error", "warning", "info", "note"; "???" for any other code.
std::string_view severityName(Severity severity);

struct Diagnostic {
    Severity severity = Severity::Error;
    ZolString message;
    std::optional<std::uint64_t> position;  // byte offset of the caret
    std::vector<SourceRange> ranges;        // highlighted with '~', in order
};

// "name:line:col severity: message", a newline, then the source line holding
// the caret and the caret line under it (no final newline). Lines wider than
// 80 columns are cut to a 70-column window around the caret. Columns count
// characters: UTF-8 continuation bytes take no column. When the line is empty
// the header (with its newline) is the whole text.
std::string renderDiagnostic(const QuerySource& source, const Diagnostic& diagnostic);

}  // namespace orvanta::zol
