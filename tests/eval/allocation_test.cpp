// Once a context has run a game, running a game no longer than it allocates
// nothing: the table, the boards and the lists keep their capacity, and the
// values of designators, numbers and variables live off the heap. Counted
// with a replaced global operator new, which is why this test is a program of
// its own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/support/counting_new.h"

namespace orvanta::zol::testing {
using test::allocationCount;

namespace {

// The allocations of running `query` on the second game of `pgn`, after the
// first game has run on the same context.
std::size_t allocationsOfSecondGame(const std::string& query, const std::string& pgn) {
    PreparedQuery prepared;
    prepareQuery(prepared, query);
    EXPECT_EQ(prepared.diagnostics, "") << query;
    std::istringstream in(pgn);
    PGN::PGNReader reader(in);
    Game first;
    Game second;
    EXPECT_NE(reader.readGame(first), PGN::PGNParseStatus::EndOfInput);
    EXPECT_NE(reader.readGame(second), PGN::PGNParseStatus::EndOfInput);
    EvalContext context;
    std::vector<MatchRecord> matches;
    runGame(context, first, prepared.query, matches);
    matches.clear();
    const std::size_t before = allocationCount;
    runGame(context, second, prepared.query, matches);
    const std::size_t counted = allocationCount - before;
    EXPECT_FALSE(matches.empty()) << query;
    return counted;
}

TEST(Allocation, RunningAGameNoLongerThanTheLastAllocatesNothing) {
    const char* queries[] = {
        "Qh5 or K",
        "x = 0 loop { x += 1 x < 3 } y = [Qq] if x * 2 + 1 > 6 then y else k z = x % 2 - abs -4 z < 0",
        "{ K k } Ka1 or max(1 2 3) == 3",
        "function f(v) { v + 1 } f(2) > 2",
        "x = 3 sort min \"low\" x * 2 + abs -1",
        // Every filter is evaluated at every position: an `if` without `else` is true.
        "if check 1 if mate 1 if stalemate 1 if Q attacks k 1 if k attackedby [QB] 1 if pin 1 if ray (Q k) 1 "
        "if xray (Q b k) 1 if up 1 2 P 1 if diagonal -1 1 K 1 if between(K k) 1 if piece x in [QB] x attacks k 1 "
        "if square y in a-h4 type y > 0 1 if power . > 10 1 if passedpawns 1 if ~ . | K & k 1 if . in K 1 "
        "if file e4 == 5 1 if colortype e1 > 0 1 if wtm 1 if variantend 1 if makesquare(5 4) 1 "
        "if fen \"......../......../......../......../......../......../......../....K...\" 1 true",
    };
    const std::string games = std::string(gameD) + "\n" + gameA;
    for (const char* query : queries) EXPECT_EQ(allocationsOfSecondGame(query, games), 0u) << query;
}

}  // namespace
}  // namespace orvanta::zol::testing
