// Turning a matching game into an output game: the comment removals the
// query asked for, the header comments, the match-string comments, the sort
// comments and keys, the query's own comments and tag edits, and the PGN
// text. The same steps run in every game loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/game_order.h"
#include "driver/options.h"
#include "pgn/game.h"
#include "pgn/writer.h"
#include "values/eval_context.h"
#include "values/match_record.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// The writer settings of output games, from the options.
PGN::PGNWriterOptions outputWriterOptions(const ZOLDriverOptions& options);

// What a game loop takes from the options once for all its games.
struct AnnotationSettings {
    bool silent = false;
    bool silentOrNoHeader = false;
    bool writeMatchString = false;  // not quiet, and the match string not empty
    std::string matchString;
    bool sortByMatchCount = false;
    bool allowRemoveComment = true;
    bool allowRemoveTag = true;
    bool allowSetTag = true;
    bool writeText = true;  // false in a dry run
    PGN::PGNWriterOptions writer;
};
AnnotationSettings annotationSettings(const ZOLDriverOptions& options);

// Whether annotateGame gives every game its number as its only sort key, so
// that the run's games go out in input order.
bool gamesKeepInputOrder(const ZOLDriverOptions& options, const ParsedQuery& query);

// Annotates `game`, which matched at `matches`, as game number `gameNumber`
// (removing the input comments and editing the tags as the query asked)
// and returns it as a MatchingGame: its sort keys (the sort rows, the match
// count when sorting by it, then the game number) and its PGN text, written
// from the root (none in a dry run, which writes nothing). The game's tree,
// tags and board are changed.
MatchingGame annotateGame(const AnnotationSettings& settings, const EvalContext& context,
                          const ParsedQuery& query, Game& game, const std::vector<MatchRecord>& matches,
                          std::uint32_t gameNumber);

}  // namespace orvanta::zol
