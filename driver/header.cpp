// Applying the query header.

#include "driver/header.h"

namespace orvanta::zol {

namespace {

// Clamps a header number into the 32-bit fields instead of cutting it to its low bits: -5 gives 0,
// 5000000000 gives 4294967295, and 40 stays 40.
std::uint32_t headerBound(std::int64_t bound) {
    if (bound < 0) return 0;
    if (bound > 0xffffffffLL) return 0xffffffffU;
    return static_cast<std::uint32_t>(bound);
}

// Marks the count as given, so a sortmatchcount range after a matchcount one in the same header
// leaves the matchcount range in place.
void takeMatchCount(const HeaderRange& range, ZOLDriverOptions& options) {
    options.matchCountGiven = true;
    options.minMatchCount = headerBound(range.first);
    options.maxMatchCount = headerBound(range.second);
}

}  // namespace

void applyQueryHeader(const ZolHeaderNode* header, ZOLDriverOptions& options) {
    if (header == nullptr) return;
    // Each setting is taken only when the command line left its field empty or its Given flag
    // false.
    if (header->input && options.inputFile.empty()) options.inputFile = *header->input;
    // Output named by the header always truncates, even though the header cannot ask for append
    // mode.
    if (header->output && options.outputFile.empty()) {
        options.outputFile = *header->output;
        options.outputFromHeader = true;
        options.appendOutput = false;
    }
    if (header->matchcount && !options.matchCountGiven) takeMatchCount(*header->matchcount, options);
    if (header->gamenumber && !options.gameNumberGiven) {
        options.firstGame = headerBound(header->gamenumber->first);
        options.lastGame = headerBound(header->gamenumber->second);
    }
    // With quiet already set, neither flag is read; silent turns on quiet as well, as the --silent
    // option does.
    if (!options.quietMode) {
        if (header->silent) options.silentMode = options.quietMode = true;
        if (header->quiet) options.quietMode = true;
    }
    // The header can only turn variation search on; --mainline sets variationsGiven and so keeps
    // it off.
    if (header->variations && !options.variationsGiven) options.searchVariations = true;
    if (header->matchstring && !options.matchStringGiven) options.matchString = *header->matchstring;
    if (header->sortMatchcount) {
        options.sortByMatchCount = true;
        if (!options.matchCountGiven) takeMatchCount(*header->sortMatchcount, options);
    }
    // The flag is set here too, so applying the header again cannot change the result.
    if (header->result && !options.requiredResultGiven) {
        options.requiredResult = static_cast<std::uint32_t>(*header->result);
        options.requiredResultGiven = true;
    }
}

}  // namespace orvanta::zol
