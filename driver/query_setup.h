// Setting up a query for a run, shared by the main thread, the workers and
// the queries of output names: parsing it, printing its diagnostics and its
// parse, connecting it to what it works with, and the evaluation flags of
// its context.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "driver/options.h"
#include "driver/runtime_messages.h"
#include "frontend/parser.h"
#include "values/eval_context.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// Parses `source` with the given elisions.
ParsedQuery parseQuery(Parser& parser, const QuerySource& source, bool parens, bool braces, bool auxNodes);

// The parser's diagnostics as printed at `warnLevel`, each followed by a
// newline and, with `injectionNotes`, when its caret lies in text injected
// by an option, by the note that names the option. Warnings show from level 2, infos from level
// 3, errors always; a note right after a hidden message is hidden with it.
std::string printedDiagnostics(const Parser& parser, std::uint32_t warnLevel, bool injectionNotes = true);

// The --parse exit after a first parse without error: the query text of
// `first` (nothing elided), then the tree of a second parse with the omit
// settings of the options. When the second parse fails, its diagnostics
// take the place of both, and the result is false.
bool parseExit(Parser& parser, const ParsedQuery& first, const ZOLDriverOptions& options,
               std::string& out);

// The parse for the run: all three elisions on. When it records an error,
// the result is false and, with `printErrors`, its diagnostics are printed
// as the first parse's are; otherwise the query's variable slots are
// prepared.
bool parseForRun(Parser& parser, const ZOLDriverOptions& options, ParsedQuery& query, bool printErrors = true);

// Hands a query for the run what it works with: the command-pipe time-outs,
// `renderer`, the lock of the file filters (none for a query that never runs
// beside another thread's) and, unless in secure mode, the writefile streams.
void connectQuery(ParsedQuery& query, const ZOLDriverOptions& options, DraviErrorRenderer& renderer,
                  std::mutex* fileAccess);

// Copies the options' evaluation flags into `context`.
void copyContextFlags(const ZOLDriverOptions& options, EvalContext& context);

}  // namespace orvanta::zol
