// Table-driven checks of queries through the harness, for the tests of the
// cases that play moves: every run also checks that the game's own boards
// were left exactly as found.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "tests/eval/harness.h"

namespace orvanta::zol::testing {

// The matches of a game as "id" (a true value) or "id:value", separated by
// blanks.
inline std::string matchText(const GameRun& game) {
    std::string text;
    for (const MatchRow& match : game.matches) {
        if (!text.empty()) text += ' ';
        text += std::to_string(match.id);
        if (match.value != "true") text += ':' + match.value;
    }
    return text;
}

// A query run over every position of a game.
struct MatchCase {
    const char* game;
    bool variations;
    const char* query;
    const char* matches;  // as matchText writes them
};

inline void expectMatches(std::span<const MatchCase> cases) {
    for (const MatchCase& c : cases) {
        EvalOptions options;
        options.searchVariations = c.variations;
        const QueryRun run = runQuery(c.query, c.game, options);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        ASSERT_EQ(run.games.size(), 1u) << c.query;
        EXPECT_EQ(matchText(run.games[0]), c.matches) << c.query;
        EXPECT_EQ(run.games[0].changedSnapshot, "") << c.query;
    }
}

// The value of the query's last filter at one position: its display text,
// "<none>" when it yields no value. Checks the parse and the boards.
inline std::string valueAt(const std::string& query, const char* game, std::uint32_t at,
                           const EvalOptions& options = {}) {
    const PointRun run = evaluateAt(query, game, at, {}, options);
    EXPECT_EQ(run.diagnostics, "") << query;
    EXPECT_EQ(run.changedSnapshot, "") << query;
    return run.hasValue ? run.value : "<none>";
}

// A query evaluated at one position of a game, with variations.
struct ValueCase {
    const char* game;
    std::uint32_t at;
    const char* query;
    const char* value;  // as valueAt gives it
};

inline void expectValues(std::span<const ValueCase> cases) {
    for (const ValueCase& c : cases) EXPECT_EQ(valueAt(c.query, c.game, c.at), c.value) << c.query << " at " << c.at;
}

}  // namespace orvanta::zol::testing
