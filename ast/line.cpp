// Text and dump of the line filter's nodes, and the edge lists of its states.

#include "ast/line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

namespace {

// The options in the order of the printed query text ...
constexpr std::array<std::pair<bool LineOptions::*, const char*>, 9> unparseOrder = {{
    {&LineOptions::nonatomic, "nonatomic"},
    {&LineOptions::nolinearize, "nolinearize"},
    {&LineOptions::quiet, "quiet"},
    {&LineOptions::firstmatch, "firstmatch"},
    {&LineOptions::lastposition, "lastposition"},
    {&LineOptions::singlecolor, "singlecolor"},
    {&LineOptions::nestban, "nestban"},
    {&LineOptions::primary, "primary"},
    {&LineOptions::secondary, "secondary"},
}};

// ... and in the order of the dump.
constexpr std::array<std::pair<bool LineOptions::*, const char*>, 9> dumpOrder = {{
    {&LineOptions::firstmatch, "firstmatch"},
    {&LineOptions::lastposition, "lastposition"},
    {&LineOptions::singlecolor, "singlecolor"},
    {&LineOptions::nestban, "nestban"},
    {&LineOptions::primary, "primary"},
    {&LineOptions::secondary, "secondary"},
    {&LineOptions::nonatomic, "nonatomic"},
    {&LineOptions::nolinearize, "nolinearize"},
    {&LineOptions::quiet, "quiet"},
}};

// "3,5": slot numbers joined by commas.
std::string slotList(const std::vector<std::uint32_t>& slots) {
    // Slots {3,5} give "3,5"; an empty list gives "".
    std::string text;
    for (const std::uint32_t slot : slots) {
        if (!text.empty()) text += ',';
        text += std::to_string(slot);
    }
    return text;
}

}  // namespace

// The edges stay sorted by state number with no repeats. lower_bound finds the first edge whose
// number is not below the target's, and the target is inserted only if it is not already there.
// With edges numbered 1 and 4, adding 3 gives 1, 3, 4. Adding 4 again changes nothing.
void addLineEdge(std::vector<LineState*>& edges, LineState* target) {
    const auto at = std::lower_bound(edges.begin(), edges.end(), target,
                                     [](const LineState* a, const LineState* b) { return a->number < b->number; });
    if (at == edges.end() || *at != target) edges.insert(at, target);
}

std::string lineRepetitionText(LineRepetition repetition, const std::optional<std::uint32_t>& minCount,
                               const std::optional<std::uint32_t>& maxCount) {
    // Each of the four simple repetitions is a single symbol. Counted drops out of the switch and
    // is written in braces.
    switch (repetition) {
    case LineRepetition::None:
        return "";
    case LineRepetition::Optional:
        return "?";
    case LineRepetition::Plus:
        return "+";
    case LineRepetition::Star:
        return "*";
    case LineRepetition::Counted:
        break;
    }
    // Equal bounds give "{3}". Otherwise a missing bound is left blank: min 2 alone gives "{2,}",
    // max 4 alone gives "{,4}", and neither gives "{,}".
    if (minCount && maxCount && *minCount == *maxCount) return "{" + std::to_string(*minCount) + "}";
    std::string text = "{";
    if (minCount) text += std::to_string(*minCount);
    text += ',';
    if (maxCount) text += std::to_string(*maxCount);
    return text + "}";
}

void LineNode::unparse(UnparseContext& context) const {
    context.output += "line ";
    if (range) {
        range->unparse(context);
        context.output += ' ';
    }
    // The set options are written in unparseOrder, each followed by a blank. backward is not in
    // the table; it is shown only by the arrow.
    for (const auto& [flag, word] : unparseOrder) {
        if (!(options.*flag)) continue;
        context.output += word;
        context.output += ' ';
    }
    // The same arrow goes before every constituent, including the first, as in "line --> a --> b".
    const char* const arrow = options.backward ? "<-- " : "--> ";
    for (std::size_t i = 0; i < constituents.size(); ++i) {
        if (i > 0) context.output += ' ';
        context.output += arrow;
        constituents[i]->unparse(context);
    }
}

void LineNode::dump(AstPrinter& printer, bool isLast) const {
    std::string name = options.backward ? "Line <--" : "Line -->";
    std::string words;
    // The dump writes the options in dumpOrder, blank-separated. They are put in parentheses only
    // when at least one is set, as in "Line --> (firstmatch quiet)".
    for (const auto& [flag, word] : dumpOrder) {
        if (!(options.*flag)) continue;
        if (!words.empty()) words += ' ';
        words += word;
    }
    if (!words.empty()) name += " (" + words + ")";
    std::vector<DumpChild> children;
    children.reserve(constituents.size() + 1);
    // The range, when present, is the first child; the constituents follow in order.
    if (range) children.push_back({range.get()});
    for (const auto& constituent : constituents) children.push_back({constituent.get()});
    printer.writeNode(name, *this, isLast, children);
}

void LineConstituentNode::unparse(UnparseContext& context) const {
    filter->unparse(context);
    // The repetition suffix follows the filter directly, as in "x+" or "x{2,}".
    context.output += lineRepetitionText(repetition, minCount, maxCount);
}

void LineConstituentNode::dump(AstPrinter& printer, bool isLast) const {
    std::string label;
    // The label comes from the atomic slots and the linearized flag. Slots {3,5} with linearized
    // give "atomic(slots=3,5),linearized". Linearized alone gives "linearized", and neither gives
    // no label.
    if (!atomicSlots.empty()) {
        label = "atomic(slots=" + slotList(atomicSlots) + ")";
        if (linearized) label += ",linearized";
    } else if (linearized) {
        label = "linearized";
    }
    const std::string name =
        std::string(nodeDisplayName(kind)) + lineRepetitionText(repetition, minCount, maxCount);
    // The label is attached to the filter's line, not to the constituent's own line.
    printer.writeNode(name, *this, isLast, {{filter.get(), label}});
}

void LineGroupNode::unparse(UnparseContext& context) const {
    context.output += '(';
    for (std::size_t i = 0; i < constituents.size(); ++i) {
        // Unlike LineNode, a group puts arrows only between its constituents, never before the
        // first. Their direction comes from the group's own backward flag.
        if (i > 0) context.output += backward ? " <-- " : " --> ";
        constituents[i]->unparse(context);
    }
    context.output += ')';
    // The repetition suffix goes after the closing parenthesis, as in "(a --> b)*".
    context.output += lineRepetitionText(repetition, minCount, maxCount);
}

void LineGroupNode::dump(AstPrinter& printer, bool isLast) const {
    const std::string name =
        std::string(nodeDisplayName(kind)) + lineRepetitionText(repetition, minCount, maxCount);
    // The constituents are dumped as one list without labels, and the last one is marked last.
    printer.writeListNode(name, *this, isLast, constituents);
}

}  // namespace orvanta::zol
