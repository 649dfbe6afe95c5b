// The transform stack: use marks across barrier levels, the two parities,
// and piece designators scanned through the frames in force.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "tests/ast/build.h"
#include "tests/chess/square_text.h"
#include "tests/chess/transform_records.h"

namespace orvanta::zol {
namespace {

using orvanta::test::flips;
using orvanta::test::shift;
using orvanta::test::squares;
using orvanta::test::turn;

using test::pieceClassBits;

// A colour swap is the flips(true, false, false) transform with invertColor set. Scanned under it,
// Qe4 becomes a black queen on e5.
Transform colorSwap() {
    Transform t = flips(true, false, false);
    t.invertColor = true;
    return t;
}

// A frame over t with the second field false; barrierFrame has it true, over an identity
// transform.
TransformFrame frame(const Transform& t) { return {t, false, true}; }
TransformFrame barrierFrame() { return {Transform{}, true, true}; }

TEST(TransformStack, MarksFollowPushesPopsAndBarriers) {
    Parser parser;
    parser.reset();
    // Use marks hold one entry per barrier level; the innermost records how deep the stack has
    // been used.
    parser.pushTransform(frame(shift(1, 0)));
    parser.pushTransform(frame(flips(true, false, false)));
    // A use sets the innermost mark to the depth of the stack, here 2.
    parser.noteTransformUse();
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{2});
    parser.popTransform();  // lowered to the frames left
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{1});

    parser.pushTransform(barrierFrame());  // a new level starts from the mark below
    EXPECT_EQ(parser.transformUseMarks, (std::vector<std::uint32_t>{1, 1}));
    // The use now counts the whole stack, barrier included, which gives depth 2.
    parser.noteTransformUse();
    EXPECT_EQ(parser.transformUseMarks, (std::vector<std::uint32_t>{1, 2}));
    parser.popTransform();  // use behind a barrier does not reach the level below
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{1});
    // Popping the last frame lowers the remaining mark to 0.
    parser.popTransform();
    EXPECT_EQ(parser.transformUseMarks, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(parser.transformStack.empty());
}

TEST(TransformStack, ParitiesCountTheFramesAboveTheTopmostBarrier) {
    struct Case {
        std::string name;
        std::vector<TransformFrame> frames;  // outermost first
        bool colorFlip;
        bool squareColor;
    };
    // Colour-flip parity is odd with an odd number of colour swaps above the topmost barrier.
    // Square-colour parity is also flipped by a colour swap, by both quarter turns, and by shifts
    // with an odd sum of offsets, such as shift(1, 2) and shift(0, -3). It is not flipped by
    // shift(-3, 1), rotate180, reflect_a1h8 or turn(3).
    const std::vector<Case> cases = {
        {"empty stack", {}, false, false},
        {"colour swap", {frame(colorSwap())}, true, true},
        {"two colour swaps", {frame(colorSwap()), frame(colorSwap())}, false, false},
        {"clockwise90", {frame(flips(false, true, true))}, false, true},
        {"counterclockwise90", {frame(flips(true, false, true))}, false, true},
        {"rotate180", {frame(flips(true, true, false))}, false, false},
        {"reflect_a1h8", {frame(flips(false, false, true))}, false, false},
        {"odd shift", {frame(shift(1, 2))}, false, true},
        {"even shift", {frame(shift(-3, 1))}, false, false},
        {"negative odd shift", {frame(shift(0, -3))}, false, true},
        {"eighth turn", {frame(turn(3))}, false, false},
        {"colour swap under a barrier", {frame(colorSwap()), barrierFrame()}, false, false},
        {"colour swap above a barrier", {frame(colorSwap()), barrierFrame(), frame(colorSwap())}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parser parser;
        parser.reset();
        for (const TransformFrame& f : c.frames) parser.pushTransform(f);
        EXPECT_EQ(parser.colorFlipParity(), c.colorFlip);
        EXPECT_EQ(parser.squareColorParity(), c.squareColor);
    }
}

struct ScanResult {
    PieceDesignator designator;
    bool offBoard = false;
    // The innermost use mark after the scan, showing whether the frames were applied.
    std::uint32_t innermostMark = 0;
};

ScanResult scanUnder(const std::vector<TransformFrame>& frames, std::string_view text,
                     std::uint32_t lookahead = 0) {
    Parser parser;
    parser.reset();
    for (const TransformFrame& f : frames) parser.pushTransform(f);
    parser.lookaheadDepth = lookahead;
    ScanResult result;
    // The scan starts at offset 0 and must consume the whole text, returning the offset after it.
    EXPECT_EQ(parser.scanPieceDesignator(text, 0, result.designator), text.size());
    result.offBoard = parser.squareOffBoard;
    result.innermostMark = parser.transformUseMarks.back();
    return result;
}

TEST(TransformStack, DesignatorsAreScannedThroughTheFramesInForce) {
    struct Case {
        std::string name;
        std::vector<TransformFrame> frames;
        std::string text;
        std::optional<Bitboard> squares;
        std::optional<std::uint16_t> pieces;
        bool offBoard;
        std::uint32_t mark;  // the innermost use mark afterwards
    };
    // A piece list alone is recoloured without marking a use (mark 0); naming squares maps them
    // and marks the depth. Kh4 shifted one file goes off the board entirely, so squares are 0 and
    // squareOffBoard is set. Of [g4,h4] only h4 stays, and it is reported off the board only when
    // the shift's third argument is true.
    const std::vector<Case> cases = {
        {"recoloured pieces", {frame(colorSwap())}, "[KA_]", std::nullopt, pieceClassBits("ka_"), false, 0},
        {"recoloured twice", {frame(colorSwap()), frame(colorSwap())}, "[Kp]", std::nullopt, pieceClassBits("Kp"), false, 0},
        {"empty piece list", {frame(colorSwap())}, "[]", std::nullopt, std::uint16_t{0}, false, 0},
        {"colour swap with squares", {frame(colorSwap())}, "Qe4", squares("e5"), pieceClassBits("q"), false, 1},
        {"quarter turn", {frame(flips(true, false, true))}, "[a1,h1]", squares("h1 h8"), std::nullopt, false, 1},
        // The innermost frame first: b1 is mirrored to g1, then shifted to h1.
        {"innermost first", {frame(shift(1, 0)), frame(flips(false, true, false))}, "b1", squares("h1"), std::nullopt, false, 2},
        {"all squares off", {frame(shift(1, 0))}, "Kh4", 0, pieceClassBits("K"), true, 1},
        {"some squares off", {frame(shift(1, 0))}, "[g4,h4]", squares("h4"), std::nullopt, false, 1},
        {"some squares off, restricted", {frame(shift(1, 0, true))}, "[g4,h4]", squares("h4"), std::nullopt, true, 1},
        {"behind a barrier", {frame(colorSwap()), barrierFrame()}, "Ka1", squares("a1"), pieceClassBits("K"), false, 2},
        {"dot", {frame(colorSwap())}, ".", std::nullopt, std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanResult result = scanUnder(c.frames, c.text);
        // squares stay nullopt when the text names no squares, as for a bare piece list or ".";
        // behind a barrier, Ka1 keeps its square and colour.
        EXPECT_EQ(result.designator.squares, c.squares);
        EXPECT_EQ(result.designator.pieces, c.pieces);
        EXPECT_EQ(result.offBoard, c.offBoard);
        EXPECT_EQ(result.innermostMark, c.mark);
    }
}

// With lookaheadDepth 1 the text is scanned as written: h4 is not shifted off the board, K is not
// recoloured, and no use is marked.
TEST(TransformStack, LookaheadScansAsWrittenAndChangesNothing) {
    const ScanResult result = scanUnder({frame(colorSwap()), frame(shift(7, 0))}, "Kh4", 1);
    EXPECT_EQ(result.designator.squares, squares("h4"));
    EXPECT_EQ(result.designator.pieces, pieceClassBits("K"));
    EXPECT_FALSE(result.offBoard);
    EXPECT_EQ(result.innermostMark, 0u);
}

}  // namespace
}  // namespace orvanta::zol
