// Fuzzes the query parser over arbitrary text, the way --parse runs it: parse
// with nothing elided, render every diagnostic, print the query text, and dump
// the tree of a parse with everything elided, in ASCII and with colours and
// box-drawing glyphs. Besides surviving every input, a query that parses must
// print as a query that parses without error to the same tree and prints as
// itself.
//
// Every parse here has a hundredth of the parser's budget of sub-parses and
// scanned tokens. The budget bounds the time of a parse, but this build runs
// many times slower than a release build and parses an input up to eight
// times: with the full budget, three nested shifts of one piece take longer
// than the fuzzer's timeout. The end of the budget is reached all the same,
// only sooner.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filters/filters.h"
#include "line/parse.h"
#include "tests/support/parse_printout.h"

namespace {

using namespace orvanta::zol;
using namespace orvanta::zol::testing;

[[noreturn]] void fail(const std::string& fault, std::string_view text) {
    std::fwrite(fault.data(), 1, fault.size(), stderr);
    std::fputs("\n--- query:\n", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputs("\n", stderr);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerFilterHandlers();
    registerLineHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PrintoutOptions budget;
    budget.expansionLimit = maxExpansions / 100;
    budget.scanLimit = maxScannedTokens / 100;
    PrintoutOptions elided = budget;
    elided.omitElidedParens = elided.omitElidedBraces = elided.omitElidedAuxNodes = true;
    elided.warnLevel = 3;
    const Printout first = parsePrintout(text, elided);

    PrintoutOptions decorated = budget;
    decorated.ansiColors = decorated.consoleUnicode = true;
    if (const std::string fault = readBackFault(text, first, decorated); !fault.empty()) fail(fault, text);
    return 0;
}
