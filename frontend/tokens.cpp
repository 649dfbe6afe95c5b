// The operator, keyword and yorv command tables with their lookups. Each
// lookup gives what a front-to-back walk of its table would give, through an
// index built at compile time: operators by their first byte, keywords by a
// hash of the whole word, yorv commands by binary search.

#include "frontend/tokens.h"

#include <algorithm>

namespace orvanta::zol {

// matchOperator returns the first row, in this order, whose text begins the input, so among rows
// that share a first byte a longer operator must come before its prefix: "/=" before "/", "<--"
// and "<=" before "<", "o-o-o" before "o-o". Rows with different first bytes never compete, which
// is why "*=" and "*" can sit apart. Several texts may share a kind, as the five backslash escapes
// do.
constexpr std::array<TokenRow, 44> operatorTable = {{
    {",", TokenKind::Comma},
    {"{", TokenKind::LeftBrace},
    {"}", TokenKind::RightBrace},
    {"[", TokenKind::LeftBracket},
    {"]", TokenKind::RightBracket},
    {"(", TokenKind::LeftParen},
    {")", TokenKind::RightParen},
    {"?", TokenKind::Question},
    {"#", TokenKind::Hash},
    {":", TokenKind::Colon},
    {"/=", TokenKind::SlashAssign},
    {"/", TokenKind::Slash},
    {"%=", TokenKind::PercentAssign},
    {"%", TokenKind::Percent},
    {"+=", TokenKind::PlusAssign},
    {"+", TokenKind::Plus},
    {"*=", TokenKind::StarAssign},
    {"|=", TokenKind::BitOrAssign},
    {"&=", TokenKind::BitAndAssign},
    {"|", TokenKind::BitOr},
    {"&", TokenKind::BitAnd},
    {"*", TokenKind::Star},
    {"-->", TokenKind::ForwardArrow},
    {"-=", TokenKind::MinusAssign},
    {"-", TokenKind::Minus},
    {"==", TokenKind::EqualEqual},
    {"=?", TokenKind::EqualQuestion},
    {"=", TokenKind::Assign},
    {"!=", TokenKind::NotEqual},
    {"<--", TokenKind::BackwardArrow},
    {"<=", TokenKind::LessEqual},
    {"<", TokenKind::LessThan},
    {">=", TokenKind::GreaterEqual},
    {">", TokenKind::GreaterThan},
    {"~~", TokenKind::TildeTilde},
    {"~", TokenKind::Tilde},
    {"`", TokenKind::Backquote},
    {"\\n", TokenKind::BackslashLiteral},
    {"\\r", TokenKind::BackslashLiteral},
    {"\\t", TokenKind::BackslashLiteral},
    {"\\\"", TokenKind::BackslashLiteral},
    {"\\\\", TokenKind::BackslashLiteral},
    {"o-o-o", TokenKind::QueensideCastle},
    {"o-o", TokenKind::KingsideCastle},
}};

// Looked up through keywordIndex, which stores row numbers plus one in a byte, so the table can
// hold at most 255 rows. Order only decides row numbers, since each word is found by its exact
// text. Two words may share a kind: "originalcomment" gives KwHascomment just as "hascomment"
// does. Every word must pass isKeywordText, which the static_assert below checks.
constexpr std::array<TokenRow, 192> keywordTable = {{
    {"abs", TokenKind::KwAbs},
    {"all", TokenKind::KwAll},
    {"ancestor", TokenKind::KwAncestor},
    {"and", TokenKind::KwAnd},
    {"anydirection", TokenKind::KwAnydirection},
    {"ascii", TokenKind::KwAscii},
    {"assert", TokenKind::KwAssert},
    {"attacked", TokenKind::KwAttacked},
    {"attackedby", TokenKind::KwAttackedby},
    {"attacks", TokenKind::KwAttacks},
    {"between", TokenKind::KwBetween},
    {"black", TokenKind::KwBlack},
    {"btm", TokenKind::KwBtm},
    {"by", TokenKind::KwBy},
    {"capture", TokenKind::KwCapture},
    {"castle", TokenKind::KwCastle},
    {"check", TokenKind::KwCheck},
    {"child", TokenKind::KwChild},
    {"colortype", TokenKind::KwColortype},
    {"commandpipe", TokenKind::KwCommandpipe},
    {"comment", TokenKind::KwComment},
    {"connectedpawns", TokenKind::KwConnectedpawns},
    {"consecutivemoves", TokenKind::KwConsecutivemoves},
    {"count", TokenKind::KwCount},
    {"zol", TokenKind::KwZol},
    {"zolbegin", TokenKind::KwZolbegin},
    {"zolend", TokenKind::KwZolend},
    {"curpos", TokenKind::KwCurpos},
    {"currentfen", TokenKind::KwCurrentfen},
    {"currentmutation", TokenKind::KwCurrentmutation},
    {"currentposition", TokenKind::KwCurrentposition},
    {"currenttransform", TokenKind::KwCurrenttransform},
    {"dark", TokenKind::KwDark},
    {"date", TokenKind::KwDate},
    {"depth", TokenKind::KwDepth},
    {"descendant", TokenKind::KwDescendant},
    {"diagonal", TokenKind::KwDiagonal},
    {"dictionary", TokenKind::KwDictionary},
    {"distance", TokenKind::KwDistance},
    {"doubledpawns", TokenKind::KwDoubledpawns},
    {"down", TokenKind::KwDown},
    {"drop", TokenKind::KwDrop},
    {"echo", TokenKind::KwEcho},
    {"eco", TokenKind::KwEco},
    {"elo", TokenKind::KwElo},
    {"else", TokenKind::KwElse},
    {"enpassant", TokenKind::KwEnpassant},
    {"enpassantsquare", TokenKind::KwEnpassantsquare},
    {"event", TokenKind::KwEvent},
    {"eventdate", TokenKind::KwEventdate},
    {"false", TokenKind::KwFalse},
    {"fen", TokenKind::KwFen},
    {"file", TokenKind::KwFile},
    {"find", TokenKind::KwFind},
    {"firstmatch", TokenKind::KwFirstmatch},
    {"flip", TokenKind::KwFlip},
    {"flipcolor", TokenKind::KwFlipcolor},
    {"fliphorizontal", TokenKind::KwFliphorizontal},
    {"flipvertical", TokenKind::KwFlipvertical},
    {"from", TokenKind::KwFrom},
    {"function", TokenKind::KwFunction},
    {"gamenumber", TokenKind::KwGamenumber},
    {"halfmoveclock", TokenKind::KwHalfmoveclock},
    {"hascomment", TokenKind::KwHascomment},
    {"yorv", TokenKind::KwYorv},
    {"horizontal", TokenKind::KwHorizontal},
    {"if", TokenKind::KwIf},
    {"imagine", TokenKind::KwImagine},
    {"in", TokenKind::KwIn},
    {"indexof", TokenKind::KwIndexof},
    {"initial", TokenKind::KwInitial},
    {"initialposition", TokenKind::KwInitialposition},
    {"input", TokenKind::KwInput},
    {"int", TokenKind::KwInt},
    {"isbound", TokenKind::KwIsbound},
    {"isolatedpawns", TokenKind::KwIsolatedpawns},
    {"isunbound", TokenKind::KwIsunbound},
    {"key", TokenKind::KwKey},
    {"lastposition", TokenKind::KwLastposition},
    {"lca", TokenKind::KwLca},
    {"left", TokenKind::KwLeft},
    {"legal", TokenKind::KwLegal},
    {"legalposition", TokenKind::KwLegalposition},
    {"light", TokenKind::KwLight},
    {"line", TokenKind::KwLine},
    {"loop", TokenKind::KwLoop},
    {"lowercase", TokenKind::KwLowercase},
    {"maindiagonal", TokenKind::KwMaindiagonal},
    {"mainline", TokenKind::KwMainline},
    {"makesquare", TokenKind::KwMakesquare},
    {"matchcount", TokenKind::KwMatchcount},
    {"matchstring", TokenKind::KwMatchstring},
    {"mate", TokenKind::KwMate},
    {"max", TokenKind::KwMax},
    {"message", TokenKind::KwMessage},
    {"min", TokenKind::KwMin},
    {"move", TokenKind::KwMove},
    {"movenumber", TokenKind::KwMovenumber},
    {"nestban", TokenKind::KwNestban},
    {"noclobber", TokenKind::KwNoclobber},
    {"nolinearize", TokenKind::KwNolinearize},
    {"nonatomic", TokenKind::KwNonatomic},
    {"northeast", TokenKind::KwNortheast},
    {"northwest", TokenKind::KwNorthwest},
    {"not", TokenKind::KwNot},
    {"notransform", TokenKind::KwNotransform},
    {"null", TokenKind::KwNull},
    {"offdiagonal", TokenKind::KwOffdiagonal},
    {"or", TokenKind::KwOr},
    {"originalcomment", TokenKind::KwHascomment},
    {"orthogonal", TokenKind::KwOrthogonal},
    {"output", TokenKind::KwOutput},
    {"parent", TokenKind::KwParent},
    {"passedpawns", TokenKind::KwPassedpawns},
    {"persistent", TokenKind::KwPersistent},
    {"piece", TokenKind::KwPiece},
    {"pieceid", TokenKind::KwPieceid},
    {"pin", TokenKind::KwPin},
    {"place", TokenKind::KwPlace},
    {"player", TokenKind::KwPlayer},
    {"ply", TokenKind::KwPly},
    {"position", TokenKind::KwPosition},
    {"positionid", TokenKind::KwPositionid},
    {"power", TokenKind::KwPower},
    {"previous", TokenKind::KwPrevious},
    {"primary", TokenKind::KwPrimary},
    {"promote", TokenKind::KwPromote},
    {"promotedpieces", TokenKind::KwPromotedpieces},
    {"pseudolegal", TokenKind::KwPseudolegal},
    {"quiet", TokenKind::KwQuiet},
    {"rank", TokenKind::KwRank},
    {"ray", TokenKind::KwRay},
    {"reachableposition", TokenKind::KwReachableposition},
    {"readfile", TokenKind::KwReadfile},
    {"removecomment", TokenKind::KwRemovecomment},
    {"removetag", TokenKind::KwRemovetag},
    {"replace", TokenKind::KwReplace},
    {"restrict", TokenKind::KwRestrict},
    {"result", TokenKind::KwResult},
    {"reverse", TokenKind::KwReverse},
    {"reversecolor", TokenKind::KwReversecolor},
    {"right", TokenKind::KwRight},
    {"rotate45", TokenKind::KwRotate45},
    {"rotate90", TokenKind::KwRotate90},
    {"saveposition", TokenKind::KwSaveposition},
    {"secondary", TokenKind::KwSecondary},
    {"set", TokenKind::KwSet},
    {"settag", TokenKind::KwSettag},
    {"shift", TokenKind::KwShift},
    {"shifthorizontal", TokenKind::KwShifthorizontal},
    {"shiftvertical", TokenKind::KwShiftvertical},
    {"sidetomove", TokenKind::KwSidetomove},
    {"silent", TokenKind::KwSilent},
    {"singlecolor", TokenKind::KwSinglecolor},
    {"site", TokenKind::KwSite},
    {"sort", TokenKind::KwSort},
    {"southeast", TokenKind::KwSoutheast},
    {"southwest", TokenKind::KwSouthwest},
    {"sqrt", TokenKind::KwSqrt},
    {"square", TokenKind::KwSquare},
    {"stalemate", TokenKind::KwStalemate},
    {"standardfen", TokenKind::KwStandardfen},
    {"str", TokenKind::KwStr},
    {"string", TokenKind::KwString},
    {"sum", TokenKind::KwSum},
    {"swap", TokenKind::KwSwap},
    {"tag", TokenKind::KwTag},
    {"terminal", TokenKind::KwTerminal},
    {"then", TokenKind::KwThen},
    {"through", TokenKind::KwThrough},
    {"to", TokenKind::KwTo},
    {"true", TokenKind::KwTrue},
    {"type", TokenKind::KwType},
    {"unbind", TokenKind::KwUnbind},
    {"up", TokenKind::KwUp},
    {"uppercase", TokenKind::KwUppercase},
    {"variant", TokenKind::KwVariant},
    {"variantdraw", TokenKind::KwVariantdraw},
    {"variantend", TokenKind::KwVariantend},
    {"variantloss", TokenKind::KwVariantloss},
    {"variantwin", TokenKind::KwVariantwin},
    {"variation", TokenKind::KwVariation},
    {"variations", TokenKind::KwVariations},
    {"vertical", TokenKind::KwVertical},
    {"virtualmainline", TokenKind::KwVirtualmainline},
    {"while", TokenKind::KwWhile},
    {"white", TokenKind::KwWhite},
    {"writefile", TokenKind::KwWritefile},
    {"wtm", TokenKind::KwWtm},
    {"xray", TokenKind::KwXray},
    {"year", TokenKind::KwYear},
    {"zobristkey", TokenKind::KwZobristkey},
}};

// Entries in code order; sorted below.
constexpr std::array<YorvCommand, 67> yorvCommandsByCode = {{
    {"<cook>", ValueType::Boolean, 0, true},
    {"<eg>", ValueType::Boolean, 1, true},
    {"<main>", ValueType::Boolean, 2, true},
    {"<or>", ValueType::Boolean, 3, true},
    {"<minor_dual>", ValueType::Boolean, 4, true},
    {"mainline", ValueType::Boolean, 5, false},
    {"variation", ValueType::Boolean, 6, false},
    {"cooked", ValueType::Boolean, 7, false},
    {"sound", ValueType::Boolean, 8, false},
    {"unsound", ValueType::Boolean, 9, false},
    {"dual", ValueType::Boolean, 10, false},
    {"award", ValueType::Numeric, 11, false},
    {"special", ValueType::Numeric, 11, false},
    {"nonspecial", ValueType::Numeric, 11, false},
    {"hm", ValueType::Numeric, 11, false},
    {"commendation", ValueType::Numeric, 11, false},
    {"prize", ValueType::Numeric, 11, false},
    {"max", ValueType::Numeric, 11, false},
    {"sort", ValueType::Numeric, 11, false},
    {"sortable", ValueType::Numeric, 11, false},
    {"firstcomment", ValueType::String, 12, false},
    {"diagram", ValueType::String, 13, false},
    {"egdiagram", ValueType::Numeric, 14, false},
    {"gbr", ValueType::String, 15, false},
    {"composer", ValueType::String, 20, false},
    {"search", ValueType::String, 21, false},
    {"stipulation", ValueType::String, 22, false},
    {"(c)", ValueType::Boolean, 23, true},
    {"C", ValueType::Boolean, 23, false},
    {"correction", ValueType::Boolean, 23, false},
    {"(m)", ValueType::Boolean, 24, true},
    {"M", ValueType::Boolean, 24, false},
    {"modification", ValueType::Boolean, 24, false},
    {"(v)", ValueType::Boolean, 25, true},
    {"V", ValueType::Boolean, 25, false},
    {"version", ValueType::Boolean, 25, false},
    {"(s)", ValueType::Boolean, 26, true},
    {"corrected_solution", ValueType::Boolean, 26, false},
    {"AN", ValueType::Boolean, 27, false},
    {"anticipation", ValueType::Boolean, 27, false},
    {"CE", ValueType::Boolean, 28, false},
    {"computer_based_ending", ValueType::Boolean, 28, false},
    {"CR", ValueType::Boolean, 29, false},
    {"colors_reversed", ValueType::Boolean, 29, false},
    {"MC", ValueType::Boolean, 30, false},
    {"too_many_composers", ValueType::Boolean, 30, false},
    {"MR", ValueType::Boolean, 31, false},
    {"material_restriction", ValueType::Boolean, 31, false},
    {"PH", ValueType::Boolean, 32, false},
    {"posthumous", ValueType::Boolean, 32, false},
    {"TE", ValueType::Boolean, 33, false},
    {"theoretical_ending", ValueType::Boolean, 33, false},
    {"TT", ValueType::Boolean, 34, false},
    {"theme_tourney", ValueType::Boolean, 34, false},
    {"theme_tournament", ValueType::Boolean, 34, false},
    {"TW", ValueType::Boolean, 35, false},
    {"twin", ValueType::Boolean, 35, false},
    {"U1", ValueType::Boolean, 36, false},
    {"dual_at_move_1", ValueType::Boolean, 36, false},
    {"U2", ValueType::Boolean, 37, false},
    {"dual_after_move_1", ValueType::Boolean, 37, false},
    {"U3", ValueType::Boolean, 38, false},
    {"white_fails", ValueType::Boolean, 38, false},
    {"U4", ValueType::Boolean, 39, false},
    {"white_wins_in_draw", ValueType::Boolean, 39, false},
    {"U5", ValueType::Boolean, 40, false},
    {"unreachable", ValueType::Boolean, 40, false},
}};

// findYorvCommand's lower_bound compares with row.word < key, so this sort must use the same
// ordering, or the binary search can miss words that are present.
constexpr bool wordLess(const YorvCommand& a, const YorvCommand& b) { return a.word < b.word; }

// std::sort is constexpr from C++20, so this sort runs when the program is compiled. The array is
// taken by value and returned sorted; rows keep their codes, so the words that share code 11 end
// up scattered by spelling.
constexpr std::array<YorvCommand, 67> sortedByWord(std::array<YorvCommand, 67> rows) {
    std::sort(rows.begin(), rows.end(), wordLess);
    return rows;
}

// yorvCommandsByCode stays in code order; only this sorted copy is searched.
constexpr std::array<YorvCommand, 67> yorvCommandMap = sortedByWord(yorvCommandsByCode);

// Sorting puts equal words side by side, so finding no adjacent equal pair proves all 67 words
// distinct; with a repeat, lower_bound would only ever reach the first of the two.
static_assert(std::adjacent_find(yorvCommandMap.begin(), yorvCommandMap.end(),
                                 [](const YorvCommand& a, const YorvCommand& b) {
                                     return a.word == b.word;
                                 }) == yorvCommandMap.end(),
              "a yorv command word appears twice");

namespace {

// Operator rows by first byte, each list in table order. No byte starts more
// than five operators (the backslash escapes).
struct OperatorBucket {
    // How many entries of rows are filled; a byte that starts no operator keeps 0.
    std::uint8_t count = 0;
    // Row numbers into operatorTable; a byte holds them since the table has 44 rows, and five
    // entries cover the backslash byte, which starts five rows.
    std::array<std::uint8_t, 5> rows{};
};

// Rows are visited in table order and appended, so each bucket keeps the longest-first order that
// matchOperator depends on. Example: the '-' bucket holds rows 22, 23 and 24, that is "-->", "-="
// and "-", with count 3.
constexpr std::array<OperatorBucket, 256> makeOperatorIndex() {
    std::array<OperatorBucket, 256> index{};
    for (std::size_t row = 0; row < operatorTable.size(); ++row) {
        // The char goes through unsigned char so that a byte above 127 indexes 128 to 255 instead
        // of going negative.
        OperatorBucket& bucket = index[static_cast<unsigned char>(operatorTable[row].text[0])];
        // count is raised after use, so entries fill from index 0 in visiting order.
        bucket.rows[bucket.count++] = static_cast<std::uint8_t>(row);
    }
    return index;
}

// Computed once at compile time: 256 buckets, one per byte value, most of them empty.
constexpr std::array<OperatorBucket, 256> operatorIndex = makeOperatorIndex();

// Keywords in an open-addressing hash table of row numbers plus one (0 marks
// an empty slot), probed linearly. Kept well under half full.
constexpr std::size_t keywordSlotCount = 512;
// The length of "reachableposition", the longest keyword; findKeyword turns away longer words
// before hashing, and the static_assert below fails the build if a longer keyword is added.
constexpr std::size_t longestKeyword = 17;

// 32-bit FNV-1a: XOR in each byte, then multiply by the FNV prime, wrapping modulo 2^32 as
// unsigned arithmetic does. The same function builds the index at compile time and probes it at
// run time, so both agree on each word's home slot.
constexpr std::uint32_t hashWord(std::string_view word) {
    std::uint32_t hash = 2166136261u;
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Each keyword goes to its home slot, hashWord(text) % 512, or to the next free slot after it,
// wrapping at the end. With 192 keywords in 512 slots the loop always finds a free slot, and
// stored values run from 1 to 192, so 0 stays free to mark an empty slot.
constexpr std::array<std::uint8_t, keywordSlotCount> makeKeywordIndex() {
    std::array<std::uint8_t, keywordSlotCount> slots{};
    for (std::size_t row = 0; row < keywordTable.size(); ++row) {
        std::size_t slot = hashWord(keywordTable[row].text) % keywordSlotCount;
        while (slots[slot] != 0) slot = (slot + 1) % keywordSlotCount;
        slots[slot] = static_cast<std::uint8_t>(row + 1);
    }
    return slots;
}

constexpr std::array<std::uint8_t, keywordSlotCount> keywordIndex = makeKeywordIndex();

// A keyword matches only where the whole run of word bytes spells it, so one
// lookup of the run finds what a walk over the rows would.
constexpr bool isKeywordText(std::string_view text) {
    // Example: "rotate45" passes; "Check", "my_var" and any 18-byte word fail, the first two on
    // their bytes, the last on its length.
    return !text.empty() && text.size() <= longestKeyword &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}
// Fails the build if a keyword with any other byte, or longer than longestKeyword, is added, since
// findKeyword could never match it.
static_assert(std::all_of(keywordTable.begin(), keywordTable.end(),
                          [](const TokenRow& row) { return isKeywordText(row.text); }));

}  // namespace

// Returns the row of the operator that the input begins with; the input may go on past it.
// Example: for "+=1" the '+' bucket lists rows 14 and 15, and "+=" matches first; for "+1", "+="
// fails and "+" matches. A first byte that starts no operator gives count 0 and null, as does
// "o-x", which neither castle row begins.
const TokenRow* matchOperator(std::string_view text) {
    if (text.empty()) return nullptr;
    const OperatorBucket& bucket = operatorIndex[static_cast<unsigned char>(text[0])];
    for (std::uint8_t i = 0; i < bucket.count; ++i) {
        const TokenRow& row = operatorTable[bucket.rows[i]];
        if (text.starts_with(row.text)) return &row;
    }
    return nullptr;
}

const TokenRow* findKeyword(std::string_view word) {
    // A word that is empty or longer than every keyword cannot match, so it is turned away without
    // hashing.
    if (word.empty() || word.size() > longestKeyword) return nullptr;
    // Probing starts at the word's home slot and steps on, as insertion did, until an empty slot:
    // no keyword was placed past an empty slot on its probe path, so reaching one means the word
    // is absent. The index is never full, so the walk always ends.
    for (std::size_t slot = hashWord(word) % keywordSlotCount; keywordIndex[slot] != 0;
         slot = (slot + 1) % keywordSlotCount) {
        const TokenRow& row = keywordTable[keywordIndex[slot] - 1];
        // Whole-word, byte-for-byte comparison: case matters, so "Check" is not found.
        if (row.text == word) return &row;
    }
    return nullptr;
}

// lower_bound gives the first row whose word is not less than the input; the equality check then
// tells a match from a miss. Example: "hm" is found directly, while "h" lands on "hm", the first
// row that sorts after it, and gives null.
const YorvCommand* findYorvCommand(std::string_view word) {
    const auto it = std::lower_bound(
        yorvCommandMap.begin(), yorvCommandMap.end(), word,
        [](const YorvCommand& row, std::string_view key) { return row.word < key; });
    // The pointer refers into yorvCommandMap, a namespace-scope constexpr array with static
    // storage, so it stays valid for the whole run.
    return it != yorvCommandMap.end() && it->word == word ? &*it : nullptr;
}

}  // namespace orvanta::zol
