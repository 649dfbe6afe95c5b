// The game loop. Each step of a game is one function; the single-threaded
// loop and a worker run them in the two orders listed at the end of the
// file. A step says whether the game goes on, the loop takes the next game,
// or the loop ends.

#include "driver/game_loop.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/annotate.h"
#include "driver/console.h"
#include "driver/game_batch.h"
#include "driver/ordered_output.h"
#include "driver/output.h"
#include "driver/output_names.h"
#include "driver/runtime_messages.h"
#include "driver/run_state.h"
#include "eval/context.h"
#include "pgn/reader.h"

namespace orvanta::zol {

namespace {

// Shows a worker's game text to its reader without copying it again.
class GameTextBuffer final : public std::streambuf {
public:
    void show(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
};

// What the loop keeps from game to game.
struct GameLoop {
    GameLoop(std::istream& input, const ZOLDriverOptions& options, ParsedQuery& query, EvalContext& context,
             const DraviErrorRenderer& renderer, GameTextBuffer* texts)
        : options(options),
          query(query),
          context(context),
          renderer(renderer),
          texts(texts),
          reader(input),
          settings(annotationSettings(options)),
          step(options.lineIncrement),
          dotStep(options.lineIncrement / 10) {}

    bool worker() const { return texts != nullptr; }

    const ZOLDriverOptions& options;
    ParsedQuery& query;
    EvalContext& context;
    const DraviErrorRenderer& renderer;
    GameTextBuffer* texts;  // a worker's: where its reader reads the game text; null in the single-threaded loop
    Game game;
    PGN::PGNReader reader;
    std::vector<MatchRecord> matches;
    AnnotationSettings settings;
    std::uint32_t step;     // progress: the bracketed game number every `step` games
    std::uint32_t dotStep;  // ... and a dot every `dotStep` games
    std::uint32_t skipped = 0;
    OutputNameFormat names;  // this loop's own, for per-game names
    std::string name;        // the current game's output name

    // The game at hand.
    std::uint32_t gameNumber = 0;
    PGN::PGNParseStatus status = PGN::PGNParseStatus::Ok;
    bool unknownVariantSkip = false;

    // A worker's own: the game texts it took from the splitter and the one
    // at hand, its totals, persistent variables and (when they are collected
    // for the final sort) games with their counts per output file, and
    // whether it evaluated a game.
    GameTextBatch batch;
    bool batchOpen = false;  // taken, and not handed in to orderedOutput yet
    BatchGame taken;
    RunResults results;
    std::map<std::string, OutputFileCounts> fileCounts;
    bool evaluatedGame = false;
};

enum class Next {
    Go,        // the game goes on to the next step
    NextGame,  // the game is done
    Stop,      // the loop ends
};

using Step = Next (*)(GameLoop&);

void setUpReader(PGN::PGNReader& reader, const ZOLDriverOptions& options) {
    reader.setEscapeAnywhere(true);
    reader.setNestedComments(options.nestedComments);
    for (const auto& [name, variant] : options.variantAliases) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reader.customVariantAliases[lower] = variant;
    }
}

// Single-threaded step 1: the number the next game is about to get, which
// a failure while it is reset or read names, and a fresh game; the reader
// clears its own state. This loop alone takes games from the input, one a
// round, so it counts them itself, without the lock.
Next resetGame(GameLoop& loop) {
    ++loop.gameNumber;
    loop.game.reset();
    return Next::Go;
}

// Holds gameReaderMutex. It is held for one batch's scan at a time, some
// tens of microseconds, so a worker that finds it taken tries again a while
// before it sleeps: putting a thread to sleep and waking it costs more than
// that.
class DRAVI_SCOPED_CAPABILITY GameReaderLock {
public:
    GameReaderLock() DRAVI_ACQUIRE(gameReaderMutex) { lock(); }
    ~GameReaderLock() DRAVI_RELEASE() { gameReaderMutex.unlock(); }
    GameReaderLock(const GameReaderLock&) = delete;
    GameReaderLock& operator=(const GameReaderLock&) = delete;

private:
    static void lock() DRAVI_ACQUIRE(gameReaderMutex) {
        constexpr int tries = 1000;
        for (int i = 0; i < tries; ++i) {
            if (gameReaderMutex.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();  // eases the loop on the core
#endif
        }
        gameReaderMutex.lock();
    }
};

// A worker's batch is done with (or the worker ends inside it): when the
// games go out in order while the workers run, the texts of the games it
// matched are handed in for writing, and the worker's list of games starts
// afresh.
void handInBatch(GameLoop& loop) {
    if (!std::exchange(loop.batchOpen, false) || runOutput.plan != OutputPlan::InInputOrder) return;
    std::vector<std::string_view> texts;
    texts.reserve(loop.results.games.size());
    for (const MatchingGame& game : loop.results.games) texts.push_back(game.kept);
    loop.results.games.clear();
    orderedOutput.handIn(loop.batch.firstNumber(), loop.batch.size(), std::move(texts));
}

// Worker step 1: the next game text of the batch and its number, then a
// fresh game, so that a failure while it is reset names it; once the batch
// is used up, it is handed in and a new batch comes from the splitter. A
// used-up --limit is looked at only here, so a batch once taken is finished.
Next takeGameText(GameLoop& loop) {
    if (!loop.batch.next(loop.taken)) {
        handInBatch(loop);
        if (stopAfterLimit.load(std::memory_order_relaxed)) return Next::Stop;
        {
            const GameReaderLock lock;
            // Should cutting the batch fail, the report names its first game.
            loop.gameNumber = gamesRead + 1;
            if (!loop.batch.take(*sharedReader, gamesRead)) return Next::Stop;
        }
        loop.batchOpen = true;
        loop.batch.next(loop.taken);
    }
    loop.gameNumber = loop.taken.number;
    loop.game.reset();
    return Next::Go;
}

// Single-threaded step 2: the next game of the input.
Next readNextGame(GameLoop& loop) {
    loop.status = loop.reader.readGame(loop.game);
    return Next::Go;
}

// Worker step 2: the game's text, read where it stood in the input so that
// errors name the input's lines and columns.
Next parseGameText(GameLoop& loop) {
    loop.texts->show(*loop.taken.text);
    loop.reader.restart(*loop.texts, *loop.taken.start);
    loop.status = loop.reader.readGame(loop.game);
    return Next::Go;
}

// Step 3.
Next checkUnknownVariant(GameLoop& loop) {
    loop.unknownVariantSkip = loop.game.position.variant == UnknownVariant && loop.options.skipUnknownVariants;
    return Next::Go;
}

// Step 4: a worker reports every status but success; the single-threaded
// loop reports errors, under the number the game is about to get.
Next reportParseErrors(GameLoop& loop) {
    if (loop.unknownVariantSkip) return Next::Go;
    if (loop.worker() ? loop.status == PGN::PGNParseStatus::Ok : loop.status != PGN::PGNParseStatus::Errors)
        return Next::Go;
    std::string report = "There were errors while parsing game #" + std::to_string(loop.gameNumber) + ":\n";
    for (const PGN::PGNError& error : loop.reader.errors)
        report += "  line " + std::to_string(error.location.line + 1) + ": col " +
                  std::to_string(error.location.column) + ": " + error.message + "\n";
    const MutexLock lock(consoleMutex);
    printText(report);
    return Next::Go;
}

// Single-threaded step 5: the game read is taken, under the number step 1
// gave it.
Next numberGame(GameLoop& loop) {
    if (loop.status == PGN::PGNParseStatus::EndOfInput) return Next::Stop;
    const MutexLock lock(gameReaderMutex);
    assert(gamesRead + 1 == loop.gameNumber);
    gamesRead = loop.gameNumber;
    return Next::Go;
}

// Step 6: games outside the requested range are skipped and counted; so are
// the games of a worker's batch after the first one above the range.
Next checkRange(GameLoop& loop) {
    const ZOLDriverOptions& options = loop.options;
    if (options.firstGame == 0) return Next::Go;
    if (loop.gameNumber < options.firstGame) {
        ++loop.skipped;
        return Next::NextGame;
    }
    if (loop.gameNumber > options.lastGame) {
        loop.skipped += 1 + static_cast<std::uint32_t>(loop.batch.remaining());
        return Next::Stop;
    }
    return Next::Go;
}

// Writes a progress or match mark to standard error, unless games go there.
void printMark(const char* mark) {
    const MutexLock lock(consoleMutex);
    runFiles.writeMark(mark);
}

// Step 7: progress marks on standard error.
Next markProgress(GameLoop& loop) {
    if (loop.step == 0) return Next::Go;
    const std::uint32_t number = loop.gameNumber;
    if (number % loop.step == 0) {
        char mark[16];
        std::snprintf(mark, sizeof mark, "[%u]\n", number);
        printMark(mark);
    } else if (loop.step >= 10 && number % loop.dotStep == 0) {
        printMark(".");
    }
    return Next::Go;
}

// Step 8: games of an unknown variant, or without the required result.
Next skipUnwantedGame(GameLoop& loop) {
    if (loop.unknownVariantSkip) return Next::NextGame;
    const ZOLDriverOptions& options = loop.options;
    if (options.requiredResultGiven && loop.game.result != static_cast<std::int32_t>(options.requiredResult))
        return Next::NextGame;
    return Next::Go;
}

// Step 9: the query at every position of the game.
Next evaluateGame(GameLoop& loop) {
    loop.game.moveBoardTo(loop.game.root.get());
    loop.context.gameNumber = loop.gameNumber;
    loop.matches.clear();
    runGame(loop.context, loop.game, loop.query, loop.matches);
    loop.evaluatedGame = true;
    return Next::Go;
}

// Step 10: the messages the game queued.
Next printGameMessages(GameLoop& loop) {
    if (loop.context.runtimeMessages.empty()) return Next::Go;
    Mutex* console = loop.worker() ? &consoleMutex : nullptr;
    return printQueuedMessages(loop.renderer, loop.context, console) ? Next::Go : Next::Stop;
}

// Step 11.
Next checkMatchCount(GameLoop& loop) {
    const ZOLDriverOptions& options = loop.options;
    const std::size_t count = loop.matches.size();
    const bool fits = options.matchCountGiven ? count >= options.minMatchCount && count <= options.maxMatchCount
                                              : count >= 1;
    return fits ? Next::Go : Next::NextGame;
}

// Worker step 12: a matching game counts against --limit before it is
// emitted; once the limit is used up, the game is dropped and the worker
// goes on only to the end of its batch.
Next countAgainstLimit(GameLoop& loop) {
    const std::uint32_t limit = loop.options.matchLimit;
    if (limit == 0) return Next::Go;
    const MutexLock lock(limitMutex);
    if (limitCount >= limit) return Next::NextGame;
    if (++limitCount == limit) stopAfterLimit.store(true, std::memory_order_relaxed);
    return Next::Go;
}

void countEmittedGame(RunResults& counts, std::map<std::string, OutputFileCounts>& files, const std::string& name,
                      std::uint32_t matches) {
    counts.matchingGames += 1;
    counts.totalMatches += matches;
    OutputFileCounts& fileCounts = files[name];
    fileCounts.games += 1;
    fileCounts.matches += matches;
}

// Step 13: the matching game annotated and emitted. A worker counts it in
// its own results. It keeps a game collected for the final sort until its
// end, which takes no lock; it writes any other game under resultsMutex, and
// drops it when the run failed meanwhile, so that a failed output is
// reported once.
Next emitGame(GameLoop& loop) {
    const std::uint32_t number = loop.gameNumber;
    if (loop.options.showMatches) {
        char mark[16];
        std::snprintf(mark, sizeof mark, "<%u>", number);
        printMark(mark);
    }
    MatchingGame matching = annotateGame(loop.settings, loop.context, loop.query, loop.game, loop.matches, number);
    // A per-game name is formed after the text, from the tags as edited.
    if (runOutput.perGameNames) loop.name = loop.names.expand(loop.game, number);
    const std::string& name = runOutput.perGameNames ? loop.name : loop.options.outputFile;
    const auto matches = static_cast<std::uint32_t>(loop.matches.size());
    if (loop.worker() && gamesCollected()) {
        collectMatchingGame(name, matching, runOutput.perGameNames, loop.results.games, loop.results.texts);
        countEmittedGame(loop.results, loop.fileCounts, name, matches);
        return Next::Go;
    }
    const MutexLock lock(resultsMutex);
    if (loop.worker() && stopRun.load(std::memory_order_relaxed)) return Next::Stop;
    if (!emitMatchingGame(name, matching, runOutput.perGameNames)) {
        stopRun.store(true, std::memory_order_relaxed);
        return Next::Stop;
    }
    countEmittedGame(loop.worker() ? loop.results : runResults, outputStatistics, name, matches);
    return Next::Go;
}

// Single-threaded step 14: an emitted game counts against --limit.
Next countEmitted(GameLoop& loop) {
    const std::uint32_t limit = loop.options.matchLimit;
    if (limit == 0) return Next::Go;
    const MutexLock lock(limitMutex);
    return ++limitCount >= limit ? Next::Stop : Next::Go;
}

// The order of the steps in each form of the loop.
constexpr Step singleThreadedSteps[] = {
    resetGame,            // 1
    readNextGame,         // 2
    checkUnknownVariant,  // 3
    reportParseErrors,    // 4
    numberGame,           // 5
    checkRange,           // 6
    markProgress,         // 7
    skipUnwantedGame,     // 8
    evaluateGame,         // 9
    printGameMessages,    // 10
    checkMatchCount,      // 11
    emitGame,             // 13
    countEmitted,         // 14
};
constexpr Step workerSteps[] = {
    takeGameText,         // 1
    checkRange,           // 6
    parseGameText,        // 2
    checkUnknownVariant,  // 3
    reportParseErrors,    // 4
    markProgress,         // 7
    skipUnwantedGame,     // 8
    evaluateGame,         // 9
    printGameMessages,    // 10
    checkMatchCount,      // 11
    countAgainstLimit,    // 12
    emitGame,             // 13
};

// Runs the games until a step ends the loop or the run fails. (A worker
// looks at stopAfterLimit when it takes a batch; the single-threaded loop
// counts its limit itself.)
void runGames(GameLoop& loop, std::span<const Step> steps) {
    while (!stopRun.load(std::memory_order_relaxed)) {
        for (const Step step : steps) {
            const Next next = step(loop);
            if (next == Next::Stop) return;
            if (next == Next::NextGame) break;
        }
    }
}

// runGames, where running out of memory fails the run with a report of the
// game at hand instead of ending the process.
void runGamesWithinMemory(GameLoop& loop, std::span<const Step> steps) {
    try {
        runGames(loop, steps);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("process game", loop.gameNumber);
    }
}

// Compiles the loop's output name format and runs the zolbegin bodies; false
// when the loop is not to run.
bool startLoop(GameLoop& loop, Mutex* console) {
    // The run's compile of the same text succeeded; this one prints nothing new.
    if (runOutput.perGameNames && !loop.names.compile(loop.options, loop.options.outputFile)) {
        stopRun.store(true, std::memory_order_relaxed);
        return false;
    }
    loop.context.gameNumber = 0;
    runBeginStatements(loop.context, loop.query);
    if (loop.context.runtimeMessages.empty()) return true;
    return printQueuedMessages(loop.renderer, loop.context, console);
}

void recordPersistentVariables(const ParsedQuery& query, RunResults& results) {
    for (const VariableInfo& variable : query.variables) {
        if (!variable.global) continue;
        results.persistentVariables[variable.name] =
            PersistentVariable{query.slots[variable.slot], variable.mergeStrategy, variable.slot, variable.quiet};
    }
}

}  // namespace

bool printQueuedMessages(const DraviErrorRenderer& renderer, EvalContext& context, Mutex* console) {
    std::unique_lock<Mutex> lock;
    if (console != nullptr) lock = std::unique_lock<Mutex>(*console);
    for (const RuntimeMessage& message : context.runtimeMessages) {
        if (stopRun.load(std::memory_order_relaxed)) break;
        if (message.kind == RuntimeError) stopRun.store(true, std::memory_order_relaxed);
        reportRuntimeMessage(renderer, context, message);
    }
    // Only a game or a body clears the queue before it runs: the end of a
    // run without end bodies would print the last game's messages again.
    context.runtimeMessages.clear();
    return !stopRun.load(std::memory_order_relaxed);
}

void runSingleThreadedLoop(std::istream& input, const ZOLDriverOptions& options, ParsedQuery& query,
                           EvalContext& context, const DraviErrorRenderer& renderer) {
    GameLoop loop(input, options, query, context, renderer, nullptr);
    setUpReader(loop.reader, options);
    loop.reader.skipByteOrderMark();
    if (startLoop(loop, nullptr)) runGamesWithinMemory(loop, singleThreadedSteps);
    const MutexLock lock(resultsMutex);
    recordPersistentVariables(query, runResults);
    positionsExamined = context.positionsEvaluated;
    gamesSkipped = loop.skipped;
}

void runWorkerLoop(const ZOLDriverOptions& options, ParsedQuery& query, EvalContext& context,
                   const DraviErrorRenderer& renderer) {
    GameTextBuffer texts;
    std::istream input(&texts);
    GameLoop loop(input, options, query, context, renderer, &texts);
    setUpReader(loop.reader, options);
    if (startLoop(loop, &consoleMutex)) runGamesWithinMemory(loop, workerSteps);
    handInBatch(loop);
    recordPersistentVariables(query, loop.results);
    // Put in order here, beside the other workers, the games are handed over
    // as they are under the lock; the final write merges the runs.
    sortMatchingGames(loop.results.games);
    const MutexLock lock(resultsMutex);
    positionsExamined += context.positionsEvaluated;
    gamesSkipped += loop.skipped;
    for (const auto& [name, counts] : loop.fileCounts) {
        OutputFileCounts& total = outputStatistics[name];
        total.games += counts.games;
        total.matches += counts.matches;
    }
    // The texts handed in stay in the store until the final write is done.
    if (!loop.results.games.empty() || runOutput.plan == OutputPlan::InInputOrder)
        runResults.sortedRuns.push_back(
            RunResults::SortedRun{std::move(loop.results.games), std::move(loop.results.texts)});
    // A worker that evaluated no game would bring only its zolbegin values.
    if (loop.evaluatedGame) runResults.mergeWorkerResults(loop.results);
}

}  // namespace orvanta::zol
