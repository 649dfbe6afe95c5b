// Tokens of the query language: the kind every token carries, the token
// record, and the static vocabulary tables the lexer and the yorv filter read.
//
// The three tables are constant arrays, complete at compile time, so every
// parser of every thread reads them without locking and nothing is built at
// start-up. Token kinds are the keys under which handlers are registered;
// their numbers are fixed and must not move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/value_type.h"

namespace orvanta::zol {

// One kind per operator text (the five backslash escapes share one), one per
// keyword ("hascomment" and "originalcomment" share one), eight kinds that only
// the lexer makes from the shape of the text, and two reserved values that
// nothing produces.
enum class TokenKind : std::uint32_t {
    KwAbs = 0,
    KwAll = 1,
    KwAncestor = 2,
    KwAnd = 3,
    KwAnydirection = 4,
    KwAscii = 5,
    KwAssert = 6,
    KwAttacked = 7,
    KwAttackedby = 8,
    KwAttacks = 9,
    BackslashLiteral = 10,
    Backquote = 11,
    BackwardArrow = 12,
    KwBetween = 13,
    BitAnd = 14,
    BitAndAssign = 15,
    BitOr = 16,
    BitOrAssign = 17,
    KwBlack = 18,
    KwBtm = 19,
    KwBy = 20,
    KwCapture = 21,
    CapturedGroupIndex = 22,
    CapturedGroupString = 23,
    KwCastle = 24,
    KwCheck = 25,
    KwChild = 26,
    Colon = 27,
    KwColortype = 28,
    Comma = 29,
    KwCommandpipe = 30,
    KwComment = 31,
    KwConnectedpawns = 32,
    KwConsecutivemoves = 33,
    KwCount = 34,
    Reserved35 = 35,
    KwZol = 36,
    KwZolbegin = 37,
    KwZolend = 38,
    KwCurpos = 39,
    KwCurrentfen = 40,
    KwCurrentmutation = 41,
    KwCurrentposition = 42,
    KwCurrenttransform = 43,
    KwDark = 44,
    KwDate = 45,
    KwDepth = 46,
    KwDescendant = 47,
    KwDiagonal = 48,
    KwDictionary = 49,
    KwDistance = 50,
    KwDoubledpawns = 51,
    KwDown = 52,
    KwDrop = 53,
    KwEcho = 54,
    KwEco = 55,
    KwElo = 56,
    KwElse = 57,
    KwEnpassant = 58,
    KwEnpassantsquare = 59,
    Eof = 60,
    Assign = 61,
    EqualEqual = 62,
    EqualQuestion = 63,
    KwEvent = 64,
    KwEventdate = 65,
    KwFalse = 66,
    KwFen = 67,
    KwFile = 68,
    Reserved69 = 69,
    KwFind = 70,
    KwFirstmatch = 71,
    KwFlip = 72,
    KwFlipcolor = 73,
    KwFliphorizontal = 74,
    KwFlipvertical = 75,
    ForwardArrow = 76,
    KwFrom = 77,
    Slash = 78,
    SlashAssign = 79,
    KwFunction = 80,
    KwGamenumber = 81,
    GreaterEqual = 82,
    GreaterThan = 83,
    KwHalfmoveclock = 84,
    KwHascomment = 85,
    Hash = 86,
    KwYorv = 87,
    KwHorizontal = 88,
    Identifier = 89,
    KwIf = 90,
    KwImagine = 91,
    KwIn = 92,
    KwIndexof = 93,
    KwInitial = 94,
    KwInitialposition = 95,
    KwInput = 96,
    KwInt = 97,
    IntegerLiteral = 98,
    Invalid = 99,
    KwIsbound = 100,
    KwIsolatedpawns = 101,
    KwIsunbound = 102,
    KwKey = 103,
    KingsideCastle = 104,
    KwLastposition = 105,
    LeftBrace = 106,
    LeftBracket = 107,
    KwLca = 108,
    KwLeft = 109,
    KwLegal = 110,
    KwLegalposition = 111,
    LessEqual = 112,
    LessThan = 113,
    KwLight = 114,
    KwLine = 115,
    KwLoop = 116,
    KwLowercase = 117,
    LeftParen = 118,
    KwMaindiagonal = 119,
    KwMainline = 120,
    KwMakesquare = 121,
    KwMatchcount = 122,
    KwMatchstring = 123,
    KwMate = 124,
    KwMax = 125,
    KwMessage = 126,
    KwMin = 127,
    Minus = 128,
    MinusAssign = 129,
    KwMove = 130,
    KwMovenumber = 131,
    KwNestban = 132,
    KwNoclobber = 133,
    KwNolinearize = 134,
    KwNonatomic = 135,
    KwNortheast = 136,
    KwNorthwest = 137,
    KwNot = 138,
    KwNotransform = 139,
    NotEqual = 140,
    KwNull = 141,
    KwOffdiagonal = 142,
    KwOr = 143,
    KwOrthogonal = 144,
    KwOutput = 145,
    KwParent = 146,
    KwPassedpawns = 147,
    Percent = 148,
    PercentAssign = 149,
    KwPersistent = 150,
    KwPiece = 151,
    KwPieceid = 152,
    PieceDesignator = 153,
    KwPin = 154,
    KwPlace = 155,
    KwPlayer = 156,
    Plus = 157,
    PlusAssign = 158,
    KwPly = 159,
    KwPosition = 160,
    KwPositionid = 161,
    KwPower = 162,
    KwPrevious = 163,
    KwPrimary = 164,
    KwPromote = 165,
    KwPromotedpieces = 166,
    KwPseudolegal = 167,
    QueensideCastle = 168,
    Question = 169,
    KwQuiet = 170,
    KwRank = 171,
    KwRay = 172,
    RightBrace = 173,
    RightBracket = 174,
    KwReadfile = 175,
    KwRemovecomment = 176,
    KwRemovetag = 177,
    KwReplace = 178,
    KwRestrict = 179,
    KwResult = 180,
    KwReverse = 181,
    KwReversecolor = 182,
    KwRight = 183,
    KwRotate45 = 184,
    KwRotate90 = 185,
    RightParen = 186,
    KwSaveposition = 187,
    KwSecondary = 188,
    KwSet = 189,
    KwSettag = 190,
    KwShift = 191,
    KwShifthorizontal = 192,
    KwShiftvertical = 193,
    KwSilent = 194,
    KwSinglecolor = 195,
    KwSite = 196,
    KwSort = 197,
    KwSoutheast = 198,
    KwSouthwest = 199,
    KwSqrt = 200,
    KwSquare = 201,
    KwStalemate = 202,
    KwStandardfen = 203,
    Star = 204,
    StarAssign = 205,
    KwSidetomove = 206,
    KwStr = 207,
    KwString = 208,
    StringLiteral = 209,
    KwSum = 210,
    KwSwap = 211,
    KwTag = 212,
    KwTerminal = 213,
    KwThen = 214,
    KwThrough = 215,
    Tilde = 216,
    TildeTilde = 217,
    KwTo = 218,
    KwTrue = 219,
    KwType = 220,
    KwUnbind = 221,
    KwUp = 222,
    KwUppercase = 223,
    KwReachableposition = 224,
    KwVariant = 225,
    KwVariantdraw = 226,
    KwVariantend = 227,
    KwVariantloss = 228,
    KwVariantwin = 229,
    KwVariation = 230,
    KwVariations = 231,
    KwVertical = 232,
    KwVirtualmainline = 233,
    KwWhile = 234,
    KwWhite = 235,
    KwWritefile = 236,
    KwWtm = 237,
    KwXray = 238,
    KwYear = 239,
    KwZobristkey = 240,
};

inline constexpr std::size_t tokenKindCount = 241;

struct Token {
    TokenKind kind = TokenKind{0};
    // Byte offsets of the first and the last byte in the query text. The end
    // of a replayed function body has neither.
    std::optional<std::uint64_t> begin;
    std::optional<std::uint64_t> end;
    // As written; the table text for operators and keywords, "<EOF>" for the
    // end of input.
    std::string text;
};

struct TokenRow {
    std::string_view text;
    TokenKind kind;
};

// In the order the lexer tries them: every operator before the shorter
// operators that are its prefixes.
extern const std::array<TokenRow, 44> operatorTable;
// Keywords, lower-case letters and digits only.
extern const std::array<TokenRow, 192> keywordTable;

// The row a front-to-back walk of operatorTable finds first for the text
// starting at `text`; null when no operator starts there.
const TokenRow* matchOperator(std::string_view text);
// The keyword row whose text is exactly `word`; null when there is none.
const TokenRow* findKeyword(std::string_view word);

// A command word of the yorv filter. A `quoted` word can only be written as a
// string literal, every other one only as a plain word.
struct YorvCommand {
    std::string_view word;
    ValueType valueType;
    std::int32_t code;
    bool quoted;
};

// Sorted by word, compared byte-wise.
extern const std::array<YorvCommand, 67> yorvCommandMap;

// The command spelled `word`; null when there is none.
const YorvCommand* findYorvCommand(std::string_view word);

}  // namespace orvanta::zol
