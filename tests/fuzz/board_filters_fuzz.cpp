// Fuzzes the board filters over the games of arbitrary PGN text: every game
// read (also one read with errors, as far as it was read) is run through one
// query that evaluates every board filter at every position, variations
// included. Boards set up by FEN tags may break every rule of the game; the
// filters must answer on each of them. The same query works on the texts of
// the tags (any bytes, made valid with U+FFFD) with the string filters, and
// counts positions in a dictionary.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "filters/filters.h"
#include "frontend/parser.h"
#include "pgn/pgn.h"
#include "tests/eval/board_filter_queries.h"

namespace {

using namespace orvanta;
using namespace orvanta::zol;

// Each true whatever its filters give, as the board filters' part is.
constexpr const char* stringFilters =
    "dictionary int --> int D "
    "if { D[ply] += 1 key z in D D[z] > 0 } 1 "
    "if { t = tag \"White\" str(t[0] t[-2:] t[1:3] # t currentfen ply) } 1 "
    "if { t = tag \"Black\" t[1] = \"x\" t[:-1] = lowercase t uppercase t[-1:] } 1 "
    "if { tag \"Event\" ~~ \"(\\w+)\\s*(\\d*)\" str(\\1 \\-2 \\2 \\-1) } 1 "
    "if { y = 0 while (tag \"Site\" ~~ \"\\w*\") y += indexof(\\0 tag \"Site\") } 1 "
    "if { replace(tag \"Round\" \"(.)(.?)\" \"$2$1\" -2) } 1 "
    "if { ascii tag \"Result\" ascii ply } 1 ";

struct Query {
    Query() {
        QuerySource source;
        source.addChunk("fuzz", stringFilters + testing::allBoardFiltersQuery());
        parsed = parser.parse(source);
        if (parser.errorSeen || parsed.root == nullptr) std::abort();
        initializeVariableSlots(parsed);
    }
    Parser parser;
    ParsedQuery parsed;
};

Query* query = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerFilterHandlers();
    query = new Query;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    PGN::PGNReader reader(in);
    EvalContext context;
    std::vector<MatchRecord> matches;
    Game game;
    for (int games = 0; games < 50; ++games) {
        game.reset();
        if (reader.readGame(game) == PGN::PGNParseStatus::EndOfInput) break;
        matches.clear();
        runGame(context, game, query->parsed, matches);
        // Every position matches: the query ends in `true` and nothing in it stops.
        if (matches.size() != context.positions.size()) std::abort();
    }
    return 0;
}
