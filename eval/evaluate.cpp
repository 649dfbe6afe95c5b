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
// enumeration without a case is a compiler warning. A line filter met
// without the line layer installed stops the program with a message naming
// it: a gap is never a silent false. The frame allocates nothing; it only notes two sizes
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
    case NodeKind::Str: evaluateStr(out, context, as<StrNode>(node), game); return false;
    case NodeKind::Lower:
    case NodeKind::Upper: evaluateCaseMapping(out, context, as<OperandNode>(node), game); return false;
    case NodeKind::Ascii: evaluateAscii(out, context, as<AsciiNode>(node), game); return false;
    case NodeKind::Indexof: evaluateIndexof(out, context, as<IndexofNode>(node), game); return false;
    case NodeKind::Slice: evaluateSlice(out, context, as<SliceNode>(node), game); return false;
    case NodeKind::PatternMatch: evaluatePatternMatch(out, context, as<PatternMatchNode>(node), game); return false;
    case NodeKind::CapturedGroupString:
        evaluateCapturedGroupString(out, context, as<CapturedGroupStringNode>(node));
        return false;
    case NodeKind::CapturedGroupIndex:
        evaluateCapturedGroupIndex(out, context, as<CapturedGroupIndexNode>(node));
        return false;
    case NodeKind::StringIterator:
        evaluateStringIterator(out, context, as<StringIteratorNode>(node), game);
        return false;
    case NodeKind::PatternReplace:
        evaluatePatternReplace(out, context, as<PatternReplaceNode>(node), game);
        return false;
    case NodeKind::PieceDesignator:
        evaluatePieceDesignator(out, context, as<PieceDesignatorNode>(node));
        return false;

    // Square sets
    case NodeKind::BitAnd: evaluateBitAnd(out, context, as<BitAndNode>(node), game); return false;
    case NodeKind::BitOr: evaluateBitOr(out, context, as<BitOrNode>(node), game); return false;
    case NodeKind::BitComplement:
        evaluateBitComplement(out, context, as<BitComplementNode>(node), game);
        return false;
    case NodeKind::In: evaluateIn(out, context, as<InNode>(node), game); return false;
    case NodeKind::Cardinality: evaluateCardinality(out, context, as<CardinalityNode>(node), game); return false;
    case NodeKind::SetToNumericConversion:
        evaluateSetToNumeric(out, context, as<SetToNumericConversionNode>(node), game);
        return false;
    case NodeKind::Power: evaluatePower(out, context, as<PowerNode>(node), game); return false;
    case NodeKind::Square: evaluateSquareIterator(out, context, as<SquareNode>(node), game); return false;

    // The board and its pieces
    case NodeKind::White:
    case NodeKind::Black:
    case NodeKind::SideToMove:
    case NodeKind::WhiteToMove:
    case NodeKind::BlackToMove:
    case NodeKind::Promotedpieces:
    case NodeKind::Zobristkey: evaluateBoardLeaf(out, context, node); return false;
    case NodeKind::Light:
    case NodeKind::Dark: evaluateSquareColor(out, context, as<OperandNode>(node), game); return false;
    case NodeKind::File:
    case NodeKind::Rank:
    case NodeKind::Type:
    case NodeKind::Colortype: evaluateOneSquare(out, context, as<OperandNode>(node), game); return false;
    case NodeKind::Piece: evaluatePieceIterator(out, context, as<PieceNode>(node), game); return false;
    case NodeKind::PieceAssign: evaluatePieceAssign(out, context, as<PieceAssignNode>(node), game); return false;
    case NodeKind::Pieceid: evaluatePieceid(out, context, as<PieceidNode>(node), game); return false;
    case NodeKind::PieceIDToSetConversion:
        evaluatePieceIdToSet(out, context, as<PieceIDToSetConversionNode>(node), game);
        return false;

    // Geometry
    case NodeKind::Attacks:
    case NodeKind::AttackedBy: evaluateAttacks(out, context, as<InfixNode>(node), game); return false;
    case NodeKind::Between: evaluateBetween(out, context, as<BetweenNode>(node), game); return false;
    case NodeKind::Direction: evaluateDirection(out, context, as<DirectionNode>(node), game); return false;
    case NodeKind::Ray: evaluateRay(out, context, as<RayNode>(node), game); return false;
    case NodeKind::XRay: evaluateXRay(out, context, as<XRayNode>(node), game); return false;
    case NodeKind::Pin: evaluatePin(out, context, as<PinNode>(node), game); return false;
    case NodeKind::Makesquare: evaluateMakesquare(out, context, as<MakesquareNode>(node), game); return false;
    case NodeKind::PawnQuery: evaluatePawnQuery(out, context, as<PawnQueryNode>(node)); return false;
    case NodeKind::Distance: evaluateDistance(out, context, as<DistanceNode>(node), game); return false;

    // The position as a whole
    case NodeKind::Fen: evaluateFen(out, context, as<FenNode>(node)); return false;
    case NodeKind::CurrentFen:
    case NodeKind::StandardFen: evaluateFenText(out, context, node); return false;
    case NodeKind::Check:
    case NodeKind::Mate:
    case NodeKind::Stalemate:
    case NodeKind::Legalposition:
    case NodeKind::Validposition:
    case NodeKind::Variant:
    case NodeKind::Variantend:
    case NodeKind::Variantwin:
    case NodeKind::Variantloss:
    case NodeKind::Variantdraw: evaluateStatus(out, context, node); return false;
    // Positions and the game tree
    case NodeKind::Ancestor:
    case NodeKind::Descendant:
    case NodeKind::LCA:
        evaluatePositionPair(out, context, as<PositionPairNode>(node), game);
        return false;
    case NodeKind::Child: evaluateChild(out, context, as<ChildNode>(node), game); return false;
    case NodeKind::Position: evaluateNamedPosition(out, context, as<PositionNode>(node), game); return false;
    case NodeKind::PositionToNumericConversion:
        evaluatePositionToNumeric(out, context, as<OperandNode>(node), game);
        return false;
    case NodeKind::Colon: evaluateColon(out, context, as<InfixNode>(node), game); return false;
    case NodeKind::CurrentPosition:
    case NodeKind::Initialposition:
    case NodeKind::Parent:
    case NodeKind::PositionID:
    case NodeKind::Depth:
    case NodeKind::Mainline:
    case NodeKind::Variation:
    case NodeKind::VirtualMainline:
    case NodeKind::Initial:
    case NodeKind::Terminal:
    case NodeKind::Ply:
    case NodeKind::MoveNumber:
    case NodeKind::Halfmoveclock:
    case NodeKind::Gamenumber: evaluatePositionProperty(out, context, node.kind); return false;
    case NodeKind::SavePosition: evaluateSavePosition(out, context); return false;
    case NodeKind::Find: evaluateFind(out, context, as<FindNode>(node), game); return false;
    case NodeKind::Echo: evaluateEcho(out, context, as<EchoNode>(node), game); return false;

    // Tags, the result and the input comments
    case NodeKind::Event:
    case NodeKind::Site:
    case NodeKind::Date:
    case NodeKind::Eventdate:
    case NodeKind::Eco: evaluateHeaderText(out, context, as<HeaderTextNode>(node), game); return false;
    case NodeKind::Player: evaluatePlayer(out, context, as<PlayerNode>(node), game); return false;
    case NodeKind::Elo: evaluateElo(out, context, as<EloNode>(node), game); return false;
    case NodeKind::Year: evaluateYear(out, context, game); return false;
    case NodeKind::Result: evaluateResult(out, as<ResultNode>(node), game); return false;
    case NodeKind::Tag: evaluateTag(out, context, as<TagNode>(node), game); return false;
    case NodeKind::Settag: evaluateSettag(out, context, as<SettagNode>(node), game); return false;
    case NodeKind::Removetag: evaluateRemovetag(out, context, as<RemovetagNode>(node), game); return false;
    case NodeKind::Originalcomment:
        evaluateOriginalcomment(out, context, as<OriginalcommentNode>(node));
        return false;
    case NodeKind::Removecomment: evaluateRemovecomment(out, context); return false;

    // Dictionaries
    case NodeKind::DictionaryAccess:
        return evaluateDictionaryAccess(out, context, as<DictionaryAccessNode>(node), game);
    case NodeKind::DictionaryIterator:
        evaluateDictionaryIterator(out, context, as<DictionaryIteratorNode>(node), game);
        return false;

    // Moves, imagined changes and transforms
    case NodeKind::Move: evaluateMove(out, context, as<MoveNode>(node), game); return false;
    case NodeKind::CurrentMutation: evaluateCurrentMutation(out, context); return false;
    case NodeKind::Imagine: evaluateImagine(out, context, as<ImagineNode>(node), game); return false;
    case NodeKind::Transform: return evaluateTransform(out, context, as<TransformNode>(node), game);
    case NodeKind::CurrentTransform:
        evaluateCurrentTransform(out, as<CurrentTransformNode>(node));
        return false;
    // Study markup
    case NodeKind::YORV: evaluateYorv(out, context, as<YORVNode>(node), game); return false;
    // Files and programs
    case NodeKind::Readfile: evaluateReadfile(out, context, as<ReadfileNode>(node), game); return false;
    case NodeKind::Writefile: evaluateWritefile(out, context, as<WritefileNode>(node), game); return false;
    case NodeKind::Commandpipe:
        evaluateCommandpipe(out, context, as<CommandpipeNode>(node), game);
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
