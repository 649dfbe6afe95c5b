// The single-threaded game loop.

#include "driver/game_loop.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/annotate.h"
#include "driver/output.h"
#include "driver/output_names.h"
#include "driver/run_state.h"
#include "eval/context.h"
#include "pgn/reader.h"

namespace orvanta::zol {

namespace {

// What the loop keeps from game to game.
struct LoopState {
    LoopState(std::istream& input, const ZOLDriverOptions& options, ParsedQuery& query, EvalContext& context,
              const DraviErrorRenderer& renderer)
        : options(options),
          query(query),
          context(context),
          renderer(renderer),
          reader(input),
          settings(annotationSettings(options)),
          step(options.lineIncrement),
          dotStep(options.lineIncrement / 10) {}

    const ZOLDriverOptions& options;
    ParsedQuery& query;
    EvalContext& context;
    const DraviErrorRenderer& renderer;
    Game game;
    PGN::PGNReader reader;
    std::vector<MatchRecord> matches;
    AnnotationSettings settings;
    std::uint32_t step;     // progress: the bracketed game number every `step` games
    std::uint32_t dotStep;  // ... and a dot every `dotStep` games
    std::uint32_t skipped = 0;
    OutputNameFormat names;  // this loop's own, for per-game names
    std::string name;        // the current game's output name
};

void setUpReader(PGN::PGNReader& reader, const ZOLDriverOptions& options) {
    reader.setEscapeAnywhere(true);
    reader.setNestedComments(options.nestedComments);
    for (const auto& [name, variant] : options.variantAliases) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reader.customVariantAliases[lower] = variant;
    }
    reader.skipByteOrderMark();
}

void reportParseErrors(const PGN::PGNReader& reader, std::uint32_t gameNumber) {
    const std::lock_guard<std::mutex> lock(consoleMutex);
    std::printf("There were errors while parsing game #%u:\n", gameNumber);
    for (const PGN::PGNError& error : reader.errors)
        std::printf("  line %llu: col %llu: %s\n", static_cast<unsigned long long>(error.location.line + 1),
                    static_cast<unsigned long long>(error.location.column), error.message.c_str());
    std::fflush(stdout);
}

void printProgress(const LoopState& loop, std::uint32_t gameNumber) {
    if (loop.step == 0) return;
    const std::lock_guard<std::mutex> lock(consoleMutex);
    if (gameNumber % loop.step == 0) {
        std::fprintf(stderr, "[%u]\n", gameNumber);
        std::fflush(stderr);
    } else if (loop.step >= 10 && gameNumber % loop.dotStep == 0) {
        std::fputc('.', stderr);
        std::fflush(stderr);
    }
}

bool matchCountFits(const ZOLDriverOptions& options, std::size_t count) {
    if (!options.matchCountGiven) return count >= 1;
    return count >= options.minMatchCount && count <= options.maxMatchCount;
}

// Annotates and emits a matching game. False when the emission failed.
bool emitGame(LoopState& loop, std::uint32_t gameNumber) {
    if (loop.options.showMatches) {
        const std::lock_guard<std::mutex> lock(consoleMutex);
        std::fprintf(stderr, "<%u>", gameNumber);
        std::fflush(stderr);
    }
    MatchingGame matching = annotateGame(loop.settings, loop.context, loop.query, loop.game, loop.matches,
                                         gameNumber);
    // A per-game name is formed after the text, from the tags as edited.
    if (perGameOutputNames) loop.name = loop.names.expand(loop.game, gameNumber);
    const std::string& name = perGameOutputNames ? loop.name : loop.options.outputFile;
    const std::lock_guard<std::mutex> lock(resultsMutex);
    runResults.matchingGames += 1;
    runResults.totalMatches += static_cast<std::uint32_t>(loop.matches.size());
    if (!emitMatchingGame(name, matching, perGameOutputNames)) {
        stopRun.store(true, std::memory_order_relaxed);
        return false;
    }
    OutputFileCounts& counts = outputStatistics[name];
    counts.games += 1;
    counts.matches += loop.matches.size();
    return true;
}

// One game of the input; false when the loop ends.
bool processNextGame(LoopState& loop) {
    const ZOLDriverOptions& options = loop.options;
    loop.game.reset();
    const PGN::PGNParseStatus status = loop.reader.readGame(loop.game);
    const bool unknownVariantSkip =
        loop.game.position.variant == UnknownVariant && options.skipUnknownVariants;
    if (status == PGN::PGNParseStatus::Errors && !unknownVariantSkip) reportParseErrors(loop.reader, gamesRead + 1);
    if (status == PGN::PGNParseStatus::EndOfInput) return false;
    std::uint32_t gameNumber;
    {
        const std::lock_guard<std::mutex> lock(gameReaderMutex);
        gameNumber = ++gamesRead;
    }
    if (options.firstGame != 0) {
        if (gameNumber < options.firstGame) {
            ++loop.skipped;
            return true;
        }
        if (gameNumber > options.lastGame) {
            ++loop.skipped;
            return false;
        }
    }
    printProgress(loop, gameNumber);
    if (unknownVariantSkip) return true;
    if (options.requiredResultGiven && loop.game.result != static_cast<std::int32_t>(options.requiredResult))
        return true;

    loop.game.moveBoardTo(loop.game.root.get());
    loop.context.gameNumber = gameNumber;
    loop.matches.clear();
    runGame(loop.context, loop.game, loop.query, loop.matches);
    if (!printQueuedMessages(loop.renderer, loop.context)) return false;
    if (!matchCountFits(options, loop.matches.size())) return true;
    if (!emitGame(loop, gameNumber)) return false;
    if (options.matchLimit != 0 && ++limitCount >= options.matchLimit) return false;
    return true;
}

void recordPersistentVariables(const ParsedQuery& query) {
    for (const VariableInfo& variable : query.variables) {
        if (!variable.global || variable.quiet) continue;
        runResults.persistentVariables[variable.name] =
            PersistentVariable{query.slots[variable.slot], variable.mergeStrategy, variable.slot};
    }
}

}  // namespace

void copyContextFlags(const ZOLDriverOptions& options, EvalContext& context) {
    context.searchVariations = options.searchVariations;
    context.quiet = options.quietMode;
    context.smartComments = options.smartComments;
    context.commitLog = options.commitLog;
    context.keepAllBest = options.keepAllBest;
    context.asyncMessages = options.asyncMessages;
    context.asyncErrors = options.asyncErrors;
}

bool printQueuedMessages(const DraviErrorRenderer& renderer, EvalContext& context) {
    for (const RuntimeMessage& message : context.runtimeMessages) {
        if (stopRun.load(std::memory_order_relaxed)) break;
        if (message.kind == RuntimeError) stopRun.store(true, std::memory_order_relaxed);
        reportRuntimeMessage(renderer, context, message);
    }
    return !stopRun.load(std::memory_order_relaxed);
}

void runSingleThreadedLoop(std::istream& input, const ZOLDriverOptions& options, ParsedQuery& query,
                           EvalContext& context, const DraviErrorRenderer& renderer) {
    LoopState loop(input, options, query, context, renderer);
    setUpReader(loop.reader, options);
    // The run's compile of the same text succeeded; this one prints nothing new.
    if (perGameOutputNames && !loop.names.compile(options, options.outputFile)) {
        stopRun.store(true, std::memory_order_relaxed);
        return;
    }
    context.gameNumber = 0;
    runBeginStatements(context, query);
    printQueuedMessages(renderer, context);
    while (!stopRun.load(std::memory_order_relaxed) && !stopAfterLimit.load(std::memory_order_relaxed) &&
           processNextGame(loop)) {
    }
    recordPersistentVariables(query);
    positionsExamined = context.positionsEvaluated;
    gamesSkipped = loop.skipped;
}

}  // namespace orvanta::zol
