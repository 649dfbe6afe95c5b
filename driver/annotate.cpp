// Annotating and writing a matching game.

#include "driver/annotate.h"

#include <algorithm>
#include <utility>

#include "pgn/game_tree.h"

namespace orvanta::zol {

namespace {

// Comments go to the end of the node's after-move list, so on any node they come out in the order
// this file adds them.
void addComment(AnnotatedGameTreeNode& node, std::string text) {
    node.commentsAfter.push_back(NodeComment{1, std::move(text)});
}

// A key with no value reads "none"; an integer is written in decimal, and otherwise the key's
// string is written as UTF-8.
std::string sortValueText(const SortKey& key) {
    if (!key.value) return "none";
    if (const auto* number = std::get_if<std::int64_t>(&*key.value)) return std::to_string(*number);
    return std::get<ZolString>(*key.value).toUtf8();
}

// One key per sort row, with the row's comment on the root unless the row is
// quiet or the run silent.
void addSortRows(const AnnotationSettings& settings, const ParsedQuery& query, AnnotatedGameTreeNode& root,
                 std::vector<SortKey>& keys) {
    // A key is pushed for every row, quiet or not and silent or not, so the key order always
    // follows query.sortRows.
    for (const SortTableRow& row : query.sortRows) {
        keys.push_back(row.best);
        if (row.quiet || settings.silent) continue;
        // A row without documentation is labelled by its id: row 3 with best value 17 gives
        // "<sort-id-3>: 17".
        const std::string label =
            row.documentation.empty() ? "<sort-id-" + std::to_string(row.id) + ">" : row.documentation;
        addComment(root, label + ": " + sortValueText(row.best));
    }
}

// Empties both comment lists of every node whose input comments the query
// removed; nothing of this run has been added to them yet.
void removeComments(const std::vector<PositionEntry>& removals) {
    for (const PositionEntry& entry : removals) {
        entry.node->commentsAfter.clear();
        entry.node->commentsBefore.clear();
    }
}

// The query's tag edits in order; a name matches the first tag spelled the
// same, case included.
void applyTagEdits(const AnnotationSettings& settings, const std::vector<TagEdit>& edits, Game& game) {
    for (const TagEdit& edit : edits) {
        const std::string name = edit.name.toUtf8();
        // Only the first tag with that exact name is edited, so a duplicate tag further on is left
        // as it is.
        const auto found = std::find_if(game.tags.begin(), game.tags.end(),
                                        [&name](const GameTag& tag) { return tag.name == name; });
        if (edit.remove) {
            // Removing a tag the game lacks does nothing; removal also needs allowRemoveTag.
            if (settings.allowRemoveTag && found != game.tags.end()) game.tags.erase(found);
        } else if (settings.allowSetTag) {
            // Setting a missing tag appends it after the existing tags; setting a present one
            // keeps its place and replaces the value.
            if (found == game.tags.end())
                game.tags.push_back(GameTag{name, edit.value.toUtf8()});
            else
                found->value = edit.value.toUtf8();
        }
    }
}

}  // namespace

PGN::PGNWriterOptions outputWriterOptions(const ZOLDriverOptions& options) {
    PGN::PGNWriterOptions writer;
    writer.omitTags = false;
    writer.comments = options.emitComments;
    writer.semicolonComments = true;
    writer.nags = options.emitNags;
    writer.variations = options.emitVariations;
    writer.resultToken = true;
    writer.compactMoves = options.compactMoves;
    writer.compactVariations = options.compactVariations;
    writer.compactComments = options.compactComments;
    writer.moveNumbers = options.moveNumbers;
    writer.numberAfterNag = options.moveNumberAfterNag;
    writer.numberAfterComment = options.moveNumberAfterComment;
    writer.braceReplacement = '_';
    writer.lineWidth = options.pgnLineWidth;
    writer.coalesceComments = options.coalesceComments;
    writer.uniqueComments = options.uniqueComments;
    writer.keepEmptyComments = true;
    writer.splitMoves = options.splitMoves;
    writer.sanOptions = SanOptions{};
    return writer;
}

AnnotationSettings annotationSettings(const ZOLDriverOptions& options) {
    AnnotationSettings settings;
    settings.silent = options.silentMode;
    settings.silentOrNoHeader = options.silentMode || options.noHeader;
    // A match string is written only when the run is not quiet and the string is not empty.
    settings.writeMatchString = !options.quietMode && !options.matchString.empty();
    settings.matchString = options.matchString;
    settings.sortByMatchCount = options.sortByMatchCount;
    settings.allowRemoveComment = options.allowRemoveComment;
    settings.allowRemoveTag = options.allowRemoveTag;
    settings.allowSetTag = options.allowSetTag;
    // On a dry run no PGN text is produced, and each game's text stays empty.
    settings.writeText = !options.dryRun;
    settings.writer = outputWriterOptions(options);
    return settings;
}

bool gamesKeepInputOrder(const ZOLDriverOptions& options, const ParsedQuery& query) {
    // Games keep their input order only when there are no sort rows and no match-count sorting.
    return query.sortRows.empty() && !options.sortByMatchCount;
}

MatchingGame annotateGame(const AnnotationSettings& settings, const EvalContext& context,
                          const ParsedQuery& query, Game& game, const std::vector<MatchRecord>& matches,
                          std::uint32_t gameNumber) {
    AnnotatedGameTreeNode& root = *game.root;
    // This must run before any comment is added below, or the new comments on those nodes would be
    // wiped with the old ones.
    if (settings.allowRemoveComment) removeComments(context.commentRemovals);
    // The game-number comment goes onto the root before the sort-row and match-count comments.
    if (!settings.silentOrNoHeader) addComment(root, "Game number " + std::to_string(gameNumber));
    if (settings.writeMatchString)
        for (const MatchRecord& match : matches) addComment(*match.node, settings.matchString);

    std::vector<SortKey> keys;
    // The two extra slots are for the match-count key and the game-number key.
    keys.reserve(query.sortRows.size() + 2);
    addSortRows(settings, query, root, keys);
    if (settings.sortByMatchCount) {
        keys.push_back(SortKey{static_cast<std::int64_t>(matches.size()), false});
        if (!settings.silent) addComment(root, "matchcount: " + std::to_string(matches.size()));
    }
    // The game number is always the last key, after the query's keys and the match count.
    keys.push_back(SortKey{static_cast<std::int64_t>(gameNumber), true});

    // Query comments follow the header and match-string comments on each node.
    if (!settings.silent)
        for (const CommentRecord& comment : context.comments) addComment(*comment.where.node, comment.text.toUtf8());
    applyTagEdits(settings, context.tagEdits, game);

    game.moveBoardTo(game.root.get());
    std::string text;
    if (settings.writeText) PGN::writeGame(text, settings.writer, game);
    // The text is empty when writeText is false; the keys are built either way.
    return makeMatchingGame(std::move(keys), std::move(text));
}

}  // namespace orvanta::zol
