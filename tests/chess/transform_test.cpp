// Board transforms: square sets (with squares shifted off the board),
// directions and names.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chess/chess.h"
#include "tests/chess/square_text.h"
#include "tests/chess/transform_records.h"

namespace orvanta {
namespace {

using test::flips;
using test::shift;
using test::squares;
using test::turn;

// Bits 24 to 31, the fourth rank in these cases. A one-file shift maps this whole rank onto
// itself.
constexpr Bitboard Rank4 = 0xFFULL << 24;

// Each case starts the flag at offBoardBefore. It then expects the mapped set and the flag as
// mapSquares leaves it. A plain shift sets the flag only when the whole set leaves the board: g4
// h4 shifted right keeps h4, with the flag clear. A restricted shift sets the flag as soon as any
// square leaves.
TEST(Transform, MapSquares) {
    struct Case {
        const char* name;
        Transform transform;
        Bitboard in;
        // The flag's value going in. The cases show it stays set once set and is left clear by an
        // empty set.
        bool offBoardBefore;
        Bitboard out;
        bool offBoardAfter;
    };
    // For example, shift(-2, -3) sends e5 five minus three ranks down to c2. It pushes b2 two
    // files left, past the a-file, so b2 is dropped. Since c2 stays, the unrestricted flag stays
    // clear.
    const Case cases[] = {
        {"identity", {}, squares("c3 h8"), false, squares("c3 h8"), false},
        {"flip files", flips(false, true, false), squares("a1 b2"), false, squares("h1 g2"), false},
        {"flip ranks", flips(true, false, false), squares("a1 c7"), false, squares("a8 c2"), false},
        {"counterclockwise a1", flips(true, false, true), squares("a1"), false, squares("h1"), false},
        {"counterclockwise h1", flips(true, false, true), squares("h1"), false, squares("h8"), false},
        {"clockwise a1", flips(false, true, true), squares("a1"), false, squares("a8"), false},
        {"swap axes b1", flips(false, false, true), squares("b1"), false, squares("a2"), false},
        {"rotate180", flips(true, true, false), squares("a1 b3"), false, squares("h8 g6"), false},
        {"shift off board", shift(1, 0), squares("h4"), false, 0, true},
        {"restricted shift off board", shift(1, 0, true), squares("h4"), false, 0, true},
        {"shift drops a square", shift(1, 0), squares("g4 h4"), false, squares("h4"), false},
        {"restricted shift drops a square", shift(1, 0, true), squares("g4 h4"), false, squares("h4"), true},
        {"whole rank stays", shift(1, 0), Rank4, false, Rank4, false},
        {"whole rank and e5", shift(1, 0), Rank4 | squares("e5"), false, Rank4 | squares("f5"), false},
        {"whole file stays", shift(0, -2), 0x0101010101010101ULL, false, 0x0101010101010101ULL, false},
        {"shift down left", shift(-2, -3), squares("e5 b2"), false, squares("c2"), false},
        {"offBoard is never cleared", shift(1, 0), squares("a1"), true, squares("b1"), true},
        {"empty set leaves offBoard", shift(1, 0), 0, false, 0, false},
        {"eighth turns leave squares", turn(3), squares("d2"), false, squares("d2"), false},
        {"the largest shifts leave the board", shift(INT32_MAX, INT32_MIN), squares("h8"), false, 0, true},
    };
    // The flag is copied out of the const case so each case starts from its own value rather than
    // one left by an earlier case.
    for (const Case& c : cases) {
        bool offBoard = c.offBoardBefore;
        EXPECT_EQ(c.transform.mapSquares(c.in, offBoard), c.out) << c.name;
        EXPECT_EQ(offBoard, c.offBoardAfter) << c.name;
    }
}

// Directions map as the board does. Line classes and groups such as MainDiagonal, Diagonal and
// AnyDirection map to the class or group of their images. INT32_MAX eighths act as seven, since
// 2^31 - 1 leaves 7 when divided by 8: Right goes to SouthEast, as under turn(7) read backwards.
TEST(Transform, MapDirection) {
    struct Case {
        const char* name;
        Transform transform;
        Direction in;
        Direction out;
    };
    // The swap alone mirrors across the a1-h8 diagonal: Up becomes Right, SouthEast becomes
    // NorthWest, and NorthEast is fixed. A value past AnyDirection, such as 20, is expected back
    // unchanged.
    const Case cases[] = {
        {"up under flip ranks", flips(true, false, false), Up, Down},
        {"right under flip ranks", flips(true, false, false), Right, Right},
        {"northeast under flip files", flips(false, true, false), NorthEast, NorthWest},
        {"northeast under swap", flips(false, false, true), NorthEast, NorthEast},
        {"up under swap", flips(false, false, true), Up, Right},
        {"southeast under swap", flips(false, false, true), SouthEast, NorthWest},
        {"up clockwise", flips(false, true, true), Up, Right},
        {"right with one eighth", turn(1), Right, NorthEast},
        {"right with two eighths", turn(2), Right, Up},
        {"southeast with seven eighths", turn(7), SouthEast, Down},
        {"maindiagonal under flip files", flips(false, true, false), MainDiagonal, OffDiagonal},
        {"maindiagonal under both flips", flips(true, true, false), MainDiagonal, MainDiagonal},
        {"offdiagonal under swap", flips(false, false, true), OffDiagonal, OffDiagonal},
        {"maindiagonal with one eighth", turn(1), MainDiagonal, Vertical},
        {"offdiagonal with one eighth", turn(1), OffDiagonal, Horizontal},
        {"vertical under swap", flips(false, false, true), Vertical, Horizontal},
        {"horizontal under flips", flips(true, true, false), Horizontal, Horizontal},
        {"vertical with two eighths", turn(2), Vertical, Horizontal},
        {"diagonal with three eighths", turn(3), Diagonal, Orthogonal},
        {"orthogonal with two eighths", turn(2), Orthogonal, Orthogonal},
        {"anydirection", turn(1), AnyDirection, AnyDirection},
        {"right with the largest count", turn(INT32_MAX), Right, SouthEast},
        {"maindiagonal with the largest count", turn(INT32_MAX), MainDiagonal, Horizontal},
        {"beyond anydirection", flips(true, true, true), 20, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(c.transform.mapDirection(c.in), c.out) << c.name;
}

// Flag combinations that compose to a named rotation or reflection print as that name. Both flips
// print rotate180; all three print reflect_a8h1. Shifts print as direction^count, leaving out a
// zero axis. invertcolor is added as its own word after the rest.
TEST(Transform, Text) {
    Transform colorSwap = flips(true, false, false);
    colorSwap.invertColor = true;
    Transform invertOnly;
    invertOnly.invertColor = true;
    const struct {
        Transform transform;
        const char* text;
    } cases[] = {
        {{}, "identity"},
        {shift(-2, 3), "left^2 up^3"},
        {shift(4, 0), "right^4"},
        {shift(0, -1), "down^1"},
        {colorSwap, "reflect_h invertcolor"},
        {invertOnly, "invertcolor"},
        {turn(5), "rotate45^5"},
        {flips(false, true, false), "reflect_v"},
        {flips(false, false, true), "reflect_a1h8"},
        {flips(true, true, false), "rotate180"},
        {flips(true, true, true), "reflect_a8h1"},
        {flips(true, false, true), "counterclockwise90"},
        {flips(false, true, true), "clockwise90"},
    };
    // Starts non-empty and is reused across cases, so a result that kept the initial or the
    // previous case's text would fail.
    std::string out = "stale";
    for (const auto& c : cases) {
        EXPECT_EQ(transformText(out, c.transform), c.text);
        // The overload without a buffer must give the same text as the one with it.
        EXPECT_EQ(transformText(c.transform), c.text);
    }
}

}  // namespace
}  // namespace orvanta
