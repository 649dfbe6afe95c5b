// The two ways the driver reads an input, as event logs: one parser over the
// whole input, and a splitter cutting game texts that are each parsed by a
// parser of their own, starting at the location where the text began. The
// two logs must be equal whichever moves and variations the parsers reject,
// since the splitter cannot know.
#pragma once

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/pgn/recording_parser.h"

namespace orvanta::PGN::testing {

struct ReadingFlags {
    bool nestedComments = false;
    bool escapeAnywhere = true;
};

inline void configure(PGNParser& parser, ReadingFlags flags) {
    parser.setNestedComments(flags.nestedComments);
    parser.setEscapeAnywhere(flags.escapeAnywhere);
}

// What the parsers of both logs reject, as a reader rejects illegal moves
// (see RecordingParser).
struct Rejections {
    std::set<std::string> moves;
    bool variations = false;
    bool oddHashes = false;
};

inline void configure(RecordingParser& parser, ReadingFlags flags, const Rejections& rejections) {
    configure(parser, flags);
    parser.rejectMoves = rejections.moves;
    parser.rejectVariations = rejections.variations;
    parser.rejectOddHashes = rejections.oddHashes;
}

// Every game of the input read by one parser; the final end-of-input report
// is left out.
inline std::vector<std::string> directLog(const std::string& input, ReadingFlags flags,
                                          const Rejections& rejections = {}) {
    std::istringstream in(input);
    RecordingParser parser(in, RecordingParser::Detail::Full);
    configure(parser, flags, rejections);
    parser.skipByteOrderMark();
    parser.parseAll();
    parser.log.resize(parser.log.size() - 2);
    return parser.log;
}

inline std::vector<std::string> splitLog(const std::string& input, ReadingFlags flags,
                                         const Rejections& rejections = {}) {
    std::istringstream in(input);
    PGNParser splitter(in);
    configure(splitter, flags);
    splitter.skipByteOrderMark();
    std::vector<std::string> log;
    std::string text;
    for (;;) {
        const PGNLocation start = splitter.location;
        if (!splitter.readGameText(text)) return log;
        std::istringstream gameIn(text);
        RecordingParser worker(gameIn, RecordingParser::Detail::Full);
        configure(worker, flags, rejections);
        worker.location = start;
        const PGNParseStatus status = worker.parseGame();
        log.insert(log.end(), worker.log.begin(), worker.log.end());
        log.push_back("status " + std::to_string(static_cast<int>(status)));
    }
}

// Empty when the logs agree, else the first place where they part.
inline std::string firstDifference(const std::vector<std::string>& direct, const std::vector<std::string>& split) {
    for (std::size_t i = 0; i < std::max(direct.size(), split.size()); ++i) {
        const std::string a = i < direct.size() ? direct[i] : "(nothing)";
        const std::string b = i < split.size() ? split[i] : "(nothing)";
        if (a != b) return "event " + std::to_string(i) + ": direct '" + a + "', split '" + b + "'";
    }
    return "";
}

}  // namespace orvanta::PGN::testing
