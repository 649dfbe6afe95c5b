// The evaluation harness: query text and PGN text in, what the evaluator made
// of every game out. Every evaluator test goes through it.
//
// runQuery parses the query as the run does (or, with keepParentheses, as
// the first parse does), prepares the variable slots, reads the games one by
// one and calls runGame with game numbers from 1. evaluateAt evaluates the
// last top-level filter of a query at one chosen position, after setting
// named variables to the Position values of chosen ids.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "eval/eval.h"
#include "frontend/parser.h"

namespace orvanta::zol::testing {

struct EvalOptions {
    bool searchVariations = true;
    bool quiet = false;
    bool smartComments = true;
    bool commitLog = true;
    bool keepAllBest = false;
    bool asyncMessages = false;
    bool asyncErrors = false;
    // Parse as the first parse does: parentheses, braces around one filter,
    // function definitions and query headers stay in the tree.
    bool keepParentheses = false;
    // What the driver hands a query. Without secure, the query writes to
    // `sharedStreams`, or when that is null to its PreparedQuery's own table.
    bool secure = false;
    WritefileStreams* sharedStreams = nullptr;
    std::mutex* fileAccessMutex = nullptr;
    // Long enough for a program's start on a busy machine: the programs of
    // these tests always answer.
    std::array<std::uint32_t, 2> pipeTimeouts{60000, 60000};
    // evaluateAt: release the spare capacity of the position table before
    // evaluating, so that any growth moves it.
    bool shrinkTable = false;
    // Keep only the root's board and those of every third ply in full, so
    // that most boards are made anew when read, and some again and again.
    bool madeBoards = false;
    // The second entry pushes these on the context's line stack, in order,
    // before it evaluates (standing in for a line filter's matcher).
    std::vector<LinePositionRecord> lineRecords{};
};

struct PositionRow {
    std::uint32_t id = 0;
    std::uint32_t depth = 0;
    std::uint32_t virtualMainLine = 0;
    bool operator==(const PositionRow&) const = default;
};

struct MatchRow {
    std::uint32_t id = 0;
    std::string value;  // display text
    bool operator==(const MatchRow&) const = default;
};

struct CommentRow {
    std::uint32_t id = 0;
    std::int32_t kind = 0;
    std::string text;
    bool operator==(const CommentRow&) const = default;
};

struct MessageRow {
    std::int32_t kind = 0;
    std::string text;
    std::uint32_t positionId = 0;
    std::int32_t origin = 0;
    std::optional<std::uint64_t> location;
    bool operator==(const MessageRow&) const = default;
};

// A row of the sort or consecutivemoves table after a game, or a candidate:
// the value as text ("" when absent) and its comments.
struct SortRow {
    std::string best;
    std::vector<CommentRow> comments;
    bool operator==(const SortRow&) const = default;
};

// A tag edit as text: "set Name=value" or "remove Name".
std::string tagEditText(const TagEdit& edit);

struct GameRun {
    std::vector<PositionRow> positions;
    std::vector<MatchRow> matches;
    std::vector<CommentRow> comments;
    std::vector<MessageRow> messages;  // queued
    std::vector<MessageRow> rendered;  // given to the renderer
    std::vector<SortRow> sortRows;
    std::vector<SortRow> consecutivemovesRows;
    std::vector<std::string> tagEdits;            // in order, as tagEditText writes them
    std::vector<std::uint32_t> commentRemovals;  // position ids, in order
    bool hasVariations = false;
    std::uint32_t maxPieceId = 0;
    // The first board of the game's own positions that the run left changed,
    // and the first field that differs ("id 3: pieceIds"); empty when none.
    std::string changedSnapshot;
    bool operator==(const GameRun&) const = default;
};

struct QueryRun {
    std::string diagnostics;  // the parse's messages; empty when it succeeded
    std::vector<GameRun> games;
    bool operator==(const QueryRun&) const = default;
};

// A renderer that keeps what it is given.
class RecordingRenderer final : public ZOLErrorRenderer {
public:
    void render(EvalContext& context, const RuntimeMessage& message) override;
    std::vector<MessageRow> messages;
};

// A query parsed for evaluation, with its slots prepared. `diagnostics` is
// empty when the parse succeeded.
struct PreparedQuery {
    // `owner` opens the files of readfile and writefile; none opens them plainly.
    explicit PreparedQuery(FileOwner* owner = nullptr) : streams(owner) {}
    WritefileStreams streams;  // the open files of writefile, kept across runs
    Parser parser;
    ParsedQuery query;
    std::string diagnostics;
};
void prepareQuery(PreparedQuery& prepared, const std::string& text, bool keepParentheses = false);

void applyOptions(EvalContext& context, const EvalOptions& options);
// Gives the query its time-outs, stream table and lock, as the driver does.
void applyQueryOptions(PreparedQuery& prepared, const EvalOptions& options);

QueryRun runQuery(const std::string& query, const std::string& pgn, const EvalOptions& options = {});
// runQuery on a query already prepared (and perhaps changed by the test).
QueryRun runPrepared(PreparedQuery& prepared, const std::string& pgn, const EvalOptions& options = {});

// What evaluateAt gives: the value (its text, and the id of a Position), the
// comments, sort candidates, messages and edit requests made, and the state
// of the table afterwards.
struct PointRun {
    std::string diagnostics;
    bool hasValue = false;
    std::string value;
    std::optional<std::uint32_t> positionId;
    std::vector<CommentRow> comments;
    std::vector<SortRow> candidates;
    std::vector<MessageRow> messages;  // queued
    std::vector<std::string> tagEdits;
    std::vector<std::uint32_t> commentRemovals;
    std::size_t tableSize = 0;  // entries of the position table
    std::uint32_t currentPositionId = 0;
    std::uint32_t maxPieceId = 0;
    // As GameRun::changedSnapshot, for the evaluation at the position.
    std::string changedSnapshot;
};

// Stands in for `imagine`: changes the board of the chosen position before
// evaluateAt evaluates (by making moves on it); every move it made is taken
// back afterwards.
using BoardHook = std::function<void(Position& board)>;
// Plays the moves of `san` (blank-separated) on `board`; false at the first
// one that does not read.
bool playSan(Position& board, const std::string& san);

PointRun evaluateAt(const std::string& query, const std::string& pgn, std::uint32_t positionId,
                    const std::vector<std::pair<std::string, std::uint32_t>>& positionVariables,
                    const EvalOptions& options = {}, const BoardHook& hook = {});
// evaluateAt on a query already prepared (and perhaps changed by the test).
PointRun evaluatePreparedAt(PreparedQuery& prepared, const std::string& pgn, std::uint32_t positionId,
                            const std::vector<std::pair<std::string, std::uint32_t>>& positionVariables,
                            const EvalOptions& options = {}, const BoardHook& hook = {});

// The matches of a one-game run as "id" for a true value and "id:value"
// otherwise, blank-separated; "none" when nothing matched. A run that did
// not parse, or did not hold one game, gives what went wrong.
std::string matchSummary(const QueryRun& run);

// Reads the first game of `pgn` into `game`; false when it holds none.
bool readFirstGame(const std::string& pgn, Game& game);

// The rows of a context, for tests that drive the evaluator themselves.
std::vector<PositionRow> positionRows(const EvalContext& context);
std::vector<CommentRow> commentRows(const std::vector<CommentRecord>& comments);
MessageRow messageRow(const RuntimeMessage& message);
std::string keyText(const SortKey& key);

// Failure messages that show the rows.
std::ostream& operator<<(std::ostream& out, const PositionRow& row);
std::ostream& operator<<(std::ostream& out, const MatchRow& row);
std::ostream& operator<<(std::ostream& out, const CommentRow& row);
std::ostream& operator<<(std::ostream& out, const MessageRow& row);
std::ostream& operator<<(std::ostream& out, const SortRow& row);

}  // namespace orvanta::zol::testing
