// The yorv filter: the text rules of the study markup, the walk over the
// comments of the whole game tree, and the evaluation of each command.
//
// The rules work on views of the header record's tags and of one scratch
// string holding the start comments, so a Boolean or Numeric command
// allocates nothing once the context's scratch buffers have grown; only the
// String forms make a string of their own.

#include "eval/yorv.h"

#include <charconv>
#include <iterator>

#include "chess/ascii.h"
#include "eval/cases.h"
#include "eval/tags.h"

namespace orvanta::zol {
namespace {

// Upper bound on an award rank. rank() gives up once a value passes it, so a rank always fits the
// five-digit slots that awardValue packs.
constexpr std::int64_t largestRank = 10000;
// Sign, four digits, '.', two digits and two squares of two bytes each.
constexpr std::size_t gbrLength = 12;

bool isFileByte(char c) { return c >= 'a' && c <= 'h'; }
bool isRankByte(char c) { return c >= '1' && c <= '8'; }
bool isSign(char c) { return c == '+' || c == '-' || c == '='; }

// Whether the 12 bytes at offset i form a GBR field, such as "=1234.56a1h8". Fewer than 12 bytes
// left gives false.
bool isGbrFieldAt(std::string_view text, std::size_t i) {
    const std::string_view field = text.substr(i, gbrLength);
    // The size test comes first so that the indexed reads below stay inside the field.
    if (field.size() < gbrLength || !isSign(field[0]) || field[5] != '.') return false;
    for (std::size_t d : {1, 2, 3, 4, 6, 7})
        if (!ascii::isDigit(field[d])) return false;
    return isFileByte(field[8]) && isRankByte(field[9]) && isFileByte(field[10]) && isRankByte(field[11]);
}

// A cursor over an Event text: each read consumes what it accepts.
struct AwardReader {
    std::string_view text;
    std::size_t at = 0;

    // Moves past expected only when all of it follows the cursor. On a mismatch the cursor stays
    // put, so another form can be tried next. Because at only grows by the length of a match, it
    // never passes the end, and substr(at) stays in range.
    bool take(std::string_view expected) {
        if (text.substr(at).substr(0, expected.size()) != expected) return false;
        at += expected.size();
        return true;
    }
    // A decimal number of any length (0 without digits); none as soon as it
    // passes largestRank.
    std::optional<std::int64_t> rank() {
        std::int64_t value = 0;
        for (; at < text.size() && ascii::isDigit(text[at]); ++at) {
            value = value * 10 + (text[at] - '0');
            // The value is tested after each digit, so it is at most 10000 before any multiply and
            // far from the int64 limit.
            if (value > largestRank) return std::nullopt;
        }
        return value;
    }
};

// With no rank in the Event, the defaults make an award read as low 1 and high largestRank.
struct Award {
    std::int64_t low = 1;
    std::int64_t high = largestRank;
    bool special = false;
    std::uint32_t kind = 0;  // 1 prize, 2 honourable mention, 3 commendation
};

// Reads "[rank[/rank]][sp|.sp].kind", where kind is "p", "hm" or "c"; bytes after the kind are not
// read. Example: "2/3.sp.hm" gives low 2 and high 3, ".sp" makes it special, then "." and "hm"
// give kind 2. "sp.c" has no rank and keeps low 1 and high 10000.
std::optional<Award> readAward(std::string_view event) {
    Award award;
    AwardReader reader{event};
    // A rank starts only with a digit from 1 to 9, so a lone rank is at least 1. A leading '0', as
    // in "0.p", fails at the '.' test below.
    if (!event.empty() && event[0] >= '1' && event[0] <= '9') {
        const std::optional<std::int64_t> low = reader.rank();
        if (!low) return std::nullopt;
        award.low = award.high = *low;
        if (reader.take("/")) {
            const std::optional<std::int64_t> high = reader.rank();
            // The second rank must be strictly above the first. "3/3" and "3/2" give none, and so
            // does a '/' with no digits after it, which reads as 0.
            if (!high || *high <= award.low) return std::nullopt;
            award.high = *high;
        }
    }
    // "sp" is tried before ".sp". Either one leaves the cursor on the '.' that must come before
    // the kind.
    award.special = reader.take("sp") || reader.take(".sp");
    if (!reader.take(".")) return std::nullopt;
    if (reader.take("p"))
        award.kind = 1;
    else if (reader.take("hm"))
        award.kind = 2;
    else if (reader.take("c"))
        award.kind = 3;
    else
        return std::nullopt;
    return award;
}

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

}  // namespace

// Tries every offset from the start and returns the first match. The loop bound keeps i + 12
// within the text, so a shorter text runs no iteration.
std::optional<std::string_view> gbrField(std::string_view black) {
    for (std::size_t i = 0; i + gbrLength <= black.size(); ++i)
        if (isGbrFieldAt(black, i)) return black.substr(i, gbrLength);
    return std::nullopt;
}

std::optional<std::int64_t> awardValue(std::string_view event, const YORVNode& node) {
    const std::optional<Award> award = readAward(event);
    if (!award) return std::nullopt;
    // The node's filters apply first: special demands "sp", nonspecial forbids it, and a non-zero
    // awardKind must equal the kind read.
    if ((node.special && !award->special) || (node.nonspecial && award->special)) return std::nullopt;
    if (node.awardKind != 0 && node.awardKind != award->kind) return std::nullopt;
    if (node.sortable) {
        // Packs kind, special, low and high into one number that orders awards by kind, then plain
        // before special, then low, then high. Example: a special first prize has kind 1 and ranks
        // 1 and 1, so order is 3 and the value is 3*10000000000 + 100000 + 1 = 30000100001.
        const std::int64_t order = 2 * award->kind + (award->special ? 1 : 0);
        return order * 10000000000 + award->low * 100000 + award->high;
    }
    // Otherwise only one rank is returned: the upper one with max, the lower one without. A single
    // rank such as "4.p" gives 4 either way.
    return node.max ? award->high : award->low;
}

std::string composerText(std::string_view white, std::string_view startComments) {
    constexpr std::string_view anonymous = " NN";
    constexpr std::string_view moreComposers = "MC: ";
    // An anonymous White takes its composers from the start comments when a '.' comes before any
    // newline, as "A and B. Rest" gives "A and B"; otherwise the result is White without " NN".
    if (white.ends_with(anonymous)) {
        white.remove_suffix(anonymous.size());
        const std::size_t stop = startComments.find_first_of(".\n");
        if (stop != std::string_view::npos && startComments[stop] == '.')
            return std::string(startComments.substr(0, stop));
        return std::string(white);
    }
    std::string text(white);
    // Past "MC: " at least one more byte must follow. Example: White "A" and "MC: B C (x)": the
    // stop is the '(' at 8 and the last blank before it is at 7, so bytes 3 to 6 add " B C" and
    // give "A B C". With "MC: B; x" the last blank is the one at 3, below 5, so the names run to
    // the stop and " B" is added.
    if (startComments.size() > moreComposers.size() && startComments.starts_with(moreComposers)) {
        // The names run up to the last blank before the first ":", ";" or
        // "(" after "MC: " (or before the end). Such a blank always exists,
        // the one in "MC: " itself; when no later one does, they run up to
        // the stop.
        const std::size_t stop = std::min(startComments.find_first_of(":;(", 4), startComments.size());
        const std::size_t blank = startComments.rfind(' ', stop - 1);
        // Starting at offset 3 keeps the blank of "MC: " as the separator after White's text.
        text += startComments.substr(3, (blank < 5 ? stop : blank) - 3);
    }
    return text;
}

std::optional<std::string_view> stipulationText(std::string_view startComments) {
    constexpr std::string_view label = "stipulation: ";
    const std::size_t found = startComments.find(label);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t start = found + label.size();
    // The first '.', ':', ';' or newline after the label decides the result. If none of them
    // comes, or a newline comes first, the result is none.
    const std::size_t stop = startComments.find_first_of(".:;\n", start);
    if (stop == std::string_view::npos || startComments[stop] == '\n') return std::nullopt;
    // "stipulation: win. x" gives "win".
    if (startComments[stop] == '.') return startComments.substr(start, stop - start);
    // At a ':' or ';' the last word before it is dropped, so "stipulation: draw EG: 5" gives
    // "draw".
    const std::size_t blank = startComments.rfind(' ', stop);
    // A blank at or before start leaves no text, whether it is the label's own blank or one right
    // at start, and gives none.
    if (blank == std::string_view::npos || blank <= start) return std::nullopt;
    return startComments.substr(start, blank - start);
}

std::optional<std::int64_t> egdiagramNumber(std::string_view startComments) {
    constexpr std::string_view label = "EG#";
    for (std::size_t found = startComments.find(label); found != std::string_view::npos;
         found = startComments.find(label, found + 1)) {
        const std::size_t start = found + label.size();
        // An "EG#" that no digit follows is skipped, and the search goes on from the next byte.
        if (start >= startComments.size() || !ascii::isDigit(startComments[start])) continue;
        std::int64_t value = 0;
        const char* first = startComments.data() + start;
        // from_chars reads the run of digits and stops at the first other byte. A run too large
        // for int64 gives none; a later "EG#" is not tried.
        if (std::from_chars(first, startComments.data() + startComments.size(), value).ec != std::errc())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string_view> diagramText(std::string_view event) {
    const std::size_t hash = event.find('#');
    if (hash == std::string_view::npos) return std::nullopt;
    std::size_t end = hash + 1;
    while (end < event.size() && !ascii::isSpace(event[end])) ++end;
    // Example: "X #12b y" gives "12b", while "X # y" or a '#' at the very end gives none. Only the
    // first '#' is read.
    if (end == hash + 1) return std::nullopt;
    return event.substr(hash + 1, end - hash - 1);
}

Soundness blackSoundness(std::string_view black) {
    bool dual = false;
    // Every 'U' is examined, whatever comes before it. The byte after it decides, with NUL
    // standing in past the end.
    for (std::size_t i = black.find('U'); i != std::string_view::npos; i = black.find('U', i + 1)) {
        const char digit = i + 1 < black.size() ? black[i + 1] : '\0';
        // A U3 to U5 settles the result at once, even after an earlier U1 or U2.
        if (digit >= '3' && digit <= '5') return Soundness::Unsound;
        dual = dual || digit == '1' || digit == '2';
    }
    // For example, "TT U2" gives SoundUnlessCooked, and no U code at all gives Sound.
    return dual ? Soundness::SoundUnlessCooked : Soundness::Sound;
}

bool hasUCode(std::string_view black) {
    // The same scan as blackSoundness, except that any digit from 1 to 5 counts.
    for (std::size_t i = black.find('U'); i != std::string_view::npos; i = black.find('U', i + 1))
        if (i + 1 < black.size() && black[i + 1] >= '1' && black[i + 1] <= '5') return true;
    return false;
}

bool hasRevisionMark(std::string_view black, char letter) {
    // letter - 'a' + 'A' gives the capital only for a lowercase ASCII letter, as 'c', 'm' and 'v'
    // of revisionLetters are.
    const char upper = static_cast<char>(letter - 'a' + 'A');
    const char bracketed[] = {'(', letter, ')'};
    const char word[] = {' ', upper, ' '};
    // " CE" does not count, since the blank and capital must be followed by a blank or by the end
    // of the text.
    return contains(black, std::string_view(bracketed, 3)) || contains(black, std::string_view(word, 3)) ||
           black.ends_with(std::string_view(word, 2));
}

// Walks depth-first. Children are pushed in order, so the last child is visited first, and the
// first node whose comments hold needle ends the walk.
bool anyCommentContains(EvalContext& context, const AnnotatedGameTreeNode* root, std::string_view needle) {
    std::vector<const AnnotatedGameTreeNode*>& stack = context.yorvNodeStack;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        const AnnotatedGameTreeNode* node = stack.back();
        stack.pop_back();
        if (nodeCommentsContain(*node, needle)) {
            // The stack is emptied on the early return too, so the shared vector never carries
            // nodes into the next walk.
            stack.clear();
            return true;
        }
        const auto count = static_cast<std::uint32_t>(node->children.size());
        for (std::uint32_t i = 0; i < count; ++i) stack.push_back(node->child(i));
    }
    return false;
}


namespace {

// The codes of the commands, grouped by what they read.
constexpr std::uint32_t mainlineCode = 5;
constexpr std::uint32_t variationCode = 6;
constexpr std::uint32_t cookedCode = 7;
constexpr std::uint32_t soundCode = 8;
constexpr std::uint32_t unsoundCode = 9;
constexpr std::uint32_t dualCode = 10;
// Award and egdiagram are the only Numeric commands; evaluateYorv sends both to numericCommand.
constexpr std::uint32_t awardCode = 11;
constexpr std::uint32_t firstcommentCode = 12;
constexpr std::uint32_t diagramCode = 13;
constexpr std::uint32_t egdiagramCode = 14;
constexpr std::uint32_t gbrCode = 15;  // 16 to 19 its parts
constexpr std::uint32_t gbrPawnsCode = 19;
constexpr std::uint32_t composerCode = 20;  // 21 search
constexpr std::uint32_t stipulationCode = 22;
constexpr std::uint32_t correctionCode = 23;  // 24 modification, 25 version
constexpr std::uint32_t correctedSolutionCode = 26;
// Codes 27 to 40 test Black for shortCodes[code - 27]; for example, 36 tests for "U1".
constexpr std::uint32_t firstShortCode = 27;
// evaluateYorv leaves its output untouched for any code above this one.
constexpr std::uint32_t lastCode = 40;

// The needles of the comment marks (codes 0 to 4) and of the short codes of
// Black (27 to 40), by code.
constexpr std::string_view commentMarks[] = {"<cook", "<eg>", "<main>", "<or>", "<minor_dual"};
constexpr std::string_view shortCodes[] = {"AN", "CE", "CR", "MC", "MR", "PH", "TE",
                                           "TT", "TW", "U1", "U2", "U3", "U4", "U5"};
// Keeps the table and the code range in step: 27 + 14 entries = 41.
static_assert(firstShortCode + std::size(shortCodes) == lastCode + 1);
// Indexed by code - 23: 'c' for correction, 'm' for modification, 'v' for version.
constexpr char revisionLetters[] = {'c', 'm', 'v'};

// An absent tag reads as empty text, so a test on it finds no mark.
std::string_view textOf(const std::optional<std::string>& tag) {
    return tag ? std::string_view(*tag) : std::string_view();
}

// Whether every node from the current position up to the root that starts a
// variation carries "<main>". Each node's own comments are read; the current
// position stays as it is.
bool onMarkedMainLine(const EvalContext& context) {
    const PositionEntry& entry = context.currentEntry();
    // The main line itself needs no marks.
    if (entry.variationDepth == 0) return true;
    for (const AnnotatedGameTreeNode* node = entry.node; node != nullptr; node = node->parent())
        if (node->childIndex != 0 && !nodeCommentsContain(*node, "<main>")) return false;
    return true;
}

// The comments of the game's start position, into the context's scratch
// string; false when that position has none.
bool readStartComments(EvalContext& context) {
    context.yorvText.clear();
    const std::uint32_t current = context.currentPositionId;
    // The start position has id 0. The id is changed only for this read and is restored after it,
    // so later steps still see the position being evaluated.
    context.currentPositionId = 0;
    const bool found = currentPositionComments(context, context.yorvText);
    context.currentPositionId = current;
    return found;
}

bool isCooked(EvalContext& context, const Game& game) {
    // "<cook" is a prefix, so any mark that begins with it, in any comment of the tree, counts.
    return anyCommentContains(context, game.root.get(), "<cook");
}

bool isSound(EvalContext& context, const Game& game, std::string_view black) {
    switch (blackSoundness(black)) {
    case Soundness::Sound: return true;
    case Soundness::SoundUnlessCooked: return !isCooked(context, game);
    case Soundness::Unsound: return false;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

bool isTextCommand(std::uint32_t code) {
    // The text commands are 12, 13 and 15 to 22. Every other code up to lastCode, apart from 11
    // and 14, is Boolean.
    return code == firstcommentCode || code == diagramCode || (code >= gbrCode && code <= stipulationCode);
}

// evaluateYorv sends 11, 14 and the text commands elsewhere, so by the switch only 8, 9, 10 and 26
// remain, and default means 26.
bool booleanCommand(EvalContext& context, std::uint32_t code, const Game& game) {
    if (code < std::size(commentMarks)) return nodeCommentsContain(*context.currentEntry().node, commentMarks[code]);
    if (code == mainlineCode) return onMarkedMainLine(context);
    if (code == variationCode) return !onMarkedMainLine(context);
    if (code == cookedCode) return isCooked(context, game);
    // Commands 0 to 7 never read the header; from this point on, Black's text is needed.
    const std::string_view black = textOf(readGameHeader(context, game).black);
    if (code >= firstShortCode) return contains(black, shortCodes[code - firstShortCode]);
    if (code >= correctionCode && code < correctedSolutionCode)
        return hasRevisionMark(black, revisionLetters[code - correctionCode]);
    switch (code) {
    case soundCode: return isSound(context, game, black);
    // True for any U code at all, or for a cook mark anywhere in the tree.
    case unsoundCode: return hasUCode(black) || isCooked(context, game);
    case dualCode: return contains(black, "U1") || contains(black, "U2");
    default:  // corrected solution
        // The start comments are read only when Black lacks "(s)".
        return contains(black, "(s)") ||
               (readStartComments(context) && contains(context.yorvText, "solution corrected"));
    }
}

std::optional<std::int64_t> numericCommand(EvalContext& context, const YORVNode& node, const Game& game) {
    if (node.subtype == egdiagramCode) {
        readStartComments(context);
        return egdiagramNumber(context.yorvText);
    }
    // An award comes from the Event tag and is none when that tag is absent.
    const std::optional<std::string>& event = readGameHeader(context, game).event;
    if (!event) return std::nullopt;
    return awardValue(*event, node);
}

// The part of the GBR field that codes 15 to 19 yield: all of it, the kings,
// the pieces, the material, the pawns.
std::string_view gbrPart(std::string_view field, std::uint32_t code) {
    switch (code) {
    case gbrCode + 1: return field.substr(8, 4);
    case gbrCode + 2: return field.substr(1, 4);
    case gbrCode + 3: return field.substr(1, 7);
    case gbrPawnsCode: return field.substr(6, 2);
    default: return field;
    }
}

// The text of a String command: a view of a tag or of the start comments,
// or the text put together in `built`.
std::optional<std::string_view> textCommand(EvalContext& context, std::uint32_t code, Game& game,
                                            std::string& built) {
    if (code >= gbrCode && code <= gbrPawnsCode) {
        const std::optional<std::string> field = findGbrField(context, game);
        if (!field) return std::nullopt;
        // field is a local copy that ends with this call, so the part is copied into built, which
        // the caller owns.
        built = gbrPart(*field, code);
        return built;
    }
    const GameHeader& header = readGameHeader(context, game);
    switch (code) {
    case diagramCode:
        if (!header.event) return std::nullopt;
        return diagramText(*header.event);
    case firstcommentCode:
        if (!readStartComments(context)) return std::nullopt;
        // The view into yorvText holds only until the next readStartComments.
        return context.yorvText;
    case stipulationCode:
        readStartComments(context);
        return stipulationText(context.yorvText);
    case composerCode:
        // Composer needs White; the start comments are only extra input to composerText.
        if (!header.white) return std::nullopt;
        readStartComments(context);
        built = composerText(*header.white, context.yorvText);
        return built;
    default:  // search
        // Search needs all three tags. It joins Event, White and Black with newlines, then adds
        // the start comments when there are any.
        if (!header.event || !header.white || !header.black) return std::nullopt;
        built = *header.event + '\n' + *header.white + '\n' + *header.black;
        if (readStartComments(context)) (built += '\n') += context.yorvText;
        return built;
    }
}

}  // namespace

// Copies the first GBR field of Black into a string of its own. The result is none when Black is
// absent or holds no field.
std::optional<std::string> findGbrField(EvalContext& context, const Game& game) {
    const std::optional<std::string>& black = readGameHeader(context, game).black;
    if (!black) return std::nullopt;
    const std::optional<std::string_view> field = gbrField(*black);
    if (!field) return std::nullopt;
    return std::string(*field);
}

void evaluateYorv(Value& out, EvalContext& context, const YORVNode& node, Game& game) {
    const std::uint32_t code = node.subtype;
    // A code above lastCode leaves out unchanged, and so does a missing number or text below.
    if (code > lastCode) return;
    if (code == awardCode || code == egdiagramCode) {
        if (const std::optional<std::int64_t> number = numericCommand(context, node, game))
            out = Value::makeNumeric(*number);
        return;
    }
    if (!isTextCommand(code)) {
        out = Value::makeBoolean(booleanCommand(context, code, game));
        return;
    }
    // built is declared here so that a view textCommand returns into it stays valid until the
    // ZolString is made.
    std::string built;
    const std::optional<std::string_view> text = textCommand(context, code, game, built);
    if (!text) return;
    ZolString string = ZolString::fromUtf8(*text);
    // A Boolean text command asks whether searchText occurs in the text; otherwise the text itself
    // is the value.
    if (node.valueType == ValueType::Boolean)
        out = Value::makeBoolean(string.indexOf(node.searchText) >= 0);
    else
        out = Value::makeString(std::move(string));
}

}  // namespace orvanta::zol
