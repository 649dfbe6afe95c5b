// EvalContext: the evaluation state of one thread. Every thread that
// evaluates a query owns one and reuses it for all its games: the option
// flags, the position table of the current game with one board per position,
// the lists the evaluation fills for the driver, and the variable
// environment. The evaluator (eval/) works on it through free functions; the
// value printer and the regular-expression services read it too.
#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <vector>

#include "chess/position.h"
#include "pgn/header.h"
#include "values/board_snapshots.h"
#include "values/comment_record.h"
#include "values/line_match.h"
#include "values/line_position_record.h"
#include "values/position_entry.h"
#include "values/regex.h"
#include "values/runtime_message.h"
#include "values/sort_candidate.h"
#include "values/tag_edit.h"
#include "values/variable_environment.h"

namespace orvanta::zol {

struct ParsedQuery;

struct EvalContext {
    // Option flags, copied from the driver's options before the first game.
    bool searchVariations = true;  // table the positions inside variations too
    bool quiet = false;            // no comments from find, echo, consecutivemoves, line
    // Comments made during an evaluation that ends false are taken back.
    bool smartComments = true;
    // With smartComments, sort candidates made during such an evaluation too.
    bool commitLog = true;
    // Equally good sort values keep their comments side by side.
    bool keepAllBest = false;
    bool asyncMessages = false;  // `message` renders at once instead of queueing
    bool asyncErrors = false;    // a run-time error is rendered at once as well

    // Table positions of all games this context ran.
    std::uint64_t positionsEvaluated = 0;
    // Position id (preorder number) of the position being evaluated; the
    // running count while the table is built.
    std::uint32_t currentPositionId = 0;
    // The driver's 1-based count of games read; 0 for begin and end bodies.
    std::uint32_t gameNumber = 1;
    // Id of the last entry the table build made; later entries are saved boards.
    std::uint32_t lastPositionId = 0;
    // The largest next-piece identity any line of the game reached.
    std::uint32_t maxPieceId = 0;
    bool headerRead = false;     // gameHeader holds this game's tags
    bool hasVariations = false;  // the table holds positions inside variations
    bool stopRequested = false;  // a run-time error stops the game after this position
    // The current game's header, filled from its tags when a filter first
    // needs it (see headerRead).
    GameHeader gameHeader;

    // The position table, indexed by position id: preorder, main line first.
    std::vector<PositionEntry> positions;
    // One board per entry of `positions`, same index, without undo history.
    BoardSnapshots boardSnapshots;
    std::vector<RuntimeMessage> runtimeMessages;  // queued for the driver
    std::vector<CommentRecord> comments;          // attached to this game's positions
    std::vector<TagEdit> tagEdits;                // settag and removetag requests, in order
    std::vector<SortCandidate> sortCandidates;    // proposed in this game
    // The line constituents being evaluated, innermost last.
    std::vector<LinePositionRecord> linePositionStack;
    // Per `nestban` line filter (keyed by its node), the ids of the positions
    // covered by the lines it found in this game, ascending.
    std::map<const void*, std::vector<std::uint32_t>> lineNestbanMarks;
    LineScratch lineScratch;  // the line matcher's reusable storage
    // Positions whose comments read from the input are to be dropped.
    std::vector<PositionEntry> commentRemovals;
    // Scratch of `find`, used as a stack by nested finds: each notes the
    // size, appends the positions it found and cuts back to the size noted.
    std::vector<PositionEntry> foundPositions;
    // The last regular-expression search, kept for the filters that read its
    // groups.
    RegexMatchState regexState;
    // Scratch buffers of the yorv filter, kept for their capacity: the
    // comments at the start of the game, and the stack of its tree walk.
    std::string yorvText;
    std::vector<const AnnotatedGameTreeNode*> yorvNodeStack;
    ParsedQuery* query = nullptr;  // not owned: the query being run
    VariableEnvironment variables;

    // Scratch stacks of the cases that play moves on the boards (`move`,
    // `imagine`). A case notes their sizes, appends, reads by index and cuts
    // them back before it returns; nested cases stack on top. They keep their
    // capacity from game to game.
    std::vector<Move> scratchMoves;
    std::vector<std::uint32_t> scratchPositionIds;

    const PositionEntry& currentEntry() const { return positions[currentPositionId]; }
    const Position& currentBoard() const { return boardSnapshots[currentPositionId]; }
    // The board of a position, to play moves on. Fetch it again after every
    // evaluation: the board may have been made anew meanwhile (see
    // BoardSnapshots); one with moves played on it stays where it is.
    Position& board(std::uint32_t positionId) { return boardSnapshots[positionId]; }
};

}  // namespace orvanta::zol
