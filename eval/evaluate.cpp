// The evaluate frame and its one dispatch.
//
// Design notes. A query is not compiled: its syntax tree is walked once per
// position, and evaluate is the whole interpreter's entry. Every call runs in
// the same frame:
//   - prologue: the result starts Empty, and the sizes of the context's
//     comment and sort-candidate lists are noted;
//   - the case of the node's kind (cases.h), chosen by the switch below;
//   - epilogue: a missing result becomes false for a Boolean node and the
//     empty set for a Set node (unless the case passed a child's value on
//     unchanged), and when the result is false with smart comments on, the
//     comments made during the call are taken back, and with the commit log
//     the sort candidates too.
// Because every nested call applies the last rule to its own false result, a
// comment survives only when every evaluation that enclosed it ended true.
//
// The switch names every NodeKind and has no default, so a kind added to the
// enumeration without a case is a compiler warning. Kinds whose evaluation
// is not written yet stop the program with a message naming them: a gap is
// never a silent false. The frame allocates nothing; it only notes two sizes
// and, on a false result, shortens two vectors.

#include "eval/evaluate.h"

#include <cstdio>
#include <cstdlib>

#include "ast/ast.h"
#include "eval/cases.h"

namespace orvanta::zol {

namespace {

LineEvaluator installedLineEvaluator = nullptr;

// The node as its class. The parser builds every node of a kind as that
// kind's class, so the kind decides the class.
template <class NodeClass>
const NodeClass& as(const ZOLNode& node) {
    return static_cast<const NodeClass&>(node);
}

[[noreturn]] void stopUnbuilt(NodeKind kind) {
    std::fprintf(stderr, "dravi: internal error: evaluation of %.*s is not available\n",
                 static_cast<int>(nodeKindName(kind).size()), nodeKindName(kind).data());
    std::abort();
}

// Runs the case of the node's kind; true when the case passed a child's value
// on unchanged.
bool dispatch(Value& out, EvalContext& context, const ZOLNode& node, Game& game) {
    switch (node.kind) {
    // Control
    case NodeKind::And: evaluateAnd(out, context, as<AndNode>(node), game); return false;
    case NodeKind::Or: evaluateOr(out, context, as<OrNode>(node), game); return false;
    case NodeKind::Not: evaluateNot(out, context, as<NotNode>(node), game); return false;
    case NodeKind::If: evaluateIf(out, context, as<IfNode>(node), game); return false;
    case NodeKind::Loop: evaluateLoop(out, context, as<LoopNode>(node), game); return false;
    case NodeKind::While: evaluateWhile(out, context, as<WhileNode>(node), game); return false;
    case NodeKind::Compound: return evaluateCompound(out, context, as<CompoundNode>(node), game);
    case NodeKind::Paren: return evaluateParen(out, context, as<ParenNode>(node), game);
    case NodeKind::QueryContainer:
        evaluateQueryContainer(out, context, as<QueryContainer>(node), game);
        return false;
    case NodeKind::True: out = Value::makeBoolean(true); return false;
    case NodeKind::False: out = Value::makeBoolean(false); return false;
    // Declarations take effect elsewhere; nothing inside them is evaluated.
    case NodeKind::ZolHeader:
    case NodeKind::ZolBegin:
    case NodeKind::ZolEnd:
    case NodeKind::Dictionary:
    case NodeKind::Function: out = Value::makeBoolean(true); return false;

    // Variables and function calls
    case NodeKind::Identifier:
    case NodeKind::DictionaryIdentifier:
        return evaluateIdentifier(out, context, as<IdentifierNode>(node));
    case NodeKind::Assign: evaluateAssign(out, context, as<AssignNode>(node), game); return false;
    case NodeKind::Persistent:
        evaluatePersistent(out, context, as<PersistentNode>(node), game);
        return false;
    case NodeKind::Isbound: evaluateIsbound(out, context, as<IsboundNode>(node)); return false;
    case NodeKind::Isunbound: evaluateIsunbound(out, context, as<IsunboundNode>(node)); return false;
    case NodeKind::Unbind: evaluateUnbind(out, context, as<UnbindNode>(node), game); return false;
    case NodeKind::FunctionCall:
        evaluateFunctionCall(out, context, as<FunctionCallNode>(node), game);
        return false;

    // Sort values
    case NodeKind::Sort: evaluateSort(out, context, as<SortNode>(node), game); return false;
    case NodeKind::Consecutivemoves:
        evaluateConsecutivemoves(out, context, as<ConsecutivemovesNode>(node), game);
        return false;

    // Comments, messages and errors
    case NodeKind::Comment: evaluateComment(out, context, as<CommentNode>(node), game); return false;
    case NodeKind::Message: evaluateMessage(out, context, as<MessageNode>(node), game); return false;
    case NodeKind::Assert: evaluateAssert(out, context, as<AssertNode>(node), game); return false;

    // Arithmetic and comparisons
    case NodeKind::Integer: evaluateInteger(out, as<IntegerNode>(node)); return false;
    case NodeKind::Identity: return evaluateIdentity(out, context, as<IdentityNode>(node), game);
    case NodeKind::Negate:
    case NodeKind::Abs:
    case NodeKind::Sqrt:
    case NodeKind::Int: evaluateUnaryArithmetic(out, context, as<OperandNode>(node), game); return false;
    case NodeKind::Add:
    case NodeKind::Subtract:
    case NodeKind::Multiply:
    case NodeKind::Divide:
    case NodeKind::Modulus: evaluateBinaryArithmetic(out, context, as<InfixNode>(node), game); return false;
    case NodeKind::EqualTo:
    case NodeKind::NotEqual:
    case NodeKind::LessThan:
    case NodeKind::LessEqual:
    case NodeKind::GreaterThan:
    case NodeKind::GreaterEqual: evaluateComparison(out, context, as<InfixNode>(node), game); return false;
    case NodeKind::Max:
    case NodeKind::Min: evaluateExtremum(out, context, as<ExtremumNode>(node), game); return false;

    // Strings and designators
    case NodeKind::String: evaluateString(out, as<StringNode>(node)); return false;
    case NodeKind::BackslashLiteral:
        evaluateBackslashLiteral(out, as<BackslashLiteralNode>(node));
        return false;
    case NodeKind::PieceDesignator:
        evaluatePieceDesignator(out, context, as<PieceDesignatorNode>(node));
        return false;

    // Moves, imagined changes and transforms
    case NodeKind::Move: evaluateMove(out, context, as<MoveNode>(node), game); return false;
    case NodeKind::CurrentMutation: evaluateCurrentMutation(out, context); return false;
    case NodeKind::Imagine: evaluateImagine(out, context, as<ImagineNode>(node), game); return false;
    case NodeKind::Transform: return evaluateTransform(out, context, as<TransformNode>(node), game);
    case NodeKind::CurrentTransform:
        evaluateCurrentTransform(out, as<CurrentTransformNode>(node));
        return false;

    // The line filter, through the layer that implements it.
    case NodeKind::Line:
        if (installedLineEvaluator == nullptr) stopUnbuilt(node.kind);
        installedLineEvaluator(out, context, node, game);
        return false;

    // Parts of other filters, read by their parents: no value of their own.
    case NodeKind::Range:
    case NodeKind::LineConstituent:
    case NodeKind::LineGroup:
    case NodeKind::ImaginePiece:
    case NodeKind::ImagineSidetomove:
    case NodeKind::ImagineSwap: return false;

    // Not available yet.
    case NodeKind::Ancestor:
    case NodeKind::Ascii:
    case NodeKind::AttackedBy:
    case NodeKind::Attacks:
    case NodeKind::Between:
    case NodeKind::BitAnd:
    case NodeKind::BitComplement:
    case NodeKind::BitOr:
    case NodeKind::Black:
    case NodeKind::BlackToMove:
    case NodeKind::CapturedGroupIndex:
    case NodeKind::CapturedGroupString:
    case NodeKind::Cardinality:
    case NodeKind::Check:
    case NodeKind::Child:
    case NodeKind::Colon:
    case NodeKind::Colortype:
    case NodeKind::Commandpipe:
    case NodeKind::CurrentFen:
    case NodeKind::CurrentPosition:
    case NodeKind::Dark:
    case NodeKind::Date:
    case NodeKind::Depth:
    case NodeKind::Descendant:
    case NodeKind::DictionaryAccess:
    case NodeKind::DictionaryIterator:
    case NodeKind::Direction:
    case NodeKind::Distance:
    case NodeKind::Echo:
    case NodeKind::Eco:
    case NodeKind::Elo:
    case NodeKind::Event:
    case NodeKind::Eventdate:
    case NodeKind::Fen:
    case NodeKind::File:
    case NodeKind::Find:
    case NodeKind::Gamenumber:
    case NodeKind::Halfmoveclock:
    case NodeKind::In:
    case NodeKind::Indexof:
    case NodeKind::Initial:
    case NodeKind::Initialposition:
    case NodeKind::LCA:
    case NodeKind::Legalposition:
    case NodeKind::Light:
    case NodeKind::Lower:
    case NodeKind::Mainline:
    case NodeKind::Makesquare:
    case NodeKind::Mate:
    case NodeKind::MoveNumber:
    case NodeKind::Originalcomment:
    case NodeKind::Parent:
    case NodeKind::PatternMatch:
    case NodeKind::PatternReplace:
    case NodeKind::PawnQuery:
    case NodeKind::Piece:
    case NodeKind::PieceAssign:
    case NodeKind::PieceIDToSetConversion:
    case NodeKind::Pieceid:
    case NodeKind::Pin:
    case NodeKind::Player:
    case NodeKind::Ply:
    case NodeKind::Position:
    case NodeKind::PositionID:
    case NodeKind::PositionToNumericConversion:
    case NodeKind::Power:
    case NodeKind::Promotedpieces:
    case NodeKind::Rank:
    case NodeKind::Ray:
    case NodeKind::Readfile:
    case NodeKind::Removecomment:
    case NodeKind::Removetag:
    case NodeKind::Result:
    case NodeKind::SavePosition:
    case NodeKind::SetToNumericConversion:
    case NodeKind::Settag:
    case NodeKind::SideToMove:
    case NodeKind::Site:
    case NodeKind::Slice:
    case NodeKind::Square:
    case NodeKind::Stalemate:
    case NodeKind::StandardFen:
    case NodeKind::Str:
    case NodeKind::StringIterator:
    case NodeKind::Tag:
    case NodeKind::Terminal:
    case NodeKind::Type:
    case NodeKind::Upper:
    case NodeKind::Validposition:
    case NodeKind::Variant:
    case NodeKind::Variantdraw:
    case NodeKind::Variantend:
    case NodeKind::Variantloss:
    case NodeKind::Variantwin:
    case NodeKind::Variation:
    case NodeKind::VirtualMainline:
    case NodeKind::White:
    case NodeKind::WhiteToMove:
    case NodeKind::Writefile:
    case NodeKind::XRay:
    case NodeKind::YORV:
    case NodeKind::Year:
    case NodeKind::Zobristkey:
        stopUnbuilt(node.kind);
    }
    // A kind outside the enumeration: no value.
    return false;
}

void takeBack(EvalContext& context, std::size_t comments, std::size_t candidates) {
    context.comments.erase(context.comments.begin() + static_cast<std::ptrdiff_t>(comments),
                           context.comments.end());
    if (context.commitLog) {
        context.sortCandidates.erase(
            context.sortCandidates.begin() + static_cast<std::ptrdiff_t>(candidates),
            context.sortCandidates.end());
    }
}

}  // namespace

Value& evaluate(Value& out, EvalContext& context, const ZOLNode& node, Game& game) {
    out = Value();
    const std::size_t comments = context.comments.size();
    const std::size_t candidates = context.sortCandidates.size();
    const bool passThrough = dispatch(out, context, node, game);
    if (out.type() == ValueType::Empty) {
        if (node.valueType == ValueType::Boolean)
            out = Value::makeBoolean(false);
        else if (node.valueType == ValueType::Set && !passThrough)
            out = Value::makeSet(0);
    }
    if (context.smartComments && !out.isTruthy()) takeBack(context, comments, candidates);
    return out;
}

void installLineEvaluator(LineEvaluator evaluator) { installedLineEvaluator = evaluator; }

}  // namespace orvanta::zol
