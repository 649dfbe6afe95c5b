// Text and dump of the move filter and of imagine with its changes.

#include "ast/moves.h"

#include <string>
#include <string_view>
#include <vector>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// An absent operand writes nothing, not even its keyword. The keyword carries its own blanks, so
// callers pass text such as " to " or " : ".
void appendOperand(UnparseContext& context, std::string_view keyword, const ZOLNode* operand) {
    if (operand == nullptr) return;
    context.output += keyword;
    operand->unparse(context);
}

// " to ...", " from ...", " capture ..." for those present, in this order,
// leaving out the one written first as the set kind.
void appendSquareOperands(const MoveNode& node, UnparseContext& context, MoveSetKind skip) {
    if (skip != MoveSetKind::To) appendOperand(context, " to ", node.toExpr.get());
    if (skip != MoveSetKind::From) appendOperand(context, " from ", node.fromExpr.get());
    if (skip != MoveSetKind::Capture) appendOperand(context, " capture ", node.captureExpr.get());
}

// The default branch answers for Ordinary. unparse never writes this word for Ordinary, but the
// dump always prints it.
std::string_view legalityWord(MoveLegality legality) {
    switch (legality) {
    case MoveLegality::Previous: return "previous";
    case MoveLegality::Legal: return "legal";
    case MoveLegality::Pseudolegal: return "pseudolegal";
    default: return "ordinary";
    }
}

// None yields an empty word, so appendWord in the dump leaves out the whole "set-kind:" part.
std::string_view setKindWord(MoveSetKind kind) {
    switch (kind) {
    case MoveSetKind::From: return "from";
    case MoveSetKind::To: return "to";
    case MoveSetKind::Capture: return "capture";
    default: return {};
    }
}

std::string_view castleWord(MoveCastleKind castle) {
    switch (castle) {
    case MoveCastleKind::Castle: return "castle";
    case MoveCastleKind::Kingside: return "o-o";
    case MoveCastleKind::Queenside: return "o-o-o";
    default: return {};
    }
}

std::string_view variationWord(MoveVariationKind variation) {
    switch (variation) {
    case MoveVariationKind::Primary: return "primary";
    case MoveVariationKind::Secondary: return "secondary";
    default: return {};
    }
}

// " word" when the word is not empty.
void appendWord(std::string& out, std::string_view separator, std::string_view word) {
    if (word.empty()) return;
    out += separator;
    out += word;
}

std::string_view sideWord(std::int32_t side) {
    switch (side) {
    case 0: return "white";
    case 1: return "black";
    case 2: return "reverse";
    default: return "???";
    }
}

}  // namespace

// With no set kind, the square operands come near the end, in the order to, from, capture. For
// example, a legal move from d2 to e4 reads "move legal to e4 from d2". With set kind To, the same
// filter reads "move to e4 from d2 legal".
void MoveNode::unparse(UnparseContext& context) const {
    std::string& out = context.output;
    out += "move";
    if (setKind != MoveSetKind::None) {
        // Capture is the only kind left for the last branch, because None never reaches this
        // point.
        const ZOLNode* first = setKind == MoveSetKind::From ? fromExpr.get()
                               : setKind == MoveSetKind::To ? toExpr.get()
                                                             : captureExpr.get();
        appendOperand(context, " " + std::string(setKindWord(setKind)) + " ", first);
        // The set kind is passed as the one to skip, so its operand is not written a second time.
        appendSquareOperands(*this, context, setKind);
    }
    if (reverse) out += " reverse";
    if (legality != MoveLegality::Ordinary) appendWord(out, " ", legalityWord(legality));
    appendWord(out, " ", castleWord(castle));
    appendWord(out, " ", variationWord(variation));
    appendOperand(context, " promote ", promoteExpr.get());
    appendOperand(context, " drop ", dropExpr.get());
    if (enpassant) out += " enpassant";
    appendOperand(context, " enpassantsquare ", enpassantSquareExpr.get());
    if (null) out += " null";
    if (count) out += " count";
    // Without a set kind, the square operands are written only here, after the flags; with one,
    // they were already written right after "move".
    if (setKind == MoveSetKind::None) appendSquareOperands(*this, context, MoveSetKind::None);
    // The imagine filter follows " : " and the comment filter comes last, after a single blank.
    appendOperand(context, " : ", imagineExpr.get());
    appendOperand(context, " ", commentExpr.get());
}

// The label always starts with the legality word, followed by comma-separated flags. For example,
// legality Legal with reverse, set kind To and count gives "Move (legal reverse, set-kind:to,
// count)".
void MoveNode::dump(AstPrinter& printer, bool isLast) const {
    std::string name = std::string(nodeDisplayName(kind)) + " (";
    name += legalityWord(legality);
    if (reverse) name += " reverse";
    appendWord(name, ", set-kind:", setKindWord(setKind));
    appendWord(name, ", ", castleWord(castle));
    appendWord(name, ", ", variationWord(variation));
    if (enpassant) name += ", enpassant";
    if (null) name += ", null";
    if (count) name += ", count";
    name += ')';
    // Each child is passed with its field name as its label, in declaration order rather than in
    // the order unparse writes them.
    printer.writeNode(name, *this, isLast,
                      {{toExpr.get(), "toExpr"},
                       {fromExpr.get(), "fromExpr"},
                       {captureExpr.get(), "captureExpr"},
                       {promoteExpr.get(), "promoteExpr"},
                       {dropExpr.get(), "dropExpr"},
                       {enpassantSquareExpr.get(), "enpassantSquareExpr"},
                       {imagineExpr.get(), "imagineExpr"},
                       {commentExpr.get(), "commentExpr"}});
}

void ImagineNode::unparse(UnparseContext& context) const {
    context.output += "imagine ";
    // Every change is followed by a blank, so the last one sits right before ": ". For example:
    // "imagine sidetomove black : body".
    for (const auto& change : changes) {
        change->unparse(context);
        context.output += ' ';
    }
    context.output += ": ";
    body->unparse(context);
}

void ImagineNode::dump(AstPrinter& printer, bool isLast) const {
    std::vector<DumpChild> children;
    // The extra slot is for the body, which is dumped after all the changes.
    children.reserve(changes.size() + 1);
    for (const auto& change : changes) children.push_back({change.get()});
    children.push_back({body.get()});
    printer.writeNode(nodeDisplayName(kind), *this, isLast, children);
}

void ImaginePieceNode::unparse(UnparseContext& context) const {
    context.output += "piece ";
    // The designator is printed as written, not the piece code, so `_` comes back as `_`.
    designator->unparse(context);
    context.output += " --> ";
    squares->unparse(context);
}

void ImaginePieceNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{designator.get()}, {squares.get()}});
}

void ImagineSwapNode::unparse(UnparseContext& context) const {
    context.output += "swap ";
    first->unparse(context);
    context.output += ' ';
    second->unparse(context);
}

void ImagineSwapNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{first.get()}, {second.get()}});
}

void ImagineSidetomoveNode::unparse(UnparseContext& context) const {
    context.output += "sidetomove ";
    context.output += sideWord(side);
}

void ImagineSidetomoveNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " (" + std::string(sideWord(side)) + ")",
                          *this, isLast);
}

}  // namespace orvanta::zol
