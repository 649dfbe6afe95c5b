// The formats of the legality messages and their expansion.
//
// A placeholder is "%" with a name and the digit of its argument ("%count1");
// "%%" is a percent sign and "%choose{a|b|c}N" expands the alternative that
// argument N picks. The formats are constant data, complete before any code
// runs. The expander takes any text and any arguments: what it cannot fill
// reads "???" or nothing, and it never reads outside the format or the list.

#include <array>

#include "chess/ascii.h"
#include "chess/legality.h"
#include "chess/names.h"

namespace orvanta {

namespace {

// Shared by messages 22, 24 and 25; argument 0 is the count, 1 the piece, 2 the squares and 3 the
// implied promotions, so every caller of those numbers must fill the same slots.
constexpr std::string_view presenceFormat =
    "Presence of %count0 %piece1%s0 (%bitboard2) implies at least %count3 promotion%s3";

// Indexed by message number. Messages 22, 24 and 25 (knights, rooks, queens)
// share one format.
constexpr std::array<std::string_view, 38> legalityFormats = {
    "Valid board",
    "White King not present on board",
    "Black King not present on board",
    "Multiple White Kings on board (%bitboard0)",
    "Multiple Black Kings on board (%bitboard0)",
    "Opposite side (%color0) is in check",
    "Both sides are in check",
    "Pawn%s0 present on Rank 1 (%bitboard1)",
    "Pawn%s0 present on Rank 8 (%bitboard1)",
    "%color0 King on square %square1 is attacked by %count2 pieces (%bitboard3)",
    "Too many %color0 Pawns (%count1) on board (%bitboard2)",
    "Too many %color0 pieces (%count1) on board",
    "Black to move in starting position",
    "%color0 King and Queen are swapped",
    "Impossible check of %color0 King",
    "%color0 Pawn structure implies %count1 capture%s1 but %color2 is "
    "%choose{not missing any pieces|only missing %count3 piece%s3}4",
    "Impossible %color0 Pawn structure (%bitboard1)",
    "Impossible position for %piece0 on %bitboard1 who has no legal path to this square",
    "Impossibly trapped %color0 %piecetype1 on square %square2",
    "Impossible escaped/entrenched %color0 %piecetype1%s2 (%bitboard3)",
    "Position implies %count0 %color1 Pawn promotion%s0 but %choose{no|only %count2}3 promotion%s2 "
    "%choose{is|are}4 possible",
    "Position implies %count0 %color1 promotion%s0 but promoting this many pawns would require too "
    "many captures",
    presenceFormat,
    "Presence of %count0 %squarecolor1-square %piece2%s0 %choose{|on trapped promotion square%s0 }5"
    "(%bitboard3) implies at least %count4 promotion%s4",
    presenceFormat,
    presenceFormat,
    "Missing %piece0 could not have escaped starting square (%square1)",
    "Missing %lateral0 %piece1 could not have escaped confined area (%bitboard2)",
    "Missing %squarecolor0-square %piece1 could not have escaped starting square (%square2)",
    "Promotion of %color0 Pawns blocked by %color1 Pawn blockade on starting rank",
    "%color0 is %choose{not missing any Pawns|only missing %count1 Pawn%s1}2",
    "%color0 is %choose{not missing any pieces|only missing %count1 piece%s1}2",
    "Existing %color0 pawn structure already implies %count1 capture%s1",
    "Promotion of %count0 %color1 pawn%s0 requires at least %count2 additional capture%s2",
    "Promotion cost calculated using pawn start %bitboard0 and promotion %fileset1",
    "All of %color0's missing pieces were captured by %color1 Pawns currently on the board but missing "
    "trapped %square2 %piecetype3 could not have been captured by one of these Pawns",
    "Inconsistent color symmetry for %color0 to move",
    "%color0 is missing %squarecolor1-square Bishop but all %color2 captures occurred on "
    "%squarecolor3 squares (%bitboard4)",
};

// Codes beyond a name table all read "Invalid"; keeps huge values from
// wrapping into a valid code.
std::uint8_t nameCode(std::uint64_t value) { return value < 0xFF ? static_cast<std::uint8_t>(value) : 0xFF; }

// Counts and %choose indices read only the low 16 bits, so 0x10001 prints as 1 and picks
// alternative 1.
unsigned low16(std::uint64_t value) { return static_cast<unsigned>(value & 0xFFFF); }

// An empty set appends nothing, so the format's parentheses stay empty; otherwise squares are
// listed from the lowest index up.
void appendSquareSet(Bitboard set, std::string& out) {
    if (!set) return;
    out += isSingle(set) ? "square " : "squares ";
    // `set &= set - 1` clears the lowest bit each pass, so the loop runs once per square in the
    // set.
    for (bool first = true; set; set &= set - 1, first = false) {
        if (!first) out += ", ";
        out += squareName(lowestSquare(set));
    }
}

// Only bits 0-7 count; for example, 0b101 gives "files a, c" and 0b100 gives "file c".
void appendFileSet(std::uint64_t value, std::string& out) {
    const unsigned files = value & 0xFF;
    if (!files) return;
    out += isSingle(files) ? "file " : "files ";
    for (int f = 0, written = 0; f < 8; ++f) {
        if (!(files & (1u << f))) continue;
        // The post-increment makes the first written file skip the separator.
        if (written++) out += ", ";
        out += static_cast<char>('a' + f);
    }
}

// The text of one value as placeholder `name` prints it.
void appendValue(std::string_view name, std::uint64_t value, std::string& out) {
    if (name == "color") {
        out += colorName(nameCode(value));
    } else if (name == "squarecolor") {
        out += squareColorName(nameCode(value));
    } else if (name == "count") {
        out += std::to_string(low16(value));
    } else if (name == "square") {
        const unsigned s = value & 0xFF;
        out += s < 64 ? squareName(static_cast<Square>(s)) : "???";
    } else if (name == "bitboard") {
        appendSquareSet(value, out);
    } else if (name == "fileset") {
        appendFileSet(value, out);
    } else if (name == "piece") {
        out += pieceName(nameCode(value));
    } else if (name == "piecetype") {
        out += pieceTypeName(nameCode(value));
    } else if (name == "lateral") {
        // Any nonzero value reads Kingside.
        out += value == 0 ? "Queenside" : "Kingside";
    } else if (name == "s") {
        // Plural suffix: for example, count 1 adds nothing, while counts 0 and 2 add "s".
        if (low16(value) != 1) out += 's';
    } else {
        out += "???";
    }
}

// Callers pass only a checked digit, so n is 0 to 9; a digit beyond the list yields null rather
// than an out-of-range read.
const LegalityArgument* argumentAt(const std::vector<LegalityArgument>& args, char digit) {
    const std::size_t n = static_cast<std::size_t>(digit - '0');
    return n < args.size() ? &args[n] : nullptr;
}

// Declared ahead because an alternative of %choose may hold placeholders of its own, expanded
// recursively with the same arguments.
void expand(std::string_view format, const std::vector<LegalityArgument>& args, std::string& out);

// Expands "%choose" from `i`, the character after the name; returns the
// index after what it consumed.
std::size_t expandChoice(std::string_view format, std::size_t i, const std::vector<LegalityArgument>& args,
                         std::string& out) {
    // Without a brace, "%choose" and the one character after it are dropped and nothing is
    // printed.
    if (format[i] != '{') return i + 1;
    // The alternatives end at the matching "}"; inner braces nest.
    std::vector<std::string_view> alternatives;
    std::size_t start = i + 1;
    // Depth counts unmatched inner braces, so in "%choose{a|%choose{b|c}1}0" the inner "|" and "}"
    // stay inside the second alternative.
    int depth = 0;
    for (++i;; ++i) {
        // An unclosed brace consumes the rest of the format and prints nothing.
        if (i == format.size()) return i;
        const char c = format[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0) {
            --depth;
        } else if ((c == '|' || c == '}') && depth == 0) {
            // Empty alternatives are kept; for example, "{|on trapped ...}" gives alternative 0 as
            // empty text.
            alternatives.push_back(format.substr(start, i - start));
            start = i + 1;
            if (c == '}') break;
        }
    }
    // The argument digit follows the closing brace; a format ending there prints nothing.
    if (++i == format.size()) return i;
    const char digit = format[i];
    if (!ascii::isDigit(digit)) return i + 1;
    if (const LegalityArgument* arg = argumentAt(args, digit)) {
        // For example, "%choose{is|are}4" with argument 4 equal to 1 expands "are"; an index of 2
        // or more prints nothing.
        const unsigned chosen = low16(arg->value);
        if (chosen < alternatives.size()) expand(alternatives[chosen], args, out);
    } else {
        out += "???";
    }
    return i + 1;
}

void expand(std::string_view format, const std::vector<LegalityArgument>& args, std::string& out) {
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // A lone trailing "%" is dropped.
        if (i == format.size()) return;
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t nameStart = i;
        while (i < format.size() && ascii::isLetter(format[i])) ++i;
        const std::string_view name = format.substr(nameStart, i - nameStart);
        // A name with no digit after it ends the expansion.
        if (i == format.size()) return;
        if (name == "choose") {
            i = expandChoice(format, i, args, out);
            continue;
        }
        const char digit = format[i++];
        // A non-digit after the name is consumed with the placeholder, so both vanish from the
        // text.
        if (!ascii::isDigit(digit)) continue;
        const LegalityArgument* arg = argumentAt(args, digit);
        if (name.empty() || !arg)
            out += "???";
        else
            appendValue(name, arg->value, out);
    }
}

}  // namespace

// Each call builds a new string; the arguments are only read.
std::string expandLegalityFormat(std::string_view format, const std::vector<LegalityArgument>& args) {
    std::string text;
    expand(format, args, text);
    return text;
}

std::string legalityMessageText(const LegalityMessage& message) {
    // The table holds 38 formats, so ids 0-37 are valid; a negative id or 38 and above gets the
    // fixed text.
    if (message.id < 0 || message.id >= static_cast<std::int32_t>(legalityFormats.size()))
        return "Uknown message";
    return expandLegalityFormat(legalityFormats[static_cast<std::size_t>(message.id)], message.args);
}

}  // namespace orvanta
