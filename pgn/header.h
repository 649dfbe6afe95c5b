// GameHeader: the facts about a game that query filters read from its tag
// section: players, event, site, ECO code, dates, year and ratings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pgn/game.h"

namespace orvanta {

// Every member is absent until a tag sets it.
struct GameHeader {
    std::optional<std::string> white;
    std::optional<std::string> black;
    std::optional<std::string> site;
    std::optional<std::string> event;
    std::optional<std::string> eco;
    std::optional<std::string> date;  // "Date", or "UTCDate" when no "Date" came first
    std::optional<std::string> eventDate;
    std::optional<std::int32_t> year;  // from the first four digits of a date
    std::optional<std::int32_t> whiteRating;
    std::optional<std::int32_t> blackRating;

    // Walks `tags` in order and sets the members they give. It never clears
    // a member, so the caller hands it an empty header for each game.
    static void fromTags(const std::vector<GameTag>& tags, GameHeader& header);
};

}  // namespace orvanta
