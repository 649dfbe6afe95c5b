// Fuzzes the query parser over arbitrary text, the way --parse runs it: parse
// with nothing elided, render every diagnostic, print the query text, and dump
// the tree of a parse with everything elided, in ASCII and with colours and
// box-drawing glyphs. Besides surviving every input, a query that parses must
// print as a query that parses without error and prints as itself.

#include <cctype>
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

[[noreturn]] void fail(const char* what, std::string_view text, const Printout& printout) {
    std::fprintf(stderr, "%s\n--- query:\n%.*s\n--- printout:\n%s\n", what,
                 static_cast<int>(text.size()), text.data(), printout.text().c_str());
    std::abort();
}

// Printed forms that are known not to read back as themselves: `~ ~x` prints
// `~~x`, which lexes as the match operator; `int` prints its operand in
// parentheses, which print again inside the next round; `find` prints
// `quiet` after its direction, where it is no longer looked for; and a
// backward `line` prints the constituents of its groups joined by "-->".
bool knownNotReparsable(std::string_view printed) {
    for (std::size_t at = printed.find("~~"); at != std::string_view::npos; at = printed.find("~~", at + 2))
        if (at + 2 < printed.size() && printed[at + 2] != ' ') return true;
    for (std::size_t at = printed.find("int("); at != std::string_view::npos; at = printed.find("int(", at + 4)) {
        const char before = at == 0 ? ' ' : printed[at - 1];
        if (!std::isalnum(static_cast<unsigned char>(before)) && before != '_' && before != '$') return true;
    }
    return printed.find("<-- quiet") != std::string_view::npos ||
           printed.find("--> quiet") != std::string_view::npos ||
           printed.find("<-- (") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerFilterHandlers();
    registerLineHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PrintoutOptions elided;
    elided.omitElidedParens = elided.omitElidedBraces = elided.omitElidedAuxNodes = true;
    elided.warnLevel = 3;
    const Printout first = parsePrintout(text, elided);
    if (first.error || knownNotReparsable(first.queryText)) return 0;

    PrintoutOptions decorated;
    decorated.ansiColors = decorated.consoleUnicode = true;
    const Printout again = parsePrintout(first.queryText, decorated);
    if (again.error) fail("the printed query does not parse", text, again);
    if (again.queryText != first.queryText) fail("the printed query prints otherwise", text, again);
    return 0;
}
