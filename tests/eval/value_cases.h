// Tables of query → value: each query runs on a game and its match at one
// position (or the absence of one) is compared with the expected text.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {

struct Case {
    std::string query;
    std::optional<std::string> value;  // the match's value; none: no match
};

// Runs each query on the first game of `pgn` and compares its match at
// `positionId` (or its absence there). No query may leave a run-time message.
inline void expectValuesAt(const std::vector<Case>& cases, const std::string& pgn, std::uint32_t positionId) {
    for (const Case& c : cases) {
        const QueryRun run = runQuery(c.query, pgn);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        ASSERT_EQ(run.games.size(), 1u) << c.query;
        const GameRun& game = run.games[0];
        const MatchRow* match = nullptr;
        for (const MatchRow& row : game.matches)
            if (row.id == positionId) match = &row;
        if (!c.value) {
            EXPECT_EQ(match, nullptr) << c.query << " matched with " << match->value;
        } else {
            ASSERT_NE(match, nullptr) << c.query;
            EXPECT_EQ(match->value, *c.value) << c.query;
        }
        EXPECT_TRUE(game.messages.empty()) << c.query;
    }
}

// expectValuesAt on game E's one position, the standard start.
inline void expectRootValues(const std::vector<Case>& cases) { expectValuesAt(cases, gameE, 0); }

// A game without moves that starts from `fen`, with the optional Variant tag.
inline std::string fenGame(const std::string& fen, const std::string& variant = "") {
    std::string pgn = "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
    if (!variant.empty()) pgn += "[Variant \"" + variant + "\"]\n";
    return pgn + "\n*\n";
}

// The ids of the positions where the query matched in the first game.
inline std::vector<std::uint32_t> matchIdsOf(const std::string& query, const std::string& pgn,
                                             const EvalOptions& options = {}) {
    const QueryRun run = runQuery(query, pgn, options);
    EXPECT_EQ(run.diagnostics, "") << query;
    std::vector<std::uint32_t> ids;
    if (run.games.empty()) return ids;
    for (const MatchRow& row : run.games[0].matches) ids.push_back(row.id);
    return ids;
}

}  // namespace orvanta::zol::testing
