// Parser: turns the text of a query into a syntax tree. It owns the lexer's
// state: the reading position in the source and the stack of user-function
// bodies whose tokens are handed out again in place of the text.
//
// One Parser per thread that parses a query. The constructor creates one
// handler object per registered token kind (frontend/handler_registry.h);
// Parser::parse reads one top-level filter after another with
// parseExpression(0), and every handler parses its operands through
// parseExpression at its own right binding power. Messages go through
// Parser::report into `diagnostics`; the first error ends the parse.
//
// Two limits keep hostile queries from exhausting the stack or the clock:
// the tree (parseExpression calls, and the operators of a chain such as
// `1 + 1 + 1`) nests at most maxNestingDepth deep, and a parse makes at most
// maxExpansions sub-parses of function bodies and transform copies, none of
// them once the lexer has handed out maxScannedTokens tokens: a count of
// sub-parses alone lets nested transforms over a long body take minutes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ast/node.h"
#include "ast/structure.h"
#include "chess/transform.h"
#include "frontend/binding_powers.h"
#include "frontend/designator.h"
#include "frontend/diagnostic.h"
#include "frontend/handler.h"
#include "frontend/sort_tables.h"
#include "frontend/symbol_table.h"
#include "frontend/tokens.h"
#include "values/parsed_query.h"
#include "values/query_source.h"

namespace orvanta::zol {

inline constexpr std::uint32_t maxNestingDepth = 1000;
inline constexpr std::uint64_t maxExpansions = 1'000'000;
inline constexpr std::uint64_t maxScannedTokens = 10'000'000;

// A user function's body being parsed for one call. The body's tokens are
// shared and never change, so saving the parser's state copies a pointer;
// `nextToken` says how far this call has read them.
struct FunctionInstantiation {
    std::string name;
    std::optional<std::uint64_t> callPosition;  // offset of the call
    std::shared_ptr<const std::vector<Token>> bodyTokens;  // in written order
    std::size_t nextToken = 0;
};

// An entry of the transform stack: the transform applied to what is parsed
// while the frame is on the stack.
struct TransformFrame {
    Transform transform;
    // Walks down the stack (designators, colour parity, the description of
    // the transforms) stop here and do not visit the frames below.
    bool barrier = false;
    // While any frame has it false, Parser::report records nothing.
    bool reportDiagnostics = true;
};

// What a tentative parse saves to back up: the lexer's place, the current
// token, the function bodies being read, the transform marks, the next
// variable slot and sort and consecutivemoves ids, and whether a move filter
// was parsed (a move filter in an operand that is given up does not count). Everything else
// (diagnostics, flags, the rows of the tables) stays as it is on a restore.
//
// Function calls push and pop their instantiations in strict nesting, so a
// state is restored with the same instantiations on the stack as when it was
// saved, and of those only the innermost can have read on: the state keeps
// the depth of the stack and the innermost one's reading place, which makes
// saving cost the same at any depth of calls.
struct ParserState {
    std::optional<std::uint64_t> position;
    std::uint64_t cursor = 0;
    Token currentToken;
    std::size_t instantiationDepth = 0;
    std::size_t bodyTokenIndex = 0;  // nextToken of the innermost instantiation
    bool squareOffBoard = false;
    std::vector<std::uint32_t> transformUseMarks;
    std::uint32_t nextSlot = 0;  // of the symbol table
    std::uint32_t nextSortId = 0;              // of the sort table
    std::uint32_t nextConsecutivemovesId = 0;  // of the consecutivemoves table
    bool moveFilterParsed = false;
};

// A zolbegin or zolend body, listed when its node was built. The node can be
// destroyed later in the same parse (a transform copy dropped as a duplicate,
// an operand parsed again after a back-off); `alive` has then expired, and
// Parser::parse leaves the entry out of the ParsedQuery without reading it.
struct ListedBody {
    std::weak_ptr<const bool> alive;
    const CompoundNode* body = nullptr;
};

class Parser {
public:
    Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser();

    // Clears the per-parse state; keeps the handlers and the option flags.
    void reset();
    // Parses the whole query. A query that stops at an error still yields the
    // filters parsed before it; errorSeen then tells the caller not to run it.
    ParsedQuery parse(const QuerySource& text);

    // The expression loop; null after an error (already reported) or when
    // the parse was declined (range mode).
    std::unique_ptr<ZOLNode> parseExpression(BindingPower rightBindingPower);
    // The left binding power of the next token's infix handler; 0 at the end
    // of input and for a token without one.
    BindingPower peekPrecedence();
    // Consumes the next token and makes it the current one.
    Token next();
    // The token n places ahead (0: the next one), consuming nothing and
    // recording no diagnostic: the parser is left exactly as it was.
    Token peek(int n = 0);
    // Consumes the next token; reports "Unexpected token: '<text>'" when it is
    // not of `kind`.
    void expect(TokenKind kind);
    // Back-off: an infix handler that rejects its left operand calls this and
    // returns the operand unchanged (see expression.cpp).
    void deferError(std::string message);
    // The transform stack (transform_stack.cpp). A barrier frame opens a new
    // level of transform-use marks, which its pop closes again; a pop lowers
    // the innermost mark to the number of frames left.
    void pushTransform(const TransformFrame& frame);
    void popTransform();
    // Raises the innermost transform-use mark to the depth of the stack.
    void noteTransformUse();
    // The frames that apply where the parser stands: those above the topmost
    // barrier frame (none when the top frame is one), innermost last.
    std::span<const TransformFrame> framesInForce() const;
    // Odd number of colour-inverting frames in force.
    bool colorFlipParity() const;
    // Odd number of frames in force that exchange light and dark squares.
    bool squareColorParity() const;
    // Counts one sub-parse (a function body or a transform copy); past
    // expansionLimit, or once tokensScanned is past scanLimit, it returns
    // false, and the caller gives up. The first
    // time, it records "Query expansion too large" at `at` even in lookahead
    // or under a transform frame that does not report, so that the parse
    // ends with that error wherever the budget ran out.
    bool chargeExpansion(std::optional<std::uint64_t> at);

    // Reads one or two bounds of a numeric range (integers and, when
    // allowVariables, Numeric variables, each perhaps under `-` or the
    // backquote) without reporting anything. Null when not even one bound
    // follows, with the parser where it was; after one bound it stops before
    // whatever does not make a second one.
    std::unique_ptr<RangeNode> parseConstantRange(bool allowVariables);
    // One argument of `comment`, `message` or `str`: a filter, where a tag
    // filter not written in parentheses or braces stands for the tag's text
    // (it is parsed again in messageArgumentMode). Null after an error.
    std::unique_ptr<ZOLNode> parseMessageArgument();
    // The file name after `input` or `output` in a query header, read as raw
    // text after the last token consumed (filters/header.cpp). False when no
    // name is there.
    bool readFileName(std::string& out);

    // The atomic scopes of `line` constituents: push one before a
    // constituent, pop it after; the pop returns the slots modified inside
    // an atomic one, ascending. Every pop matches a push.
    void pushAtomicScope(bool atomic);
    std::vector<std::uint32_t> popAtomicScope();
    // Inside an atomic scope: records the slot there and returns true (the
    // caller marks its node an atomic inducer). Elsewhere: false.
    bool noteModifiedVariable(std::uint32_t slot);

    ParserState saveState() const;
    // Puts back everything `state` holds. With undoDeclarations the variables
    // declared since the state was saved are forgotten as well, and their
    // slots and rows given back (SymbolTable::undoDeclarationsFrom).
    void restoreState(const ParserState& state, bool undoDeclarations);

    // Records a message unless it is dropped: in lookahead, under a transform
    // frame that does not report, and after the first error (except notes
    // that directly follow a recorded message). A recorded message gets one
    // note per function being instantiated, innermost first.
    void report(std::optional<std::uint64_t> position, std::string_view message,
                Severity severity = Severity::Error, std::span<const SourceRange> ranges = {});
    void report(std::optional<std::uint64_t> position, std::string_view message, Severity severity,
                const SourceRange& range) {
        report(position, message, severity, std::span<const SourceRange>(&range, 1));
    }
    // report without its first two filters: records also in lookahead and
    // under a transform frame that does not report.
    void record(std::optional<std::uint64_t> position, std::string_view message,
                Severity severity = Severity::Error, std::span<const SourceRange> ranges = {});

    // The next token of the source, or of the innermost function body while
    // one is being replayed. Never fails; at the end of the input it returns
    // the end-of-input token on every further call.
    Token scanToken();

    // Length of the designator that starts at `offset` of `text`, 0 when none
    // does; on success `out` holds it, otherwise `out` is left alone. Looks at
    // most at the byte after the designator.
    std::uint64_t scanPieceDesignator(std::string_view text, std::uint64_t offset,
                                      PieceDesignator& out);

    // Handlers by token kind, null where a kind has none.
    std::array<std::unique_ptr<PrefixHandler>, tokenKindCount> prefixHandlers;
    std::array<std::unique_ptr<InfixHandler>, tokenKindCount> infixHandlers;
    SymbolTable symbols;
    // Their rows survive restoreState; only the next ids are put back.
    SortTable sortTable;
    ConsecutivemovesTable consecutivemovesTable;
    std::vector<TransformFrame> transformStack;         // innermost last
    std::vector<FunctionInstantiation> instantiations;  // innermost last
    // A copy of the last query header this parser parsed, kept by reset: the
    // driver takes the header's settings from it.
    std::unique_ptr<ZolHeaderNode> header;
    std::vector<ListedBody> beginBodies;  // zolbegin bodies, in parse order
    std::vector<ListedBody> endBodies;    // zolend bodies, in parse order

    // Option flags, kept by reset. The three elision flags drop parentheses,
    // braces around one filter, and function definitions and query headers
    // from the tree.
    bool elideParentheses = true;
    bool elideBraces = true;
    bool elideAuxNodes = true;
    bool dumpNfaDiagrams = false;
    bool reportAfterFirstError = false;  // never set: the first error ends reporting
    bool secure = false;

    bool squareOffBoard = false;  // a transform moved a square off the board
    bool backOff = false;         // set by deferError, read by parseExpression
    // Set by the parse of a move filter over the game's moves; a `line`
    // constituent that holds one is matched once per move.
    bool moveFilterParsed = false;
    bool variablesMergeable = true;
    bool errorSeen = false;
    bool lastDiagnosticDropped = false;
    bool rangeMode = false;        // parsing a bound of a constant range
    bool quietOperands = false;    // silence the two token messages
    bool operatorDeclined = false;  // set by an infix handler that declines
    std::uint32_t lookaheadDepth = 0;  // > 0: nothing is reported
    bool messageArgumentMode = false;
    std::vector<std::uint32_t> transformUseMarks{0};
    SourceRange rotate45Range;

    std::uint64_t cursor = 0;               // next unread byte of source.text()
    std::optional<std::uint64_t> position;  // where the next token begins
    Token currentToken;                     // the last token consumed
    QuerySource source;
    std::string pendingMessage;  // the message of the last back-off
    SourceRange pendingRange;    // ... and the operand it highlights
    std::vector<Diagnostic> diagnostics;
    std::vector<AtomicScope> atomicScopes;  // innermost last

    // Levels of the tree being built: parseExpression calls now running and
    // the operators their loops have taken.
    std::uint32_t nestingDepth = 0;
    std::uint64_t expansionCount = 0;  // sub-parses made by this parse
    std::uint64_t tokensScanned = 0;   // tokens the lexer handed out in this parse, peeks included
    bool expansionExceeded = false;    // "Query expansion too large" recorded in this parse
    // Automaton states the `line` filters of this parse have built; the line
    // handler keeps it under its limit.
    std::uint64_t lineStateCount = 0;
    // Sub-parses allowed in one parse, and tokens after which none is; kept
    // by reset. Lowered only by tests, which make a budget run out without
    // parsing a million bodies.
    std::uint64_t expansionLimit = maxExpansions;
    std::uint64_t scanLimit = maxScannedTokens;
};

// A function definition or query header, seen through parentheses and braces
// around it: what elideAuxNodes leaves out of the tree.
bool isAuxiliaryNode(ZOLNode& node);

// renderDiagnostic over the parser's copy of the query text.
std::string renderDiagnostic(const Parser& parser, const Diagnostic& diagnostic);

}  // namespace orvanta::zol
