// Text and dump of the query header, zolbegin and zolend.

#include "ast/header.h"

#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// A file name between double quotes, or as it stands when it holds one.
void appendFileName(std::string& out, const char* keyword, const std::string& name) {
    // A name that already contains a quote is written as it stands. Every parameter ends with a
    // blank, which parameterText later trims.
    out += keyword;
    if (name.find('"') == std::string::npos)
        out += '"' + name + '"';
    else
        out += name;
    out += ' ';
}

void appendRange(std::string& out, const char* keyword, const HeaderRange& range) {
    out += keyword;
    out += std::to_string(static_cast<std::uint64_t>(range.first)) + ' ';
    // Equal bounds print one number: (5,5) gives "matchcount 5 ", while (2,10) gives "matchcount 2
    // 10 ".
    if (range.second != range.first) out += std::to_string(static_cast<std::uint64_t>(range.second)) + ' ';
}

const char* resultText(std::int32_t code) {
    switch (code) {
    case 0: return "1-0";
    case 1: return "0-1";
    case 2: return "1/2-1/2";
    case 3: return "*";
    default: return "???";
    }
}

}  // namespace

std::string ZolHeaderNode::parameterText() const {
    std::string out;
    if (input) appendFileName(out, "input ", *input);
    if (output) appendFileName(out, "output ", *output);
    // Unlike the file names, the match string is always put between quotes.
    if (matchstring) out += "matchstring \"" + *matchstring + "\" ";
    if (matchcount) appendRange(out, "matchcount ", *matchcount);
    if (sortMatchcount) appendRange(out, "sort matchcount ", *sortMatchcount);
    if (gamenumber) appendRange(out, "gamenumber ", *gamenumber);
    if (result) out += std::string("result ") + resultText(*result) + ' ';
    if (silent) out += "silent ";
    if (quiet) out += "quiet ";
    if (variations) out += "variations ";
    // This removes the blank after the last parameter. A header with no parameters stays empty and
    // prints as "zol()".
    if (!out.empty()) out.pop_back();
    return out;
}

std::unique_ptr<ZolHeaderNode> ZolHeaderNode::copy() const {
    auto node = std::make_unique<ZolHeaderNode>();
    // Assigning through the settings base copies only the settings. The node's location and
    // offsets are not part of that base, so they are copied by hand below.
    static_cast<ZolHeaderSettings&>(*node) = *this;
    node->location = location;
    node->begin = begin;
    node->end = end;
    return node;
}

void ZolHeaderNode::unparse(UnparseContext& context) const {
    context.output += "zol(" + parameterText() + ')';
}

void ZolHeaderNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(std::string(nodeDisplayName(kind)) + " (" + parameterText() + ')', *this, isLast);
}

void ZolBodyNode::unparse(UnparseContext& context) const {
    // One class serves both kinds, so the keyword is chosen from the kind.
    context.output += kind == NodeKind::ZolBegin ? "zolbegin " : "zolend ";
    body->unparse(context);
}

void ZolBodyNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{body.get()}});
}

}  // namespace orvanta::zol
