// Fuzzes the PGN reader and writer. The first byte chooses the reading
// flags; the rest is the input. Besides surviving every input, every game
// must survive a round trip: written, read back without an error, and
// written again (keeping every comment) to the same text; and no error
// message may quote more than the first bytes of the input it echoes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "chess/echo_text.h"
#include "pgn/pgn.h"
#include "tests/pgn/game_text.h"

namespace {

using namespace orvanta;
using namespace orvanta::PGN;
using orvanta::PGN::testing::rewind;

void fail(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, first.c_str(), second.c_str());
    std::abort();
}

void checkRoundTrip(const std::string& written) {
    std::istringstream in(written);
    PGNReader reader(in);
    Game game;
    if (reader.readGame(game) != PGNParseStatus::Ok) {
        const std::string message = reader.errors.empty() ? "no game" : reader.errors.front().message;
        fail("the written game does not read back cleanly", written, message);
    }
    rewind(game);
    // Duplicate comments are dropped byte for byte, before their white space
    // is evened out: two comments that differed only in white space are both
    // written, read back equal, and the second would be dropped this time.
    PGNWriterOptions keepAll;
    keepAll.uniqueComments = false;
    std::string again;
    if (writeGame(again, keepAll, game) != written) fail("the second writing differs", written, again);
}

// An error message is a short fixed text around at most one echoed word.
void checkErrorLengths(const PGNReader& reader) {
    for (const PGNError& error : reader.errors)
        if (error.message.size() > echoLimit + 100) fail("an error message echoes too much input", error.message, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    PGNReader reader(in);
    reader.setNestedComments((data[0] & 1) != 0);
    reader.setEscapeAnywhere((data[0] & 2) != 0);
    reader.addVariantAlias("zz", Atomic);
    reader.skipByteOrderMark();
    Game game;
    std::string written;
    for (;;) {
        game.reset();
        if (reader.readGame(game) == PGNParseStatus::EndOfInput) return 0;
        checkErrorLengths(reader);
        rewind(game);
        checkRoundTrip(writeGame(written, PGNWriterOptions{}, game));
    }
}
