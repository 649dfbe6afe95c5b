// The legality analyser: the messages of every rule at both depths, its inner
// counting steps, the bounds of the check retraction, and boards no game can
// produce.

#include <gtest/gtest.h>

#include <cstring>

#include "chess/legality_internal.h"
#include "tests/chess/move_text.h"

namespace orvanta::test {
namespace {

// The messages of one analysis, "pass" for none: each as its number and
// text, details in brackets, separated by " / ".
std::string report(const Position& pos, bool basicOnly) {
    // Drives the legality analyser on hand-made boards. report runs analyzeLegality and renders
    // each message as its id and text, and Messages compares the basic and full runs for each FEN.
    // Further tests check that the analyser gives back the board unchanged, follows the variant's
    // rule flags and copes with boards no game can reach. They also pin down the legality helpers
    // that count pawn captures, match pawns to start files, price promotions and retract checks
    // under a budget. The vector is seeded so that a result left uncleared fails the equality
    // check two lines down.
    std::vector<LegalityMessage> messages = {{0, {}, false}};  // emptied by the analyser
    const bool passed = analyzeLegality(pos, messages, basicOnly);
    // A true result must mean no messages and false at least one; every reported board checks both
    // directions.
    EXPECT_EQ(passed, messages.empty());
    if (messages.empty()) return "pass";
    std::string text;
    for (const LegalityMessage& m : messages) {
        if (!text.empty()) text += " / ";
        const std::string line = std::to_string(m.id) + " " + legalityMessageText(m);
        // Detail messages are bracketed, so in the expectations an entry such as [22 ...] reads as
        // support for the headline message before it.
        text += m.detail ? "[" + line + "]" : line;
    }
    return text;
}

Position standardBoard(const char* fen) {
    bool fenOk = false;
    // A failed read is only recorded; the position is still returned and analysed.
    Position pos = positionFromFen(Standard, fen, &fenOk);
    EXPECT_TRUE(fenOk) << fen;
    return pos;
}

// An empty string rather than nullptr, so the test below can read its first character to decide
// whether a full expectation was given.
constexpr const char* same = "";  // the full analysis finds what the basic tests find

TEST(Legality, Messages) {
    struct Case {
        const char* fen;
        const char* basic;
        const char* full;
    };
    // The cases where basic passes but full does not show which rules only the full analysis
    // applies: swapped king and queen, impossible check, pawn structure, trapped or escaped
    // pieces, promotion counts, colour symmetry and capture colours.
    const Case cases[] = {
        {"8/8/8/8/8/8/8/8 w - - 0 1", "pass", same},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "pass", same},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
         "12 Black to move in starting position", same},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "pass", same},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "3 Multiple White Kings on board (squares d1, e1)", same},
        {"4kk2/8/8/8/8/8/8/4K3 w - - 0 1", "4 Multiple Black Kings on board (squares e8, f8)", same},
        {"8/8/8/8/8/8/4P3/8 w - - 0 1",
         "1 White King not present on board / 2 Black King not present on board", same},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "5 Opposite side (Black) is in check", same},
        {"4k3/8/8/8/8/8/4R3/4K2r w - - 0 1", "6 Both sides are in check", same},
        {"4k3/8/8/8/8/8/8/P3K2P w - - 0 1", "7 Pawns present on Rank 1 (squares a1, h1)", same},
        {"p3k3/8/8/8/8/8/8/4K3 w - - 0 1", "8 Pawn present on Rank 8 (square a8)", same},
        {"7k/8/8/8/8/3n1n2/8/r3K3 w - - 0 1",
         "9 White King on square e1 is attacked by 3 pieces (squares a1, d3, f3)", same},
        {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w - - 0 1", "11 Too many White pieces (17) on board",
         same},
        {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBN1 w - - 0 1",
         "10 Too many White Pawns (9) on board (squares a2, b2, c2, d2, e2, f2, g2, h2, a3)", same},
        {"4K3/1pp2pp1/8/8/8/8/8/4k3 w - - 0 1",
         "17 Impossible position for White King on square e8 who has no legal path to this square", same},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w - - 0 1", "pass",
         "13 White King and Queen are swapped"},
        {"b6k/8/8/8/8/8/8/7K w - - 0 1", "pass", "14 Impossible check of White King"},
        {"rnbqkbnr/pppppppp/8/8/8/P7/P7/4K3 w - - 0 1", "pass",
         "15 White Pawn structure implies 1 capture but Black is not missing any pieces"},
        {"4k3/8/8/8/8/P7/PP6/4K3 w - - 0 1", "pass",
         "16 Impossible White Pawn structure (squares a2, b2, a3)"},
        {"4k3/8/8/8/8/8/P1P5/1B2K3 w - - 0 1", "pass", "18 Impossibly trapped White Bishop on square b1"},
        {"4k3/8/8/8/8/R7/PPPPPPPP/4K3 w - - 0 1", "pass",
         "19 Impossible escaped/entrenched White Rook (square a3)"},
        {"4k3/8/8/8/8/3P4/PPPrPPPP/RNBQKBNR w - - 0 1", "pass",
         "19 Impossible escaped/entrenched Black Rook (square d2)"},
        {"4k3/8/8/4p3/8/8/PPPPPPPP/1NN1K1N1 w - - 0 1", "pass",
         "20 Position implies 1 White Pawn promotion but no promotions are possible / [22 Presence of 3 White "
         "Knights (squares b1, c1, g1) implies at least 1 promotion] / [30 White is not missing any Pawns]"},
        {"r1bqkbnr/1ppppppp/p7/8/8/6P1/PPPPP1P1/1NN1K1N1 w - - 0 1", "pass",
         "21 Position implies 1 White promotion but promoting this many pawns would require too many captures"
         " / [22 Presence of 3 White Knights (squares b1, c1, g1) implies at least 1 promotion]"
         " / [32 Existing White pawn structure already implies 1 capture]"
         " / [33 Promotion of 1 White pawn requires at least 5 additional captures]"
         " / [31 Black is only missing 1 piece]"
         " / [34 Promotion cost calculated using pawn start squares f2, h2 and promotion file a]"},
        {"1B2k3/p1p5/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", "pass",
         "18 Impossibly trapped White Bishop on square b8"
         " / 20 Position implies 1 White Pawn promotion but no promotions are possible"
         " / [23 Presence of 1 dark-square White Bishop on trapped promotion square (square b8) implies at"
         " least 1 promotion]"
         " / [28 Missing dark-square White Bishop could not have escaped starting square (c1)]"
         " / [30 White is not missing any Pawns]"},
        {"7k/8/8/8/3RRR1P/8/PPPPPPP1/2B1K3 w - - 0 1", "pass",
         "20 Position implies 2 White Pawn promotions but no promotions are possible"
         " / [24 Presence of 3 White Rooks (squares d4, e4, f4) implies at least 2 promotions]"
         " / [27 Missing Queenside White Rook could not have escaped confined area (squares a1, b1, a2)]"
         " / [30 White is not missing any Pawns]"},
        {"4k3/8/8/8/3Q4/8/PPPPPPPP/2B1KB2 w - - 0 1", "pass",
         "20 Position implies 1 White Pawn promotion but no promotions are possible"
         " / [25 Presence of 1 White Queen (square d4) implies at least 1 promotion]"
         " / [26 Missing White Queen could not have escaped starting square (d1)]"
         " / [30 White is not missing any Pawns]"},
        {"4k3/pppppppp/8/8/8/8/8/1NN1K1N1 w - - 0 1", "pass",
         "20 Position implies 1 White Pawn promotion but no promotions are possible"
         " / [22 Presence of 3 White Knights (squares b1, c1, g1) implies at least 1 promotion]"
         " / [29 Promotion of White Pawns blocked by Black Pawn blockade on starting rank]"},
        {"rnbqkbnr/ppppppp1/6p1/8/8/8/PPPPPPPP/RNB1KBNR w - - 0 1", "pass",
         "35 All of White's missing pieces were captured by Black Pawns currently on the board but missing"
         " trapped d1 Queen could not have been captured by one of these Pawns"},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", "pass",
         "36 Inconsistent color symmetry for White to move"},
        // Read as meant, a complete pawn wall with no rook before it is no
        // fault, and neither is a side without pawns.
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1", "pass", same},
        {"rnbqk1nr/pppp1ppp/4p3/8/8/5P2/PPPPPP1P/RNBQKBNR w - - 0 1", "pass",
         "37 Black is missing dark-square Bishop but all White captures occurred on light squares (square f3)"},
        {"4k3/8/8/8/8/8/8/1NN1K1N1 w - - 0 1", "pass", same},
    };
    for (const Case& c : cases) {
        const Position pos = standardBoard(c.fen);
        const std::string basic = report(pos, true);
        EXPECT_EQ(basic, c.basic) << c.fen;
        // An empty full expectation means the full run must match the basic one, so most cases
        // state only one text.
        EXPECT_EQ(report(pos, false), *c.full ? c.full : basic) << c.fen;
    }
}

TEST(Legality, LeavesTheBoardAlone) {
    // A board with moves on its undo stack (two null moves) and an
    // impossible check to chase backwards.
    Position pos = standardBoard("5kb1/7P/5NB1/4NQ2/8/8/K7/8 w - - 0 1");
    for (int i = 0; i < 2; ++i) {
        // Each null move word is filled from InitialMoveWord; if nullMoveWord refuses, the test
        // stops before making anything.
        Move null = InitialMoveWord;
        ASSERT_TRUE(pos.nullMoveWord(null));
        pos.makeMove(null);
    }
    const Position before = pos;
    std::vector<LegalityMessage> messages;
    // The full analysis is run because message 14, the impossible check, appears only there in
    // Messages, and finding it makes and unmakes retractions on pos.
    analyzeLegality(pos, messages, false);
    ASSERT_FALSE(messages.empty());
    // Id 14 as the last message confirms the retraction actually ran, so the comparisons below
    // test a board that was really disturbed and restored.
    EXPECT_EQ(messages.back().id, 14);
    EXPECT_EQ(pos.key, before.key);
    EXPECT_EQ(pos.sideToMove, before.sideToMove);
    EXPECT_EQ(pos.undoStack.size(), 2u);
    // The byte comparison checks every square directly, not only through the key.
    EXPECT_EQ(std::memcmp(pos.board, before.board, sizeof pos.board), 0);
}

// The analyser follows the board's rule flags: where kings are not royal,
// no check counts.
TEST(Legality, FollowsTheRuleFlags) {
    bool fenOk = false;
    // In Suicide the kings are not royal, so the rook on e2 facing the black king is no check; in
    // Standard the same board gives message 5.
    const Position pos = positionFromFen(Suicide, "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", &fenOk);
    ASSERT_TRUE(fenOk);
    EXPECT_EQ(report(pos, false), "pass");
}

// Boards no game produces get messages, never a crash or a hang.
TEST(Legality, AnyBoard) {
    // Over-full boards, malformed FEN text and positions with misplaced kings or en-passant
    // squares; the only requirement is a consistent result and readable messages.
    const char* fens[] = {
        "kkkkkkkk/kkkkkkkk/8/8/8/8/KKKKKKKK/KKKKKKKK w - - 0 1",
        "pppppppp/pppppppp/pppppppp/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP b - - 0 1",
        "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqkK w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
        "3qk3/8/8/8/8/2n5/8/r3K3 b - - 0 1",
        "1k6/8/1K6/8/8/8/8/8 w - - 0 1",
        "BBBBBBBB/PPPPPPPP/8/8/8/8/pppppppp/bbbbkbbK w - - 0 1",
        "K7/8/8/8/8/8/8/7k w - e3 0 1",
    };
    for (const char* fen : fens) {
        Position pos;
        // The read result is ignored; the analyser must cope with whatever state the read leaves
        // in pos.
        pos.setFromFen(fen, nullptr);
        for (const bool basicOnly : {true, false}) {
            std::vector<LegalityMessage> messages;
            const bool passed = analyzeLegality(pos, messages, basicOnly);
            EXPECT_EQ(passed, messages.empty()) << fen;
            // Every message, even on these boards, must expand to a non-empty text.
            for (const LegalityMessage& m : messages) EXPECT_FALSE(legalityMessageText(m).empty()) << fen;
        }
    }
}

TEST(LegalityPawns, MinimumCaptures) {
    struct Case {
        const char* pawns;
        int captures;
    };
    // Extra pawns on a file are charged their distance to empty files in turn: a2 a3 a4 puts one
    // on b for 1 and one on c for 2, total 3. With no empty file, as in the nine-pawn case, the
    // extra pawn costs nothing.
    const Case cases[] = {
        {"", 0},
        {"a2 b2 c2 d2 e2 f2 g2 h2", 0},
        {"a2 a3", 1},
        {"a2 a3 a4", 3},           // b and then c
        {"d2 d3 e2", 1},           // left to c
        {"a2 b2 b3 c2", 2},        // over c to d
        {"a2 a3 b2 c2 d2 e2 f2 g2 h2", 0},  // no empty file left
        {"a2 a3 b2 c2 d2 e2 f2 g2", 7},     // all the way to h
        {"e2 e3 e4 e5", 4},        // d, f, c: 1 + 1 + 2
    };
    // squares builds the bitboard from the space-separated names; an empty string gives no pawns
    // and 0 captures.
    for (const Case& c : cases)
        EXPECT_EQ(legality::minimumPawnCaptures(squares(c.pawns)), c.captures) << c.pawns;
}

TEST(LegalityPawns, StartFiles) {
    struct Case {
        const char* pawns;
        Color side;
        bool feasible;
        const char* visited;
    };
    // The cases match each pawn to a distinct start file reachable with the captures its rank
    // allows. In a2 b2 a3 the a3 pawn could only come from a or b, and both are taken, so the set
    // fails. visited records the examined pawns: a1 and a8 never appear, and h7 is not reached
    // after a2 b2 a3 fail.
    const Case cases[] = {
        {"a2 b2 c2 d2 e2 f2 g2 h2", White, true, "a2 b2 c2 d2 e2 f2 g2 h2"},
        {"a2 a3", White, true, "a2 a3"},
        {"a2 b2 a3", White, false, "a2 b2 a3"},
        {"a2 b2 a3 h7", White, false, "a2 b2 a3"},
        {"a7 b7 a6", Black, false, "a7 b7 a6"},
        {"a7 a6", Black, true, "a7 a6"},
        {"a3 b3 c3", White, true, "a3 b3 c3"},   // a3 takes a, b3 takes b
        {"h7 h6 h5", White, true, "h5 h6 h7"},    // far from home, wide ranges
        {"a1 a8 b2", White, true, "b2"},          // edge ranks take no part
    };
    for (const Case& c : cases) {
        Bitboard visited = 0;
        EXPECT_EQ(legality::pawnStartFilesFeasible(squares(c.pawns), c.side, visited), c.feasible) << c.pawns;
        // visited is compared exactly, so examining too many pawns or too few both fail.
        EXPECT_EQ(visited, squares(c.visited)) << c.pawns;
    }
}

TEST(LegalityPawns, Promotions) {
    const unsigned fileA = 1, fileD = 8, fileH = 0x80;
    // The first argument is a file index and the second a mask of target files; the result is the
    // distance to the nearest target not in the third mask. From c (2), d is 1 away, but with d in
    // the third mask the nearest is a at 2. With no target the result is 10, above the largest
    // real distance of 7.
    EXPECT_EQ(legality::promotionDistance(7, fileA, 0), 7);
    EXPECT_EQ(legality::promotionDistance(2, fileA | fileD, 0), 1);
    EXPECT_EQ(legality::promotionDistance(2, fileA | fileD, fileD), 2);
    EXPECT_EQ(legality::promotionDistance(0, 0, 0), 10);

    // Two promotions from the f- and h-pawns' start squares towards the
    // a-file: 5 + 7.
    const Bitboard pawns = squares("a2 b2 c2 d2 e2 g2");
    // With a2 to e2 and g2 still on the board, the candidates are the f and h start squares in the
    // fifth argument. Two promotions towards a cost 5 and 7, giving 12; a third has no pawn left
    // and gives ImpossiblePromotion.
    EXPECT_EQ(legality::cheapestPromotions(pawns, White, fileA, 0, 0x20 | fileH, 0, 2), 12);
    EXPECT_EQ(legality::cheapestPromotions(pawns, White, fileA, 0, 0x20 | fileH, 0, 3),
              legality::ImpossiblePromotion);

    // A black bishop on h8 behind pawns on g7: promoting on h costs one more.
    const Position pos = standardBoard("4k2b/6p1/8/8/8/8/PPPPPPP1/4K3 w - - 0 1");
    Bitboard starts = 0;
    unsigned files = 0;
    // Only the h-pawn is missing, so starts is h2. Its own file is at distance 0, and the cost of
    // 1 is the extra for the bishop on h8. files holds every file bit except g's (0xBF lacks
    // 0x40).
    EXPECT_EQ(legality::promotionCost(pos, White, 1, starts, files), 1);
    EXPECT_EQ(starts, squares("h2"));
    EXPECT_EQ(files, 0xBFu);
}

// A check that five retractions, two plies deep, show to be impossible.
TEST(LegalityChecks, RetractionBounds) {
    Position pos = standardBoard("5kb1/7P/5NB1/4NQ2/8/8/K7/8 w - - 0 1");
    const std::uint64_t key = pos.key;
    struct Case {
        int maxDepth;
        long retractions;
        bool impossible;
    };
    // The full budget and exactly depth 2 with 5 retractions prove the check impossible; depth 1
    // or 0, or only 4 retractions, run out first and report not impossible.
    const Case cases[] = {{16, 100000, true}, {2, 5, true}, {1, 100000, false}, {0, 100000, false},
                          {16, 4, false}};
    for (const Case& c : cases) {
        // Each case gets its own budget, so no case sees what an earlier one spent.
        legality::RetractionBudget budget{c.maxDepth, c.retractions};
        EXPECT_EQ(legality::isImpossibleCheck(pos, White, budget), c.impossible)
            << c.maxDepth << " " << c.retractions;
        // Even when the budget stops the search early, every retraction must be undone, leaving
        // the key and the empty undo stack as they were.
        EXPECT_EQ(pos.key, key);
        EXPECT_TRUE(pos.undoStack.empty());
    }
}

}  // namespace
}  // namespace orvanta::test
