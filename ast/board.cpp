// Text and dump of the board-relation nodes: pins, rays, directions,
// distances, makesquare, pawn queries and the piece and square iterators.

#include "ast/board.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ast/dump.h"
#include "ast/unparse.h"
#include "chess/names.h"

namespace orvanta::zol {
namespace {

// The direction sets 8 (diagonal) to 14 (anydirection) by their members.
constexpr std::array<std::uint8_t, 7> setMembers = {
    0b11001100,  // diagonal: northeast, northwest, southwest, southeast
    0b01000100,  // maindiagonal: northeast, southwest
    0b10001000,  // offdiagonal: northwest, southeast
    0b00110011,  // orthogonal: right, up, left, down
    0b00100010,  // vertical: up, down
    0b00010001,  // horizontal: right, left
    0b11111111,  // anydirection
};

// The groups a ray's direction text names before the single directions,
// in the order they are taken.
constexpr std::array<Direction, 6> textGroups = {Orthogonal, Diagonal,    Vertical,
                                                 Horizontal, MainDiagonal, OffDiagonal};

// Joins the operands with single blanks and none at either end; an empty list writes nothing,
// leaving the caller's parentheses empty.
void appendSpaced(UnparseContext& context, const NodeList& operands) {
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (i > 0) context.output += ' ';
        operands[i]->unparse(context);
    }
}

// "keyword(first second)".
void unparsePair(UnparseContext& context, std::string_view keyword, const ZOLNode& first,
                 const ZOLNode& second) {
    // Used by between, distance and the two-operand makesquare; both operands are dereferenced, so
    // neither may be null.
    context.output += keyword;
    context.output += '(';
    first.unparse(context);
    context.output += ' ';
    second.unparse(context);
    context.output += ')';
}

// Indexed by PawnQueryNode::query, so this order must match its codes, 0 connected to 3 passed.
constexpr std::array<std::string_view, 4> pawnQueryWords = {"connectedpawns", "doubledpawns",
                                                            "isolatedpawns", "passedpawns"};

std::string_view pawnQueryWord(std::int32_t query) {
    return query >= 0 && query < 4 ? pawnQueryWords[static_cast<std::size_t>(query)] : "???";
}

}  // namespace

std::uint8_t directionMembers(Direction direction) {
    // A basic direction becomes its own bit: Direction 3 gives 0b00001000.
    if (direction < 8) return static_cast<std::uint8_t>(1u << direction);
    // Sets 8 to 14 index setMembers from zero, so 10 reads setMembers[2]; anything from 15 up,
    // including the code of a vanished direction, has no members.
    if (direction < 15) return setMembers[direction - 8];
    return 0;
}

void PinNode::unparse(UnparseContext& context) const {
    context.output += "pin";
    // Each parameter is paired with the keyword that introduces it, so reordering moves keyword
    // and operand together.
    const std::array<std::pair<std::string_view, const ZOLNode*>, 3> all = {
        {{" from ", from.get()}, {" to ", to.get()}, {" through ", through.get()}}};
    // result 0: from, to, through; 1: to, from, through; 2: through, from, to.
    std::array<std::size_t, 3> order = {0, 1, 2};
    // Any result outside 0 to 2 keeps the from, to, through order.
    if (result == 1) order = {1, 0, 2};
    if (result == 2) order = {2, 0, 1};
    for (const std::size_t i : order) {
        const auto& [keyword, child] = all[i];
        // Implicit parameters were not written in the query, so they are left out of the text.
        if (child == nullptr || child->implicit) continue;
        context.output += keyword;
        child->unparse(context);
    }
}

// The children come in the same order as in unparse, but implicit ones stay in the dump, marked by
// writeNodeLine; only null ones are dropped.
void PinNode::dump(AstPrinter& printer, bool isLast) const {
    const std::string name = std::string(nodeDisplayName(kind));
    const DumpChild fromChild{from.get(), "From"};
    const DumpChild toChild{to.get(), "To"};
    const DumpChild throughChild{through.get(), "Through"};
    switch (result) {
    case 0: printer.writeNode(name + " (from)", *this, isLast, {fromChild, toChild, throughChild}); break;
    case 1: printer.writeNode(name + " (to)", *this, isLast, {toChild, fromChild, throughChild}); break;
    case 2:
        printer.writeNode(name + " (through)", *this, isLast, {throughChild, fromChild, toChild});
        break;
    default: printer.writeNodeLine(name + " (?\?\?)", *this, isLast); break;
    }
}

std::string RayNode::directionText() const {
    // Gathers the eight direction flags into a bit mask, bit d for Direction d, matching
    // directionMembers.
    std::uint8_t left = 0;
    for (Direction d = 0; d < 8; ++d)
        if (directions[d]) left |= static_cast<std::uint8_t>(1u << d);
    if (left == 0xFF) return "anydirection";
    std::vector<std::string> names;
    // Each group whose members are all still in `left` is named and cleared: with up, down and
    // right set, orthogonal lacks left, vertical takes up and down, and right follows singly,
    // giving "vertical right".
    for (const Direction group : textGroups) {
        const std::uint8_t members = directionMembers(group);
        // Trying orthogonal before vertical and horizontal makes all four orthogonal directions
        // read "orthogonal", and clearing the bits stops a direction being named twice.
        if ((left & members) != members) continue;
        names.emplace_back(directionName(group));
        left &= static_cast<std::uint8_t>(~members);
    }
    for (Direction d = 0; d < 8; ++d)
        if (left & (1u << d)) names.emplace_back(directionName(d));
    return joinStrings(" ", names);
}

// Prints "ray", the direction text, then the operands in parentheses, e.g. "ray vertical right (a
// b)".
void RayNode::unparse(UnparseContext& context) const {
    context.output += "ray ";
    context.output += directionText();
    context.output += " (";
    appendSpaced(context, operands);
    context.output += ')';
}

void RayNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeListNode(std::string(nodeDisplayName(kind)) + " (" + directionText() + ")", *this,
                          isLast, operands);
}

void XRayNode::unparse(UnparseContext& context) const {
    context.output += "xray (";
    appendSpaced(context, operands);
    context.output += ')';
}

void XRayNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeListNode(nodeDisplayName(kind), *this, isLast, operands);
}

void BetweenNode::unparse(UnparseContext& context) const {
    unparsePair(context, "between", *first, *second);
}

void BetweenNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{first.get()}, {second.get()}});
}

// The implicit default range is left out, so "up a1" prints without a range; range and operand are
// dereferenced, so both must be set.
void DirectionNode::unparse(UnparseContext& context) const {
    context.output += directionName(direction);
    context.output += ' ';
    if (!range->implicit) {
        range->unparse(context);
        context.output += ' ';
    }
    operand->unparse(context);
}

void DirectionNode::dump(AstPrinter& printer, bool isLast) const {
    // Unlike unparse, the dump always shows the range child, marked implicit when it was
    // defaulted.
    printer.writeNode(std::string(nodeDisplayName(kind)) + " (" + directionName(direction) + ")",
                      *this, isLast, {{range.get()}, {operand.get()}});
}

void DistanceNode::unparse(UnparseContext& context) const {
    unparsePair(context, "distance", *first, *second);
}

void DistanceNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{first.get()}, {second.get()}});
}

void MakesquareNode::unparse(UnparseContext& context) const {
    // Only the children of the chosen form are read; the others may be null.
    if (byName) {
        context.output += "makesquare(";
        name->unparse(context);
        context.output += ')';
    } else {
        unparsePair(context, "makesquare", *file, *rank);
    }
}

void MakesquareNode::dump(AstPrinter& printer, bool isLast) const {
    if (byName)
        printer.writeNode(nodeDisplayName(kind), *this, isLast, {{name.get()}});
    else
        printer.writeNode(nodeDisplayName(kind), *this, isLast, {{file.get()}, {rank.get()}});
}

void PawnQueryNode::unparse(UnparseContext& context) const { context.output += pawnQueryWord(query); }

void PawnQueryNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " (" + std::string(pawnQueryWord(query)) +
                              ")",
                          *this, isLast);
}

void IteratorNode::unparse(UnparseContext& context) const {
    context.output += kind == NodeKind::Piece ? "piece " : "square ";
    if (all) context.output += "all ";
    // The variable is written by its name rather than unparsed as a node, e.g. "piece all x in s
    // body".
    context.output += variable->name;
    context.output += " in ";
    inSet->unparse(context);
    context.output += ' ';
    body->unparse(context);
}

void IteratorNode::dump(AstPrinter& printer, bool isLast) const {
    // The variable shows only in the display name with its slot; the children are the set and the
    // body.
    const std::string name = std::string(nodeDisplayName(kind)) + " (" + variable->name +
                             ", slot=" + std::to_string(variable->slot) + ")";
    printer.writeNode(name, *this, isLast, {{inSet.get()}, {body.get()}});
}

void PieceAssignNode::unparse(UnparseContext& context) const {
    context.output += "piece ";
    variable->unparse(context);
    context.output += " = ";
    value->unparse(context);
}

void PieceAssignNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{variable.get()}, {value.get()}});
}

}  // namespace orvanta::zol
