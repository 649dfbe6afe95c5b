// The chess filters beyond what the golden printouts show: every message of
// move, imagine, piece, square, the geometry filters and fen at its place;
// the parser flag that `move` sets; the sets a fen pattern compiles to and
// the directions and colours the transforms in force give; piece codes of
// imagined changes; and deep operand chains against the nesting limit.

#include <gtest/gtest.h>

#include <string>

#include "ast/board.h"
#include "ast/fen.h"
#include "ast/moves.h"
#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

// Checks the chess filters through whole parses and through direct parseExpression calls on a
// reset Parser whose source, transform stack or lookahead depth a test sets by hand. Error rows
// compare the first error line of the printout with a file name, column and message. Node tests
// cast the parsed filter to its node type and read its bitboards, directions or piece codes.
// Squares are numbered from a1 = 0 along the ranks, so bit turns a square number into its one-bit
// Bitboard.
constexpr Bitboard bit(int square) { return Bitboard{1} << square; }
// a8 = 7 * 8 = 56, the first square of the eighth rank, and 63 is h8.
constexpr int a1 = 0, h1 = 7, a8 = 56;

// Returns the whole diagnostics line holding the first " error: ", or an empty string if there is
// none. The line starts after the preceding newline, or at 0. It runs to the next newline; when
// there is none, the length npos - from overruns and substr keeps the rest of the text.
std::string firstError(const std::string& text) {
    const std::string printed = parsePrintout(text).diagnostics;
    const std::size_t at = printed.find(" error: ");
    if (at == std::string::npos) return {};
    const std::size_t start = printed.rfind('\n', at);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return printed.substr(from, printed.find('\n', at) - from);
}

TEST(ChessFilters, ErrorsAtTheirPlaces) {
    struct Case {
        const char* text;
        int column;
        const char* message;
    };
    // Columns are 1-based and point at the offending word. In "move from a1 from b2" the second
    // `from` starts at offset 13, so column 14. Rows with column 1 report at the start of the
    // filter. In the fen rows the column is 5 plus the index in the message, e.g. `9` in "9/8/..."
    // is at column 6 and index 1.
    const Case cases[] = {
        // move
        {"move from a1 from b2", 14, "The 'move' filter may contain at most one 'from' specification"},
        {"move to a1 to b2", 12, "The 'move' filter may contain at most one 'to' specification"},
        {"move capture a1 capture b2", 17, "The 'move' filter may contain at most one 'capture' specification"},
        {"move enpassantsquare e3 enpassantsquare e4", 25,
         "The 'move' filter may contain at most one 'enpassantsquare' specification"},
        {"move promote Q promote R", 16, "The 'move' filter may contain at most one 'promote' specification"},
        {"move drop N drop B", 13, "The 'move' filter may contain at most one 'drop' specification"},
        {"move castle o-o", 13, "The 'move' filter may contain at most one castling specification"},
        {"move enpassant enpassant", 16, "The 'move' filter may contain at most one 'enpassant' specification"},
        {"move null null", 11, "The 'move' filter may contain at most one 'null' specification"},
        {"move count count", 12, "Multiple 'count' parameters to 'move' filter"},
        {"move drop N from e2", 13, "Cannot combine 'from' with 'drop' in 'move' filter"},
        {"move drop N capture e4", 13, "Cannot combine 'capture' with 'drop' in 'move' filter"},
        {"move drop N enpassantsquare e3", 13, "Cannot combine 'enpassantsquare' with 'drop' in 'move' filter"},
        {"move drop N promote Q", 13, "Cannot combine 'promote' with 'drop' in 'move' filter"},
        {"move drop N o-o", 13, "Cannot combine castling specification with 'drop' in 'move' filter"},
        {"move drop N null", 13, "Cannot combine 'null' with 'drop' in 'move' filter"},
        {"move drop N enpassant", 13, "Cannot combine 'enpassant' with 'drop' in 'move' filter"},
        {"move drop N reverse", 13, "Cannot combine 'reverse' with 'drop' in 'move' filter"},
        {"move from e2 drop N", 14,
         "Cannot combine 'drop' with 'reverse', 'null', 'from', 'capture', 'promote', 'enpassant', "
         "'enpassantsquare', or castling specification"},
        {"move enpassant enpassantsquare e3", 16,
         "Cannot use both 'enpassantsquare' and 'enpassant' in a 'move' filter"},
        {"move enpassantsquare e3 enpassant", 25,
         "Cannot use both 'enpassantsquare' and 'enpassant' in a 'move' filter"},
        {"move from 3", 6, "The 'from' specification of the 'move' filter requires a Set argument"},
        {"move drop Ne4", 11, "The piece designator for the 'drop' specification may not contain a square designator"},
        {"move drop e4", 11, "The piece designator for the 'drop' specification may not contain a square designator"},
        {"move drop .", 11, "The piece designator for the 'drop' specification must contain at least one piece type"},
        {"move promote Qe8", 14,
         "The piece designator for the 'promote' specification may not contain a square designator"},
        {"move promote .", 14,
         "The piece designator for the 'promote' specification must contain at least one piece type"},
        {"x = a1 move promote x", 13, "Missing piece designator for 'promote' specification of 'move' filter"},
        {"move reverse", 6,
         "The 'reverse' parameter of the 'move' filter can only be used with 'legal' or 'pseudolegal'"},
        {"move reverse reverse legal", 14, "Multiple 'reverse' parameters to 'move' filter"},
        {"move legal previous", 12,
         "The 'move' filter may contain at most one of 'previous', 'legal', or 'pseudolegal'"},
        {"move previous : check", 15, "Speculative 'move' filter cannot be used with 'previous'"},
        {"move : check previous", 14, "Speculative 'move' filter cannot be used with 'previous'"},
        {"move primary legal", 14,
         "Cannot combine 'primary', or 'secondary' with 'legal' or 'pseudolegal' in 'move' filter"},
        {"move legal primary", 12, "Cannot combine 'primary' with 'legal' or 'pseudolegal' in 'move' filter"},
        {"move legal secondary", 12, "Cannot combine 'secondary' with 'legal' or 'pseudolegal' in 'move' filter"},
        {"move primary secondary", 14, "The 'move' filter may contain at most one variation specification"},
        // imagine
        {"imagine piece Qe4 --> e4 : check", 15,
         "The piece designator for the 'piece' specifier of the 'imagine' filter may not contain a square "
         "designator"},
        {"imagine piece . --> e4 : check", 15,
         "The piece designator for the 'piece' specifier of the 'imagine' filter must specify a piece"},
        {"imagine piece [QR] --> e4 : check", 15,
         "The piece designator for the 'piece' specifier must contain exactly least one piece type"},
        {"imagine piece A --> e4 : check", 15, "The piece designator for the 'piece' specifier may not be 'A' or 'a'"},
        {"imagine piece 3 --> e4 : check", 1,
         "Missing piece designator for 'piece' specification of 'imagine' filter"},
        {"imagine piece Q e4 : check", 15, "Missing '-->' after piece designator in 'imagine' filter"},
        {"imagine piece Q --> 3 : check", 21, "Second argument to 'imagine' filter using 'piece' must be a set filter"},
        {"imagine swap e1 3 : check", 17,
         "Filter arguments to 'swap' specifier of 'imagine' filter must be set filters"},
        {"imagine sidetomove up : check", 20,
         "Expected 'white', 'black', or 'reverse' to follow 'sidetomove' specifier of 'imagine' filter"},
        {"imagine check", 9, "Expected 'piece', 'swap', or 'sidetomove' to follow 'imagine'"},
        {"imagine swap e1 e2 check", 1, "Missing ':' at end of specifiers for 'imagine' filter"},
        // piece and square
        {"piece all x = e4", 13, "Expected 'in' keyword after identifier for 'piece' filter"},
        {"piece x e4", 1, "Expected '=' following identifier in piece assignment"},
        {"piece 3", 1, "Expected identifier after piece filter"},
        {"piece in a1", 1, "Expected identifier after piece filter"},
        {"piece x in 3 check", 9, "The filter following 'in' for 'piece' filter must be a set filter"},
        {"piece x = 3", 1, "Right operand to piece assignment operator must be a set value"},
        {"x = 5 piece x = e4", 17, "Non-piece variable cannot be used as target of assignment in piece filter"},
        {"square 3 in a1 check", 8, "Expected variable name for 'square' filter"},
        {"square x a1 check", 10, "Expected 'in' keyword after variable in 'square' filter"},
        {"square x in 3 check", 1, "The filter following 'in' for 'square' filter must be a set filter"},
        // geometry
        {"pin from Q from R", 12, "Multiple 'from' parameters for filter 'pin' encountered"},
        {"pin through R to k through B", 20, "Multiple 'through' parameters for filter 'pin' encountered"},
        {"pin to 3", 1, "Filter parameters to 'pin' filter must be set filters"},
        {"ray up Q k", 5, "Missing open parenthesis after 'ray' filter"},
        {"ray (Q)", 1, "The 'ray' filter must contain at least 2 set arguments"},
        {"ray diagonal (Q 3)", 5, "The operands to the 'ray' filter must be set filters"},
        {"xray Q k", 1, "Missing open parenthesis after 'xray' filter"},
        {"xray (Q k 3)", 1, "The operands to the 'xray' filter must be set filters"},
        {"xray ()", 1, "The 'xray' filter must contain at least 2 set arguments"},
        {"between a1 h8", 1, "Missing '(' at beginning of 'between' filter"},
        {"between (a1 h8", 1, "Missing ')' at end of 'between' filter"},
        {"between (a1 3)", 1, "The operands of the 'between' filter must be set filters"},
        {"up \"x\"", 1, "The operand to the direction filter must be a set filter"},
        {"distance a1", 1, "Missing open parenthesis after distance filter"},
        {"distance (a1 position 0)", 1, "The operands to the distance filter must be position filters"},
        {"makesquare 3", 12, "expected argument with string type for unparenthesized 'makesquare' filter"},
        {"makesquare (1 \"x\")", 1, "The operands to the makesquare filter must be numeric filters"},
        {"makesquare (a1)", 1, "The operands to the makesquare filter must be numeric filters"},
        {"position a1", 1, "The operand to the position filter must be a numeric filter"},
        // fen
        {"fen \"\"", 5, "Empty string argument for 'fen' filter"},
        {"fen \"   \"", 8, "Malformed FEN string: too few ranks at index 3"},
        {"fen \"9/8/8/8/8/8/8/8\"", 6, "Malformed FEN string: invalid number at index 1"},
        {"fen \"80/8/8/8/8/8/8/8\"", 7, "Malformed FEN string: invalid number at index 2"},
        {"fen \"44/8/8/8/8/8/8/8\"", 7, "Malformed FEN string: consecutive numbers in fen string at index 2"},
        {"fen \"ppppppppp/8/8/8/8/8/8/8\"", 14, "Malformed FEN string: too many pieces in rank 8 at index 9"},
        {"fen \"71/8/8/8/8/8/8/8\"", 7, "Malformed FEN string: consecutive numbers in fen string at index 2"},
        {"fen \"7/8/8/8/8/8/8/8\"", 7, "Malformed FEN string: too few pieces in rank 8 at index 2"},
        {"fen \"8/8/8/8/8/8/8\"", 18, "Malformed FEN string: too few ranks at index 13"},
        {"fen \"8/8/8/8/8/8/8 w\"", 19, "Malformed FEN string: too few ranks at index 14"},
        {"fen \"8/8/8/8/8/8/8/8/8\"", 21, "Malformed FEN string: too many ranks at index 16"},
        {"fen \"8/8/8/8/8/8/8/7\"", 20, "Malformed FEN string: too few pieces in rank 1 at index 15"},
        {"fen \"8/8/8/8/8/8/8/7 w\"", 21, "Malformed FEN string: too few pieces in rank 1 at index 16"},
        {"fen \"x7/8/8/8/8/8/8/8\"", 6, "Malformed FEN string: invalid character at index 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the first error is compared, so any later errors caused by the same bad argument do
        // not affect a row.
        EXPECT_EQ(firstError(c.text), "p.zol:1:" + std::to_string(c.column) + " error: " + c.message);
    }
}

// The flag the line filter reads: set by the game's own moves, and only
// outside lookahead.
TEST(ChessFilters, MoveFilterParsedFlag) {
    struct Case {
        const char* text;
        bool set;
    };
    // Only the game's own move filters set the flag. `legal`, `pseudolegal` and `previous` leave
    // it clear, as does a query with no move filter.
    const Case cases[] = {
        {"move", true},           {"move from e2 count", true},   {"move legal", false},
        {"move previous", false}, {"move pseudolegal", false}, {"check", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row starts from a fresh Parser and must parse without error, so the flag comes from
        // the row alone.
        Parser parser;
        parser.parse(querySource(c.text));
        EXPECT_FALSE(parser.errorSeen);
        EXPECT_EQ(parser.moveFilterParsed, c.set);
        parser.parse(querySource("check"));
        EXPECT_EQ(parser.moveFilterParsed, c.set) << "kept by a later parse";
    }
    // A fresh Parser is reset, given its source and put at lookahead depth 1 before
    // parseExpression is called directly. `move from e2` then yields a node but must leave the
    // flag clear.
    Parser parser;
    parser.reset();
    parser.source = querySource("move from e2");
    parser.lookaheadDepth = 1;
    EXPECT_NE(parser.parseExpression(0), nullptr);
    EXPECT_FALSE(parser.moveFilterParsed);
}

// The sets of a pattern, plain and under transforms: a colour swap with a
// flip recolours and moves the squares; a barrier hides the frames below;
// a shift drops the squares it moves off the board and says so.
TEST(ChessFilters, FenPatternSets) {
    struct Case {
        const char* name;
        std::vector<TransformFrame> frames;  // outermost first
        Bitboard white, black, empty;
        bool offBoard;
    };
    Transform flipcolor;
    flipcolor.invertColor = true;
    flipcolor.flipRanks = true;
    Transform shiftRight;
    shiftRight.fileShift = 1;
    const Bitboard all = ~Bitboard{0};
    // The pattern puts `A`, a white piece of any type, on a8 and `_` on a1. Digits count as empty
    // too, so the plain row is white {a8} with every other square empty. The flipcolor frame moves
    // a8 to a1 and makes it black. When the barrier is the inner frame, the flip has no effect.
    // shiftRight moves a8 to b8, pushes the h-file off the board (which sets squareOffBoard), and
    // leaves file a, bits 0, 8, …, 56, in no set.
    const Case cases[] = {
        {"plain", {}, bit(a8), 0, all & ~bit(a8), false},
        {"flipcolor", {{flipcolor}}, 0, bit(a1), all & ~bit(a1), false},
        {"behind a barrier", {{flipcolor}, {Transform{}, true}}, bit(a8), 0, all & ~bit(a8), false},
        {"shifted", {{shiftRight}}, bit(a8 + 1), 0, all & ~bit(a8 + 1) & ~0x0101010101010101ull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parser parser;
        parser.reset();
        parser.source = querySource("fen \"A7/8/8/8/8/8/8/_7\"");
        // The frames are installed before parseExpression, so the fen node is built under them.
        parser.transformStack = c.frames;
        const auto node = parser.parseExpression(0);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->kind, NodeKind::Fen);
        const auto& fen = static_cast<const FenNode&>(*node);
        EXPECT_EQ(fen.colorSquares[White], c.white);
        EXPECT_EQ(fen.colorSquares[Black], c.black);
        EXPECT_EQ(fen.emptySquares, c.empty);
        // No designator in the pattern names a piece type, so every per-type set stays empty.
        for (const Bitboard set : fen.pieceSquares) EXPECT_EQ(set, 0u);
        EXPECT_EQ(parser.squareOffBoard, c.offBoard);
    }
}

TEST(ChessFilters, FenPieceSetsByColorAndType) {
    const ParsedQuery query = Parser().parse(querySource("fen \"7k/8/8/8/8/8/8/R6.\""));
    ASSERT_EQ(query.root->filters.size(), 1u);
    const auto& fen = static_cast<const FenNode&>(*query.root->filters[0]);
    for (std::size_t i = 0; i < fen.pieceSquares.size(); ++i) {
        // pieceSquares is indexed colour * 6 + type. The white rook comes from `R` on a1 and the
        // black king from `k` on h8, square 63; every other entry must be 0.
        const Bitboard expected = i == White * 6 + Rook ? bit(a1) : i == Black * 6 + King ? bit(63) : 0;
        EXPECT_EQ(fen.pieceSquares[i], expected) << i;
    }
    EXPECT_FALSE(fen.emptySquares & bit(h1)) << "'.' is in no set";
}

TEST(ChessFilters, DirectionsFollowTheTransforms) {
    Transform flipRanks;
    flipRanks.flipRanks = true;
    for (const bool barrier : {false, true}) {
        SCOPED_TRACE(barrier);
        Parser parser;
        parser.reset();
        parser.source = querySource("up a1 ray up northeast (R k)");
        // flipRanks is the outermost frame. The inner frame is a barrier only in the second pass,
        // and then it hides the flip as in FenPatternSets.
        parser.transformStack = {{flipRanks}, {Transform{}, barrier}};
        // Both expressions come from one source: the first parseExpression reads `up a1` and the
        // second continues at `ray`.
        const auto direction = parser.parseExpression(0);
        ASSERT_NE(direction, nullptr);
        // Under the flip, `up` becomes Down, and the ray's directions turn too, so northeast
        // unparses as southeast.
        EXPECT_EQ(static_cast<const DirectionNode&>(*direction).direction, barrier ? Up : Down);
        const auto ray = parser.parseExpression(0);
        ASSERT_NE(ray, nullptr);
        UnparseContext context;
        ray->unparse(context);
        EXPECT_EQ(context.output, barrier ? "ray up northeast (R k)" : "ray down southeast (R k)");
    }
}

TEST(ChessFilters, ImaginedPieceCodes) {
    struct Case {
        const char* designator;
        PieceCode piece;
    };
    // `_` maps to NoPiece, lower-case letters to black pieces and upper-case letters to white
    // pieces.
    const Case cases[] = {{"_", NoPiece}, {"k", BlackKing}, {"Q", WhiteQueen}, {"p", BlackPawn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designator);
        const ParsedQuery query =
            Parser().parse(querySource(std::string("imagine piece ") + c.designator + " --> e4 : check"));
        ASSERT_EQ(query.root->filters.size(), 1u);
        const auto& imagine = static_cast<const ImagineNode&>(*query.root->filters[0]);
        ASSERT_EQ(imagine.changes.size(), 1u);
        EXPECT_EQ(static_cast<const ImaginePieceNode&>(*imagine.changes[0]).piece, c.piece);
    }
}

TEST(ChessFilters, PieceAssignmentReusesTheVariable) {
    Parser parser;
    // The second `piece y =` finds y already a Piece variable and reuses its slot, so only y and x
    // enter the variable list.
    const ParsedQuery query = parser.parse(querySource("piece y = d4 piece y = e4 piece x in A check"));
    ASSERT_FALSE(parser.errorSeen);
    ASSERT_EQ(query.variables.size(), 2u);
    EXPECT_EQ(query.variables[0].name, "y");
    EXPECT_EQ(query.variables[0].type, ValueType::Piece);
    const auto& first = static_cast<const PieceAssignNode&>(*query.root->filters[0]);
    const auto& second = static_cast<const PieceAssignNode&>(*query.root->filters[1]);
    EXPECT_EQ(first.variable->slot, second.variable->slot);
    EXPECT_FALSE(second.atomicInducer);
    EXPECT_EQ(parser.symbols.lookup("x"), nullptr) << "the iteration variable lives in the body's scope";
}

// Concatenates count copies of part; a count of 0 or less gives an empty string.
std::string repeated(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

// Operand chains nest one parse per level: they parse and print up to the
// nesting limit and stop with its error beyond it, never with the stack.
TEST(ChessFilters, DeepChainsMeetTheNestingLimit) {
    // Each link takes the rest of the query as its operand, so n copies nest n levels deep around
    // the final `check`. 300 stays under the limit and 5000 goes past it.
    for (const std::string link : {"move : ", "imagine : ", "imagine swap a1 b1 : ", "piece x in A "}) {
        SCOPED_TRACE(link);
        const std::string fine = repeated(link, 300) + "check";
        const Printout printout = parsePrintout(fine);
        EXPECT_FALSE(printout.error) << printout.diagnostics;
        const std::string deep = repeated(link, 5000) + "check";
        EXPECT_NE(parsePrintout(deep).diagnostics.find("error: Query nesting too deep"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
