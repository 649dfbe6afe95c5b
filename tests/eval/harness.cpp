// The evaluation harness.

#include "tests/eval/harness.h"

#include <sstream>

#include "pgn/pgn.h"
#include "tests/chess/position_compare.h"
#include "values/format.h"

namespace orvanta::zol::testing {

namespace {

std::string utf8(const ZolString& text) { return text.toUtf8(); }

// Builds one SortRow per element of any range whose elements carry a `best` key and `comments`, so
// the sort and consecutivemoves tables share one conversion; an absent key becomes "" through
// keyText.
std::vector<SortRow> rowsOf(const auto& rows) {
    std::vector<SortRow> out;
    for (const auto& row : rows) out.push_back(SortRow{keyText(row.best), commentRows(row.comments)});
    return out;
}

// Snapshots what runGame left in the context and renderer for one game. The positions are read
// before the match loop, because the loop rewrites currentPositionId and leaves it at the last
// match's id.
GameRun collect(EvalContext& context, const ParsedQuery& query, const std::vector<MatchRecord>& matches,
                RecordingRenderer& renderer) {
    GameRun run;
    run.positions = positionRows(context);
    for (const MatchRecord& match : matches) {
        // The value is formatted against the board of its position.
        context.currentPositionId = match.node->positionId;
        run.matches.push_back(MatchRow{match.node->positionId, utf8(formatValueAt(match.value, context))});
    }
    run.comments = commentRows(context.comments);
    for (const RuntimeMessage& message : context.runtimeMessages) run.messages.push_back(messageRow(message));
    // The renderer is shared by every game of a run. After the move its vector is valid but
    // unspecified, so it is cleared to make sure the next game's `rendered` starts empty.
    run.rendered = std::move(renderer.messages);
    renderer.messages.clear();
    // These tables live on the query, not the context, and are read from whatever state the query
    // holds after this game.
    run.sortRows = rowsOf(query.sortRows);
    run.consecutivemovesRows = rowsOf(query.consecutivemovesRows);
    for (const TagEdit& edit : context.tagEdits) run.tagEdits.push_back(tagEditText(edit));
    for (const PositionEntry& entry : context.commentRemovals) run.commentRemovals.push_back(entry.positionId);
    run.hasVariations = context.hasVariations;
    run.maxPieceId = context.maxPieceId;
    return run;
}

// Every board of the context, read in order, without stacks.
std::vector<Position> copyOfBoards(const EvalContext& context) {
    std::vector<Position> boards;
    // The static_cast picks the PositionData base, so each copy holds only the board fields that
    // firstDifference compares. With madeBoards, indexing may rebuild a board before it is copied.
    for (std::size_t id = 0; id < context.boardSnapshots.size(); ++id)
        boards.emplace_back(static_cast<const PositionData&>(context.boardSnapshots[id]));
    return boards;
}

// The first of the game's own boards (ids up to lastPositionId) that differs
// from `before`, with the first field that differs.
std::string changedSnapshot(const std::vector<Position>& before, const EvalContext& context) {
    // Stops at lastPositionId or at the end of `before`, whichever comes first. With 5 boards
    // before and lastPositionId 7, only ids 0 to 4 are compared, so ids past the game's own table
    // are never checked.
    for (std::uint32_t id = 0; id <= context.lastPositionId && id < before.size(); ++id) {
        // An empty field name means the two boards agree. The first non-empty one gives text such
        // as "id 3: pieceIds".
        const std::string field = test::firstDifference(before[id], context.boardSnapshots[id]);
        if (!field.empty()) return "id " + std::to_string(id) + ": " + field;
    }
    return {};
}

// The boards of the game's table as a fresh build makes them; the game's
// board and current node are at its root.
std::vector<Position> freshSnapshots(const EvalContext& context, Game& game) {
    // Only searchVariations is carried over, so the rebuilt table has the same set of positions as
    // the run's, with every other option at its default.
    EvalContext fresh;
    fresh.searchVariations = context.searchVariations;
    buildPositionTable(fresh, game);
    return copyOfBoards(fresh);
}

// Reads every game of `pgn` and hands each to `visit` with its number.
template <class Visit>
void forEachGame(const std::string& pgn, Visit visit) {
    std::istringstream in(pgn);
    PGN::PGNReader reader(in);
    Game game;
    // The game is reset before each read so that nothing carries over from the previous one. Any
    // status other than EndOfInput, a failed read included, still hands the game to `visit`.
    for (std::uint32_t number = 1;; ++number) {
        game.reset();
        if (reader.readGame(game) == PGN::PGNParseStatus::EndOfInput) break;
        visit(game, number);
    }
}

}  // namespace

void RecordingRenderer::render(EvalContext&, const RuntimeMessage& message) {
    messages.push_back(messageRow(message));
}

void prepareQuery(PreparedQuery& prepared, const std::string& text, bool keepParentheses) {
    Parser& parser = prepared.parser;
    // keepParentheses turns all three elisions off together, so the tree keeps parentheses, braces
    // and auxiliary nodes.
    parser.elideParentheses = !keepParentheses;
    parser.elideBraces = !keepParentheses;
    parser.elideAuxNodes = !keepParentheses;
    QuerySource source;
    source.addChunk("query", text);
    prepared.query = parser.parse(source);
    for (const Diagnostic& diagnostic : parser.diagnostics) {
        // Only errors are collected; other severities never reach `diagnostics`, so a query with
        // only warnings still runs.
        if (diagnostic.severity == Severity::Error) prepared.diagnostics += renderDiagnostic(parser, diagnostic) + "\n";
    }
    // A parse that yields no root without reporting an error still fails, with the text "no tree".
    if (prepared.query.root == nullptr && prepared.diagnostics.empty()) prepared.diagnostics = "no tree";
    // Slots are prepared only for a query that parsed cleanly; a query with diagnostics is never
    // evaluated.
    if (prepared.diagnostics.empty()) initializeVariableSlots(prepared.query);
}

void applyOptions(EvalContext& context, const EvalOptions& options) {
    context.searchVariations = options.searchVariations;
    if (options.madeBoards) context.boardSnapshots.keepInFull(1, 3);
    context.quiet = options.quiet;
    context.smartComments = options.smartComments;
    context.commitLog = options.commitLog;
    context.keepAllBest = options.keepAllBest;
    context.asyncMessages = options.asyncMessages;
    context.asyncErrors = options.asyncErrors;
}

void applyQueryOptions(PreparedQuery& prepared, const EvalOptions& options) {
    ParsedQuery& query = prepared.query;
    query.pipes.timeouts = options.pipeTimeouts;
    query.fileAccessMutex = options.fileAccessMutex;
    // Cleared first, so a secure run leaves no stream table from an earlier call. Otherwise
    // sharedStreams wins over the query's own table.
    query.writefileStreams = nullptr;
    if (!options.secure) query.writefileStreams = options.sharedStreams ? options.sharedStreams : &prepared.streams;
}

QueryRun runQuery(const std::string& query, const std::string& pgn, const EvalOptions& options) {
    PreparedQuery prepared;
    prepareQuery(prepared, query, options.keepParentheses);
    return runPrepared(prepared, pgn, options);
}

QueryRun runPrepared(PreparedQuery& prepared, const std::string& pgn, const EvalOptions& options) {
    QueryRun run;
    run.diagnostics = prepared.diagnostics;
    // A query with diagnostics yields no games at all.
    if (!run.diagnostics.empty()) return run;
    RecordingRenderer renderer;
    applyQueryOptions(prepared, options);
    // The renderer is local to this call, so the pointer is reset at the end; otherwise it would
    // dangle in a prepared query that is run again.
    prepared.query.errorRenderer = &renderer;
    // One context serves every game, and runGame receives the game number. Only the match list is
    // cleared between games.
    EvalContext context;
    applyOptions(context, options);
    std::vector<MatchRecord> matches;
    forEachGame(pgn, [&](Game& game, std::uint32_t number) {
        context.gameNumber = number;
        matches.clear();
        runGame(context, game, prepared.query, matches);
        run.games.push_back(collect(context, prepared.query, matches, renderer));
        // Compares the boards the run left with those of a table built afresh from the same game,
        // after collect has read everything else.
        run.games.back().changedSnapshot = changedSnapshot(freshSnapshots(context, game), context);
    });
    prepared.query.errorRenderer = nullptr;
    return run;
}

PointRun evaluateAt(const std::string& query, const std::string& pgn, std::uint32_t positionId,
                    const std::vector<std::pair<std::string, std::uint32_t>>& positionVariables,
                    const EvalOptions& options, const BoardHook& hook) {
    PreparedQuery prepared;
    prepareQuery(prepared, query, options.keepParentheses);
    return evaluatePreparedAt(prepared, pgn, positionId, positionVariables, options, hook);
}

// Moves are split on whitespace, so an empty string plays nothing and returns true. The moves made
// before a failing word stay on the board.
bool playSan(Position& board, const std::string& san) {
    std::istringstream words(san);
    std::string word;
    while (words >> word) {
        Move move = InitialMoveWord;
        unsigned consumed = 0;
        if (board.parseMove(SanNotation, word.c_str(), move, consumed) != MoveParseSuccess) return false;
        board.makeMove(move);
    }
    return true;
}

PointRun evaluatePreparedAt(PreparedQuery& prepared, const std::string& pgn, std::uint32_t positionId,
                            const std::vector<std::pair<std::string, std::uint32_t>>& positionVariables,
                            const EvalOptions& options, const BoardHook& hook) {
    PointRun run;
    run.diagnostics = prepared.diagnostics;
    // The order of the test matters: a query that failed with "no tree" has a null root, and its
    // diagnostics return before the root is read. A query with no top-level filters gives an empty
    // PointRun.
    if (!run.diagnostics.empty() || prepared.query.root->filters.empty()) return run;
    ParsedQuery& parsed = prepared.query;
    applyQueryOptions(prepared, options);
    EvalContext context;
    applyOptions(context, options);
    forEachGame(pgn, [&](Game& game, std::uint32_t number) {
        // Later games are still read but are not evaluated.
        if (number != 1) return;
        prepareGame(context, game, parsed);
        for (const auto& [name, id] : positionVariables) {
            for (const VariableInfo& variable : parsed.variables) {
                // Every variable of that name gets the Position, and names the query does not
                // declare are ignored.
                if (variable.name == name) context.variables.valueSlot(variable.slot) = Value::makePosition(context.positions[id]);
            }
        }
        // Taken after the variables are set and before the hook, so the hook's own moves, which
        // are undone below, do not count as changes.
        const std::vector<Position> before = copyOfBoards(context);
        context.linePositionStack = options.lineRecords;
        context.currentPositionId = positionId;
        if (options.shrinkTable) context.positions.shrink_to_fit();
        // The undo depth is recorded before the hook. The loop below unmakes every move made on
        // this board since then, whether by the hook or by the evaluation.
        const std::size_t undone = context.boardSnapshots[positionId].undoStack.size();
        if (hook) hook(context.boardSnapshots[positionId]);
        Value value;
        evaluate(value, context, *parsed.root->filters.back(), game);
        // The boards may have moved: the chosen one is found by its id again.
        while (context.boardSnapshots[positionId].undoStack.size() > undone)
            context.boardSnapshots[positionId].unmakeMove();
        run.changedSnapshot = changedSnapshot(before, context);
        // A value of type Empty counts as no value; its formatted text is still recorded.
        run.hasValue = value.type() != ValueType::Empty;
        run.value = utf8(formatValueAt(value, context));
        if (value.type() == ValueType::Position) run.positionId = value.asPosition().positionId;
        run.comments = commentRows(context.comments);
        for (const SortCandidate& candidate : context.sortCandidates)
            run.candidates.push_back(SortRow{keyText(candidate.key), commentRows(candidate.comments)});
        for (const RuntimeMessage& message : context.runtimeMessages) run.messages.push_back(messageRow(message));
        for (const TagEdit& edit : context.tagEdits) run.tagEdits.push_back(tagEditText(edit));
        for (const PositionEntry& entry : context.commentRemovals) run.commentRemovals.push_back(entry.positionId);
        run.tableSize = context.positions.size();
        run.currentPositionId = context.currentPositionId;
        run.maxPieceId = context.maxPieceId;
    });
    return run;
}

std::string tagEditText(const TagEdit& edit) {
    if (edit.remove) return "remove " + utf8(edit.name);
    return "set " + utf8(edit.name) + "=" + utf8(edit.value);
}

std::string matchSummary(const QueryRun& run) {
    if (!run.diagnostics.empty()) return run.diagnostics;
    // Zero or several games give only the count, for example "games: 2".
    if (run.games.size() != 1) return "games: " + std::to_string(run.games.size());
    std::string text;
    for (const MatchRow& match : run.games[0].matches) {
        if (!text.empty()) text += ' ';
        text += std::to_string(match.id);
        // Matches at 0 with "true" and at 3 with "d1" give "0 3:d1".
        if (match.value != "true") text += ":" + match.value;
    }
    return text.empty() ? "none" : text;
}

bool readFirstGame(const std::string& pgn, Game& game) {
    std::istringstream in(pgn);
    PGN::PGNReader reader(in);
    game.reset();
    // Any status other than EndOfInput counts as a game, even if the read failed.
    return reader.readGame(game) != PGN::PGNParseStatus::EndOfInput;
}

std::vector<PositionRow> positionRows(const EvalContext& context) {
    std::vector<PositionRow> rows;
    for (const PositionEntry& entry : context.positions)
        rows.push_back(PositionRow{entry.positionId, entry.variationDepth, entry.virtualMainLine});
    return rows;
}

std::vector<CommentRow> commentRows(const std::vector<CommentRecord>& comments) {
    std::vector<CommentRow> rows;
    for (const CommentRecord& comment : comments)
        rows.push_back(CommentRow{comment.where.positionId, comment.kind, utf8(comment.text)});
    return rows;
}

MessageRow messageRow(const RuntimeMessage& message) {
    return MessageRow{message.kind, utf8(message.text), message.positionId, message.origin, message.location};
}

std::string keyText(const SortKey& key) {
    if (!key.value) return "";
    // Integer keys print in decimal; any other present key is taken to be a ZolString.
    if (const auto* number = std::get_if<std::int64_t>(&*key.value)) return std::to_string(*number);
    return utf8(std::get<ZolString>(*key.value));
}

std::ostream& operator<<(std::ostream& out, const PositionRow& row) {
    // Prints as "{3 depth 1 vml 0}".
    return out << "{" << row.id << " depth " << row.depth << " vml " << row.virtualMainLine << "}";
}

std::ostream& operator<<(std::ostream& out, const MatchRow& row) {
    return out << "{" << row.id << " " << row.value << "}";
}

std::ostream& operator<<(std::ostream& out, const CommentRow& row) {
    return out << "{" << row.id << " kind " << row.kind << " \"" << row.text << "\"}";
}

std::ostream& operator<<(std::ostream& out, const MessageRow& row) {
    out << "{kind " << row.kind << " \"" << row.text << "\" at " << row.positionId << " origin " << row.origin;
    // The location is printed only when the message has one.
    if (row.location) out << " location " << *row.location;
    return out << "}";
}

std::ostream& operator<<(std::ostream& out, const SortRow& row) {
    // Prints as {best "5" {0 kind 9 "t="}}, one entry for each comment.
    out << "{best \"" << row.best << "\"";
    for (const CommentRow& comment : row.comments) out << " " << comment;
    return out << "}";
}

}  // namespace orvanta::zol::testing
