// Name tables. All are constant data except the alias map, which is built on
// its first lookup (thread-safe static initialisation) and only read after.

#include "chess/names.h"

#include <cassert>
#include <map>

#include "chess/ascii.h"
#include "chess/attacks.h"

namespace orvanta {

namespace {

// Indexed by square number, rank times eight plus file, so 12 is "e2"; three chars leave room for
// the terminating null.
constexpr char squareNames[64][3] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
};

// Each of the first eight names sits four places from its opposite (right/left, up/down,
// northeast/southwest, northwest/southeast), the order that movegen's (d + 4) & 7 relies on; the
// last seven name sets of directions.
constexpr const char* directionNames[15] = {
    "right",      "up",         "northeast",   "northwest",    "left",
    "down",       "southwest",  "southeast",   "diagonal",     "maindiagonal",
    "offdiagonal", "orthogonal", "vertical",   "horizontal",   "anydirection",
};

constexpr const char* colorNames[2] = {"White", "Black"};
constexpr const char* squareColorNames[2] = {"light", "dark"};
constexpr const char* pieceTypeNames[6] = {"Pawn", "Knight", "Bishop", "Rook", "Queen", "King"};
// Even codes are Black and odd are White, in the same order as pieceLetters, where the lowercase
// letter comes first.
constexpr const char* pieceNames[12] = {
    "Black Pawn",  "White Pawn",  "Black Knight", "White Knight", "Black Bishop", "White Bishop",
    "Black Rook",  "White Rook",  "Black Queen",  "White Queen",  "Black King",   "White King",
};
// Index 11 is the code that variantFromName returns for an unknown name.
constexpr const char* variantNames[12] = {
    "Standard", "Crazyhouse", "Chess960", "Horde",  "King of the Hill", "Three-Check",
    "Suicide",  "Giveaway",   "Losers",   "Atomic", "Racing Kings",     "unknown",
};

struct Alias {
    const char* name;
    Variant variant;
};
// Inserted in this order; a repeated name keeps its first entry.
constexpr Alias aliasList[] = {
    {"standard", Standard},
    {"chess", Standard},
    {"classical", Standard},
    {"normal", Standard},
    {"illegal", Standard},
    {"from position", Standard},
    {"standard", Standard},
    {"crazyhouse", Crazyhouse},
    {"crazy house", Crazyhouse},
    {"house", Crazyhouse},
    {"zh", Crazyhouse},
    {"chess960", Chess960},
    {"fischerandom", Chess960},
    {"king of the hill", KingOfTheHill},
    {"kingofthehill", KingOfTheHill},
    {"koth", KingOfTheHill},
    {"horde", Horde},
    {"horde chess", Horde},
    {"three-check", ThreeCheck},
    {"three check", ThreeCheck},
    {"threecheck", ThreeCheck},
    {"three check chess", ThreeCheck},
    {"3-check", ThreeCheck},
    {"3check", ThreeCheck},
    {"suicide", Suicide},
    {"suicide chess", Suicide},
    {"giveaway", Giveaway},
    {"giveaway chess", Giveaway},
    {"give away", Giveaway},
    {"give away chess", Giveaway},
    {"antichess", Giveaway},
    {"losers", Losers},
    {"atomic", Atomic},
    {"atomic chess", Atomic},
    {"atom", Atomic},
    {"racing kings", RacingKings},
    {"racing", RacingKings},
    {"race", RacingKings},
    {"racingkings", RacingKings},
};

const std::map<std::string, Variant>& variantAliases() {
    static const std::map<std::string, Variant> aliases = [] {
        std::map<std::string, Variant> map;
        // emplace leaves an existing key untouched, which is how a repeated name keeps its first
        // entry.
        for (const Alias& alias : aliasList) map.emplace(alias.name, alias.variant);
        return map;
    }();
    return aliases;
}

}  // namespace

const char* squareName(Square s) {
    // Under NDEBUG the assert is compiled out, so callers must keep s below 64 themselves.
    assert(s < 64);
    return squareNames[s];
}

const char* directionName(Direction d) { return d < 15 ? directionNames[d] : "Invalid Direction"; }
const char* colorName(Color c) { return c < 2 ? colorNames[c] : "Invalid"; }
const char* squareColorName(SquareColor c) { return c < 2 ? squareColorNames[c] : "Invalid"; }
const char* pieceTypeName(PieceType t) { return t < 6 ? pieceTypeNames[t] : "Invalid"; }
const char* pieceName(PieceCode p) { return p < 12 ? pieceNames[p] : "Invalid"; }

// A linear search over codes 0 to 11 only, so '.' and every other character fall through to
// NoPiece; for example 'N' matches at 3, the White Knight.
PieceCode pieceFromLetter(char c) {
    for (PieceCode p = 0; p < 12; ++p)
        if (pieceLetters[p] == c) return p;
    return NoPiece;
}

std::string variantDisplayName(Variant v) { return v < 12 ? variantNames[v] : "???"; }

// The name arrives by value, so lowering it in place leaves the caller's string alone; "Atomic
// Chess" becomes "atomic chess" and finds Atomic, but extra spaces or other spellings find
// nothing.
Variant variantFromName(std::string name) {
    for (char& c : name) c = ascii::toLower(c);
    const auto& aliases = variantAliases();
    const auto found = aliases.find(name);
    return found == aliases.end() ? UnknownVariant : found->second;
}

// Each pass names the lowest set square and then clears that bit, so names come out in ascending
// order. An empty set gives an empty string, and squares 0 and 28 give "a1,e4".
std::string squareSetText(Bitboard set) {
    std::string text;
    for (; set; set &= set - 1) {
        if (!text.empty()) text += ',';
        text += squareNames[lowestSquare(set)];
    }
    return text;
}

}  // namespace orvanta
