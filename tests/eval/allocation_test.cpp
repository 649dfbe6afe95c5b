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
std::size_t allocationsOfSecondGame(const std::string& query, const std::string& pgn, bool variations = true) {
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
    context.searchVariations = variations;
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
        "move previous from P",
        // The first game captures nothing and gives no check with these
        // queens: the queries match everywhere so that the list of matches
        // has grown in the first game too.
        "move capture . or true",
        "flip Qh5",
        "move legal count : check",
        "imagine piece Q --> [d4,e4] : check or true",
        "move legal count : move legal count : true",
        "imagine piece Q --> [d4,e4] : move legal count : Q",
    };
    const std::string games = std::string(gameD) + "\n" + gameA;
    for (const char* query : queries) EXPECT_EQ(allocationsOfSecondGame(query, games), 0u) << query;
}

TEST(Allocation, PositionsFindAndEchoAllocateNothing) {
    const char* queries[] = {
        "parent : { depth >= 0 ply >= 0 movenumber > 0 halfmoveclock >= 0 gamenumber > 0 positionid >= 0 } or initial",
        "(mainline or variation) virtualmainline or terminal or initial",
        "child : position 0 : initialposition : currentposition : initial",
        "child(1) : variation or ancestor(initialposition currentposition)",
        "descendant(currentposition initialposition) or lca(initialposition currentposition) : initial",
        "parent < currentposition",
        "find quiet nc6",
        "find quiet <-- Pe2",
        "find quiet all nc6",
        "find quiet 1 9 nc6",
        "find quiet <-- all Pe2",
        "echo quiet (s t) s < t",
        "echo quiet (s t) in all t : positionid",
    };
    const std::string games = std::string(gameD) + "\n" + gameA;
    for (const char* query : queries) {
        EXPECT_EQ(allocationsOfSecondGame(query, games), 0u) << query;
        EXPECT_EQ(allocationsOfSecondGame(query, games, false), 0u) << query << " without variations";
    }
}

// The header is read once per game, not once per position.
TEST(Allocation, TheHeaderIsReadOncePerGame) {
    const std::string tagsOnly = std::string(gameT).substr(0, std::string(gameT).find("\n\n")) + "\n\n0-1\n";
    const std::string query = "event \"Open\"";
    const std::size_t withMoves = allocationsOfSecondGame(query, std::string(gameT) + "\n" + gameT);
    const std::size_t withoutMoves = allocationsOfSecondGame(query, std::string(gameT) + "\n" + tagsOnly);
    EXPECT_GT(withoutMoves, 0u);
    EXPECT_LE(withMoves, withoutMoves);
}

// The line matcher takes its sets and lists from the context's spares.
TEST(Allocation, LineFiltersOnAGameNoLongerThanTheLast) {
    const std::string game = "1. e4 e5 2. Bc4 Bc5 3. Bxf7+ Kxf7 4. Qh5+ g6 5. Qxe5 *\n";
    for (const char* query : {"line quiet --> check --> not check", "initial line quiet --> true+"})
        EXPECT_EQ(allocationsOfSecondGame(query, game + "\n" + game), 0u) << query;
}

}  // namespace
}  // namespace orvanta::zol::testing
