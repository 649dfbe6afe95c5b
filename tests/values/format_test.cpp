// The text of values, with and without a board, and against an evaluation
// context.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chess/chess.h"
#include "values/values.h"

namespace orvanta::zol {
namespace {

// Squares are numbered rank*8+file from a1 = 0, so e4 = 3*8+4 = 28 and h8 = 63. The piece ids are
// the ones given to putPiece; CapturedId is placed on no board.
constexpr Square A1 = 0, G1 = 6, E4 = 28, H8 = 63;
constexpr std::uint16_t KnightId = 5, PawnId = 6, CapturedId = 99;

// A white knight on g1 and a black pawn on e4, with the side to move and the
// full-move number given.
Position board(Color toMove, std::uint32_t fullmove) {
    Position p;
    p.putPiece(G1, WhiteKnight, KnightId, false);
    p.putPiece(E4, BlackPawn, PawnId, false);
    p.setSideToMove(toMove);
    p.fullmoveNumber = fullmove;
    return p;
}

Value dictionaryOf(std::initializer_list<std::pair<DictionaryScalar, DictionaryScalar>> entries) {
    Dictionary d;
    // Assigning through edit()[key] means a repeated key keeps its last value.
    for (const auto& [key, stored] : entries) d.edit()[key] = stored;
    return Value::makeDictionary(d);
}

TEST(FormatValue, WithAndWithoutBoard) {
    const Position start = board(White, 1);
    const Position later = board(Black, 12);
    // A set-kind key, which sorts before the text key "k" in the last case.
    const DictionaryScalar squareA1(std::in_place_index<2>, squareBit(A1));
    struct Case {
        const char* name;
        Value value;
        const Position* board;
        std::string text;
    };
    // A position prints as "move N(wtm|btm)" from the board's full-move number and side to move;
    // without a board it prints as a number. A piece prints as its letter (upper case for White,
    // lower for Black) plus its square, as "[absent]" when its id is not on the board, or as the
    // id when there is no board. Several squares print in brackets in square order. Dictionaries
    // print a header (singular for one entry), then "key: value" lines in key order.
    const Case cases[] = {
        {"Empty", Value(), nullptr, "<None>"},
        {"Empty with a board", Value(), &start, "<None>"},
        {"true", Value::makeBoolean(true), nullptr, "true"},
        {"false", Value::makeBoolean(false), &start, "false"},
        {"negative number", Value::makeNumeric(-3), nullptr, "-3"},
        {"most negative number", Value::makeNumeric(INT64_MIN), nullptr, "-9223372036854775808"},
        {"one square", Value::makeSet(squareBit(E4)), nullptr, "e4"},
        {"two squares", Value::makeSet(squareBit(H8) | squareBit(A1)), &start, "[a1,h8]"},
        {"empty set", Value::makeSet(0), nullptr, "[]"},
        {"position without a board", Value::makePosition(PositionEntry{nullptr, 0, 0, 0}),
         nullptr, "0"},
        {"position, White to move", Value::makePosition(PositionEntry{nullptr, 0, 0, 0}), &start,
         "move 1(wtm)"},
        {"position, Black to move", Value::makePosition(PositionEntry{nullptr, 40, 1, 0}), &later,
         "move 12(btm)"},
        {"piece without a board", Value::makePiece(KnightId), nullptr, "5"},
        {"white piece on the board", Value::makePiece(KnightId), &start, "Ng1"},
        {"black piece on the board", Value::makePiece(PawnId), &start, "pe4"},
        {"captured piece", Value::makePiece(CapturedId), &start, "[absent]"},
        {"captured piece without a board", Value::makePiece(CapturedId), nullptr, "99"},
        {"string", Value::makeString(ZolString::fromUtf8("caf\xC3\xA9")), &start, "caf\xC3\xA9"},
        {"empty dictionary", dictionaryOf({}), nullptr, "Dictionary with 0 entries"},
        {"one entry",
         dictionaryOf({{std::int64_t{1}, DictionaryScalar(ZolString::fromUtf8("x"))}}), nullptr,
         "Dictionary with 1 entry:\n1: x"},
        {"entries in key order, written without a board",
         dictionaryOf({{DictionaryScalar(ZolString::fromUtf8("k")),
                        DictionaryScalar(std::in_place_index<2>, squareBit(A1) | squareBit(H8))},
                       {squareA1, DictionaryScalar(ZolString::fromUtf8("s"))}}),
         &start, "Dictionary with 2 entries:\na1: s\nk: [a1,h8]"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatValue(c.value, c.board).toUtf8(), c.text) << c.name;
}

TEST(FormatValue, SharesTheTextOfAString) {
    const Value text = Value::makeString(ZolString::fromUtf8("shared"));
    // Formatting a string returns the value's own text implementation rather than a new one.
    EXPECT_EQ(&formatValue(text, nullptr).impl(), &text.asString().impl());
}

TEST(FormatValueAt, PicksTheBoardFromTheContext) {
    EvalContext context;
    // Snapshot 0 is White to move at move 1. Snapshot 1, made current below, is Black to move at
    // move 12, with g1 emptied.
    context.boardSnapshots.push_back(board(White, 1));
    Position knightGone = board(Black, 12);
    // g1 is cleared on this snapshot only, so the knight's id is on board 0 but not on the current
    // board. The piece case must therefore use the current snapshot to print "[absent]".
    knightGone.putPiece(G1, NoPiece, 0, false);
    context.boardSnapshots.push_back(knightGone);
    context.currentPositionId = 1;
    struct Case {
        const char* name;
        Value value;
        std::string text;
    };
    // Position entries pick their snapshot by their second field: 0 gives "move 1(wtm)", 1 gives
    // "move 12(btm)", and 57, beyond both snapshots, prints as its number. The bracketed suffix,
    // holding the second field, appears on exactly the entries whose third field is nonzero.
    const Case cases[] = {
        {"piece on the current board", Value::makePiece(PawnId), "pe4"},
        {"piece gone from the current board", Value::makePiece(KnightId), "[absent]"},
        {"position on the main line", Value::makePosition(PositionEntry{nullptr, 0, 0, 0}),
         "move 1(wtm)"},
        {"position in a variation", Value::makePosition(PositionEntry{nullptr, 1, 2, 0}),
         "move 12(btm)[1]"},
        // A persistent variable can keep a position of an earlier, longer game.
        {"position without a board in this game",
         Value::makePosition(PositionEntry{nullptr, 57, 1, 0}), "57[57]"},
        {"number", Value::makeNumeric(4), "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValueAt(c.value, context).toUtf8(), c.text) << c.name;
}

}  // namespace
}  // namespace orvanta::zol
