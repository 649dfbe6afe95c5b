// Header values read from a game's tags: which tag wins, the year of a date,
// and which rating tags and values count.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pgn/header.h"

namespace orvanta {
namespace {

// Quotes a present string so that a stored empty value prints as '' and stays distinct from an
// absent member, which prints none.
std::string text(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "none"; }
// Numbers print through std::to_string, so a rating of zero reads 0 and cannot be mistaken for
// none.
std::string text(const std::optional<std::int32_t>& value) { return value ? std::to_string(*value) : "none"; }

// Every member of the header, so that a case states all of them at once.
std::string headerText(const GameHeader& h) {
    // Members appear in the fixed order that every expected string in the FromTags table follows,
    // so one comparison checks all ten and a failure shows the whole header.
    return "white=" + text(h.white) + " black=" + text(h.black) + " site=" + text(h.site) +
           " event=" + text(h.event) + " eco=" + text(h.eco) + " date=" + text(h.date) +
           " eventDate=" + text(h.eventDate) + " year=" + text(h.year) +
           " whiteRating=" + text(h.whiteRating) + " blackRating=" + text(h.blackRating);
}

// Expected text of a header that no tag has touched; cases whose tags must all be ignored reuse
// it.
constexpr const char* Empty =
    "white=none black=none site=none event=none eco=none date=none eventDate=none year=none "
    "whiteRating=none blackRating=none";

struct HeaderCase {
    const char* name;
    std::vector<GameTag> tags;
    // Expected headerText output after the tags have been applied in vector order.
    std::string header;
};

TEST(GameHeader, FromTags) {
    const std::vector<HeaderCase> cases = {
        {"no tags", {}, Empty},
        {"the string tags",
         {{"White", "w"}, {"Black", "b"}, {"Site", "s"}, {"Event", "e"}, {"ECO", "B90"}, {"EventDate", "2001.05.01"}},
         "white='w' black='b' site='s' event='e' eco='B90' date=none eventDate='2001.05.01' year=none "
         "whiteRating=none blackRating=none"},
        {"a later tag of the same name wins", {{"Event", "first"}, {"Event", "second"}},
         "white=none black=none site=none event='second' eco=none date=none eventDate=none year=none "
         "whiteRating=none blackRating=none"},
        {"names are case-sensitive", {{"white", "w"}, {"whiteelo", "2700"}, {"WhiteFIDE", "2700"}}, Empty},
        {"a UTCDate is replaced by a later Date", {{"UTCDate", "2001.01.01"}, {"Date", "2002.02.02"}},
         "white=none black=none site=none event=none eco=none date='2002.02.02' eventDate=none year=2002 "
         "whiteRating=none blackRating=none"},
        {"a UTCDate after a Date is ignored", {{"Date", "2002.02.02"}, {"UTCDate", "2001.01.01"}},
         "white=none black=none site=none event=none eco=none date='2002.02.02' eventDate=none year=2002 "
         "whiteRating=none blackRating=none"},
        {"a Date without a year keeps the UTCDate's year", {{"UTCDate", "2001.01.01"}, {"Date", "????.??.??"}},
         "white=none black=none site=none event=none eco=none date='????.??.?\?' eventDate=none year=2001 "
         "whiteRating=none blackRating=none"},
        {"the first valid rating of each colour wins",
         {{"WhiteElo", "2700"}, {"WhiteRating", "2800"}, {"BlackDWZ", "2100"}, {"BlackElo", "2200"}},
         "white=none black=none site=none event=none eco=none date=none eventDate=none year=none "
         "whiteRating=2700 blackRating=2100"},
        {"an invalid rating does not stop a later one", {{"WhiteElo", "-"}, {"WhiteUSCF", "2100"}},
         "white=none black=none site=none event=none eco=none date=none eventDate=none year=none "
         "whiteRating=2100 blackRating=none"},
        {"every rating suffix",
         {{"WhiteRapid", "1"}, {"BlackICCF", "2"}},
         "white=none black=none site=none event=none eco=none date=none eventDate=none year=none "
         "whiteRating=1 blackRating=2"},
        {"more suffixes", {{"WhiteBCF", "3"}, {"BlackRating", "4"}},
         "white=none black=none site=none event=none eco=none date=none eventDate=none year=none "
         "whiteRating=3 blackRating=4"},
    };
    for (const HeaderCase& c : cases) {
        // Each case gets a fresh header because fromTags only fills members and never clears them,
        // as NeverClearsAMember checks.
        GameHeader header;
        GameHeader::fromTags(c.tags, header);
        EXPECT_EQ(headerText(header), c.header) << c.name;
    }
}

// The year comes from the first four characters when all four are digits and no fifth digit
// follows them: '1999x' gives 1999 and '0999.01.01' gives 999, while '20231.01.01', '123' and
// '12a4.01.01' give none.
TEST(GameHeader, YearOfADate) {
    const struct {
        const char* date;
        std::optional<std::int32_t> year;
    } cases[] = {
        {"2023.05.01", 2023}, {"2023", 2023},       {"0999.01.01", 999},     {"2023-05", 2023},
        {"????.??.??", {}},   {"20231.01.01", {}},  {"123", {}},             {"", {}},
        {"12a4.01.01", {}},   {"1999x", 1999},
    };
    for (const auto& c : cases) {
        GameHeader header;
        GameHeader::fromTags({{"Date", c.date}}, header);
        EXPECT_EQ(header.year, c.year) << c.date;
        // The date is kept verbatim whether or not a year could be read from it.
        EXPECT_EQ(header.date, std::optional<std::string>(c.date)) << c.date;
    }
}

// Only plain decimal digits that fit in int32 count. Leading zeros are accepted, so '02700' is
// 2700. Signs, blanks, other characters and 2147483648, one past the int32 maximum, all leave the
// rating unset.
TEST(GameHeader, ValidRatings) {
    const struct {
        const char* value;
        std::optional<std::int32_t> rating;
    } cases[] = {
        {"2700", 2700},   {"0", 0},          {"02700", 2700},        {"2147483647", 2147483647},
        {"2700 ", {}},    {" 2700", {}},     {"+2700", {}},          {"-5", {}},
        {"2147483648", {}}, {"99999999999999999999999", {}}, {"", {}}, {"27x", {}},
    };
    for (const auto& c : cases) {
        GameHeader header;
        GameHeader::fromTags({{"BlackElo", c.value}}, header);
        EXPECT_EQ(header.blackRating, c.rating) << "'" << c.value << "'";
    }
}

// The second call adds Site but keeps Event, which it does not mention. It also keeps WhiteElo
// 2500 over 2600, because a colour's first readable rating wins across calls too.
TEST(GameHeader, NeverClearsAMember) {
    GameHeader header;
    GameHeader::fromTags({{"Event", "kept"}, {"WhiteElo", "2500"}}, header);
    GameHeader::fromTags({{"Site", "s"}, {"WhiteElo", "2600"}}, header);
    EXPECT_EQ(header.event, std::optional<std::string>("kept"));
    EXPECT_EQ(header.whiteRating, 2500);
    EXPECT_EQ(header.site, std::optional<std::string>("s"));
}

}  // namespace
}  // namespace orvanta
