// One run of the program: the stages of runDriver from the first parse of
// the query on, and the texts of its closing reports.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "driver/options.h"
#include "driver/run_state.h"

namespace orvanta::zol {

// The whole run after the command line: true for a successful run or
// inspection exit (status 0), false for any failure (status 1).
bool runDriver(ZOLDriverOptions& options);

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

// The persistent variables but the quiet ones (dictionaries only with
// showDictionaries), one line per output file, and the total line unless
// there is exactly one file.
std::string closingReports(const RunResults& results, const std::map<std::string, OutputFileCounts>& statistics,
                           bool showDictionaries);

}  // namespace orvanta::zol
