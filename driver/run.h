// One run of the program: reading the query file, and the stages of
// runDriver from the first parse of the query on.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "driver/options.h"
#include "driver/run_state.h"
#include "driver/runtime_messages.h"
#include "frontend/parser.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// The text of the query file `name`, looked up along the search path (and
// with ".zol" appended when a name without a "." is not found). An empty
// result means failure, with the message in `error`.
std::string readQueryFile(const std::string& name, std::string& error);

// The whole run after the command line: true for a successful run or
// inspection exit (status 0), false for any failure (status 1).
bool runDriver(ZOLDriverOptions& options);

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

// The output name used when none is given: the query file's name without its
// directory and its last extension ("zoldefault" when that leaves nothing),
// then "-out.pgn".
std::string defaultOutputName(const std::string& queryFile);

// count / seconds as a whole number: 0 unless seconds is positive, and
// clamped to the 64-bit range.
std::int64_t ratePerSecond(double count, double seconds);

// The last line of a run: "Analyzed G games with P positions in S seconds
// using T threads (g g/s, p p/s)", singular forms where the number is 1.
std::string summaryLine(std::uint32_t games, std::uint64_t positions, double seconds, std::uint32_t threads);

// The persistent variables (dictionaries only with showDictionaries), one
// line per output file, and the total line unless there is exactly one file.
std::string closingReports(const RunResults& results, const std::map<std::string, OutputFileCounts>& statistics,
                           bool showDictionaries);

}  // namespace orvanta::zol
