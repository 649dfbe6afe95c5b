// Once a context has run a study, running it again with a Boolean or Numeric
// yorv command allocates no more than reading its header record does: the
// start comments and the tree walk's stack reuse the context's buffers.
// Counted with a replaced global operator new, which is why this test is a
// program of its own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pgn/header.h"
#include "pgn/pgn.h"
#include "tests/eval/harness.h"
#include "tests/pgn/files.h"
#include "tests/support/counting_new.h"

namespace orvanta::zol::testing {
using test::allocationCount;

namespace {

TEST(YorvAllocation, RunningAStudyAgainAllocatesNoMoreThanItsHeader) {
    std::istringstream in(PGN::testing::readFile(DRAVI_TEST_DATA "/studies.pgn"));
    PGN::PGNReader reader(in);
    Game game;
    ASSERT_NE(reader.readGame(game), PGN::PGNParseStatus::EndOfInput);

    std::size_t before = allocationCount;
    {
        GameHeader header;
        GameHeader::fromTags(game.tags, header);
    }
    const std::size_t headerAllocations = allocationCount - before;

    const char* commands[] = {
        "\"<cook>\"", "\"<eg>\"", "\"<main>\"", "\"<or>\"", "\"<minor_dual>\"", "mainline", "variation", "cooked",
        "sound",      "unsound",  "dual",       "award",    "award max",        "sortable", "special",   "hm",
        "egdiagram",  "C",        "M",          "V",        "\"(s)\"",          "AN",       "TW",        "U2",
    };
    for (const char* command : commands) {
        PreparedQuery prepared;
        prepareQuery(prepared, std::string("yorv ") + command);
        ASSERT_EQ(prepared.diagnostics, "") << command;
        EvalContext context;
        std::vector<MatchRecord> matches;
        runGame(context, game, prepared.query, matches);
        matches.clear();
        before = allocationCount;
        runGame(context, game, prepared.query, matches);
        EXPECT_LE(allocationCount - before, headerAllocations) << command;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
