// Header values from the tag list. Tag names are compared exactly and
// case-sensitively.

#include "pgn/header.h"

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "chess/ascii.h"

namespace orvanta {

namespace {

// The year of a date: its first four bytes when they are digits and no
// fifth digit follows ("2023.05.01", "2023"; not "20231.01.01" or "123").
std::optional<std::int32_t> yearOf(std::string_view date) {
    if (date.size() < 4 || (date.size() > 4 && ascii::isDigit(date[4]))) return std::nullopt;
    std::int32_t year = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!ascii::isDigit(date[i])) return std::nullopt;
        year = year * 10 + (date[i] - '0');
    }
    return year;
}

// A rating is a plain run of decimal digits that fits a signed 32-bit
// number: no sign, no blanks.
std::optional<std::int32_t> ratingOf(std::string_view value) {
    if (value.empty() || !ascii::isDigit(value.front())) return std::nullopt;
    std::int64_t number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc{} || stop != end || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

constexpr std::array<std::string_view, 7> ratingSuffixes = {"Elo", "Rating", "Rapid", "ICCF",
                                                            "USCF", "DWZ", "BCF"};

bool isRatingSuffix(std::string_view rest) {
    for (const std::string_view suffix : ratingSuffixes)
        if (rest == suffix) return true;
    return false;
}

void setDate(GameHeader& header, const std::string& value) {
    header.date = value;
    if (const auto year = yearOf(value)) header.year = year;
}

// The first valid rating tag of a colour wins, whatever its suffix; a tag
// with an invalid value does not stop a later valid one.
void takeRating(std::optional<std::int32_t>& rating, std::string_view rest, const std::string& value) {
    if (isRatingSuffix(rest))
        if (const auto number = ratingOf(value)) rating = number;
}

}  // namespace

void GameHeader::fromTags(const std::vector<GameTag>& tags, GameHeader& header) {
    for (const GameTag& tag : tags) {
        const std::string_view name = tag.name;
        if (name == "White")
            header.white = tag.value;
        else if (name == "Black")
            header.black = tag.value;
        else if (name == "Site")
            header.site = tag.value;
        else if (name == "ECO")
            header.eco = tag.value;
        else if (name == "Event")
            header.event = tag.value;
        else if (name == "EventDate")
            header.eventDate = tag.value;
        else if (name == "Date")
            setDate(header, tag.value);
        else if (name == "UTCDate") {
            if (!header.date) setDate(header, tag.value);
        } else if (!header.whiteRating && name.starts_with("White"))
            takeRating(header.whiteRating, name.substr(5), tag.value);
        else if (!header.blackRating && name.starts_with("Black"))
            takeRating(header.blackRating, name.substr(5), tag.value);
    }
}

}  // namespace orvanta
