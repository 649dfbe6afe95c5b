// Fuzzes the PGN lexer, game loop and splitter. The first byte chooses the
// reading flags and whether every variation is rejected; the rest is the
// input. Besides surviving every input, the splitter must agree with the
// parser: cutting the input into game texts and parsing each text from its
// start location reports exactly what parsing the whole input reports. That
// must hold for parsers that accept every move and variation, and for
// parsers that reject about half of them, as a reader rejects illegal moves,
// since the splitter cannot know which are rejected. The rejecting run also
// covers the loop's recovery paths.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pgn/pgn.h"
#include "tests/pgn/split_agreement.h"

namespace {

using namespace orvanta::PGN;
using namespace orvanta::PGN::testing;

void checkAgreement(const std::string& input, ReadingFlags flags, const Rejections& rejections,
                    const char* parse) {
    const std::string difference =
        firstDifference(directLog(input, flags, rejections), splitLog(input, flags, rejections));
    if (difference.empty()) return;
    std::fprintf(stderr, "splitter and parser disagree (%s): %s\n", parse, difference.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ReadingFlags flags{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkAgreement(input, flags, {}, "accepting every move");
    const Rejections rejecting{{"Nf3", "e5", "d4"}, (data[0] & 4) != 0, true};
    checkAgreement(input, flags, rejecting, "rejecting moves");
    return 0;
}
