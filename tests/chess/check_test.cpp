// The check test and the variant-end test.

#include <gtest/gtest.h>

#include "tests/chess/move_text.h"

namespace orvanta::test {
namespace {

TEST(InCheck, Cases) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        bool whiteInCheck;
        bool blackInCheck;
    };
    // A side with two kings counts as not in check. In Crazyhouse a king marked "~" is not royal,
    // so only the unmarked king can be checked. Touching kings rule out check in Atomic but not in
    // standard chess, where both sides are in check at once. Suicide and Giveaway have no check at
    // all.
    const Case cases[] = {
        {"a rook on the king's rank", Standard, "4k3/8/8/8/8/8/8/4K2r w - - 0 1", true, false},
        {"a blocked rook", Standard, "4k3/8/8/8/8/8/8/4KN1r w - - 0 1", false, false},
        {"a knight", Standard, "4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", true, false},
        {"a black pawn attacks downwards", Standard, "4k3/8/8/8/8/3p4/4K3/8 w - - 0 1", true, false},
        {"a black pawn behind the king does not", Standard, "4k3/8/8/8/8/8/4K3/3p4 w - - 0 1", false,
         false},
        {"a white pawn attacks upwards", Standard, "8/4k3/3P4/8/8/8/8/4K3 b - - 0 1", false, true},
        {"a bishop on a diagonal", Standard, "4k3/8/8/b7/8/8/8/4K3 w - - 0 1", true, false},
        {"two kings of one side are never in check", Standard, "4k3/8/8/8/8/8/8/K3K2r w - - 0 1",
         false, false},
        {"a promoted king is not royal", Crazyhouse, "4k3/8/8/8/8/8/8/K3K~2r[] w - - 0 1", false,
         false},
        {"the king without the mark is", Crazyhouse, "4k3/8/8/8/8/8/8/K~3K2r[] w - - 0 1", true,
         false},
        {"touching kings in Atomic", Atomic, "4q3/8/8/8/8/3k4/4K3/8 w - - 0 1", false, false},
        {"the same in standard chess", Standard, "4q3/8/8/8/8/3k4/4K3/8 w - - 0 1", true, true},
        {"Atomic kings apart", Atomic, "4q3/8/8/8/8/2k5/4K3/8 w - - 0 1", true, false},
        {"Suicide kings are never in check", Suicide, "4k3/8/8/8/8/8/8/4K2r w - - 0 1", false, false},
        {"Giveaway kings are never in check", Giveaway, "4k3/8/8/8/8/8/8/4K2r w - - 0 1", false,
         false},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        // A failed parse stops the test, since later checks would otherwise test a position the
        // FEN did not describe.
        const Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        EXPECT_EQ(pos.inCheck(White), c.whiteInCheck) << c.name;
        EXPECT_EQ(pos.inCheck(Black), c.blackInCheck) << c.name;
    }
}

TEST(VariantEnd, Cases) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        bool ended;
    };
    // Only variant rules count here. King of the Hill ends once either king reaches a central
    // square, even on the other side's move. Racing Kings ends when Black reaches rank 8, or when
    // White is there and Black has already replied or cannot reach the rank. Three-Check ends on
    // the check counts in the FEN. Horde, Giveaway, Losers and Atomic end on missing material. A
    // side without pieces does not end standard chess.
    const Case cases[] = {
        {"a standard position", Standard, "4k3/8/8/8/4K3/8/8/8 b - - 0 1", false},
        {"King of the Hill: a king on e4", KingOfTheHill, "4k3/8/8/8/4K3/8/8/8 b - - 0 1", true},
        {"King of the Hill: a king on d5, its side to move", KingOfTheHill,
         "8/8/8/3k4/8/8/8/4K3 b - - 0 1", true},
        {"King of the Hill: next to the hill", KingOfTheHill, "4k3/8/8/8/8/4K3/8/8 b - - 0 1", false},
        {"Racing Kings: White arrived, Black still replies", RacingKings,
         "4K3/k7/8/8/8/8/8/8 b - - 0 1", false},
        {"Racing Kings: White arrived, Black too far to reply", RacingKings,
         "4K3/8/k7/8/8/8/8/8 b - - 0 1", true},
        {"Racing Kings: White arrived and Black has replied", RacingKings,
         "4K3/k7/8/8/8/8/8/8 w - - 0 1", true},
        {"Racing Kings: both arrived", RacingKings, "k3K3/8/8/8/8/8/8/8 w - - 0 1", true},
        {"Racing Kings: Black arrived", RacingKings, "k7/8/8/8/8/8/8/7K w - - 0 1", true},
        {"Three-Check: a third check", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 w - - 0+2 0 1", true},
        {"Three-Check: checks to go", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 w - - 1+1 0 1", false},
        {"Horde: the side to move has no pieces", Horde, "k7/8/8/8/8/8/8/8 w - - 0 1", true},
        {"the other side without pieces does not count", Standard, "8/8/8/8/8/8/8/4K3 w - - 0 1",
         false},
        {"Giveaway: a side without pieces", Giveaway, "8/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"Suicide: both sides have pieces", Suicide, "k7/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"Losers: a side left with its king", Losers, "k7/8/8/8/8/8/P7/4K3 w - - 0 1", true},
        {"Losers: both sides have more", Losers, "k7/p7/8/8/8/8/P7/4K3 w - - 0 1", false},
        {"Atomic: a side without its king", Atomic, "8/p7/8/8/8/8/8/4K3 w - - 0 1", true},
        {"Atomic: both kings", Atomic, "k7/p7/8/8/8/8/8/4K3 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        const Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        EXPECT_EQ(pos.isVariantEnd(), c.ended) << c.name;
    }
}

}  // namespace
}  // namespace orvanta::test
