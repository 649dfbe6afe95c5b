// Fuzzes the board filters over the games of arbitrary PGN text: every game
// read (also one read with errors, as far as it was read) is run through one
// query that evaluates every board filter at every position, variations
// included. Boards set up by FEN tags may break every rule of the game; the
// filters must answer on each of them. The same query works on the texts of
// the tags (any bytes, made valid with U+FFFD) with the string filters, and
// counts positions in a dictionary, and plays moves on the boards with the
// move filter, imagine and a transform, and walks the tree with line filters.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "filters/filters.h"
#include "frontend/parser.h"
#include "line/line.h"
#include "pgn/pgn.h"
#include "tests/eval/pgn_fuzz_query.h"

namespace {

using namespace orvanta;
using namespace orvanta::zol;

struct Query {
    Query() {
        QuerySource source;
        source.addChunk("fuzz", testing::pgnFuzzQuery());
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
    registerLineHandlers();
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
