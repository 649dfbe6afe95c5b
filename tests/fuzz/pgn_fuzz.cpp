// Fuzzes the PGN lexer, game loop and splitter. The first byte chooses the
// reading flags; the rest is the input. Besides surviving every input, the
// splitter must agree with the parser: cutting the input into game texts and
// parsing each text from its start location reports exactly what parsing
// the whole input reports. A run with rejected moves and variations covers
// the loop's recovery paths.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "tests/pgn/recording_parser.h"
#include "tests/pgn/split_agreement.h"

namespace {

using namespace orvanta::PGN;
using namespace orvanta::PGN::testing;

void checkAgreement(const std::string& input, ReadingFlags flags) {
    const std::string difference = firstDifference(directLog(input, flags), splitLog(input, flags));
    if (difference.empty()) return;
    std::fprintf(stderr, "splitter and parser disagree: %s\n", difference.c_str());
    std::abort();
}

void parseRejecting(const std::string& input, ReadingFlags flags) {
    std::istringstream in(input);
    RecordingParser parser(in);
    configure(parser, flags);
    parser.rejectMoves = {"Nf3", "e5", "d4"};
    parser.rejectVariations = flags.nestedComments;
    parser.skipByteOrderMark();
    parser.parseAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ReadingFlags flags{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkAgreement(input, flags);
    parseRejecting(input, flags);
    return 0;
}
