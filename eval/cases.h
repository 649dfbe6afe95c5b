// The cases of evaluate, one function per node kind, grouped in one file per
// family of filters (control.cpp, variables.cpp, arithmetic.cpp, ...). Only
// evaluate.cpp calls them, from its one switch. A case writes its result into
// `out`, which the frame hands it Empty; the cases that return bool return
// the pass-through mark: their result is a child's value passed on unchanged,
// so an absent Set result stays absent.
#pragma once

#include "ast/node.h"
#include "pgn/game.h"
#include "values/eval_context.h"
#include "values/value.h"

namespace orvanta::zol {

class InfixNode;
class OperandNode;
class ExtremumNode;
class IteratorNode;
class PositionPairNode;
class HeaderTextNode;

// control.cpp
void evaluateAnd(Value& out, EvalContext& context, const AndNode& node, Game& game);
void evaluateOr(Value& out, EvalContext& context, const OrNode& node, Game& game);
void evaluateNot(Value& out, EvalContext& context, const NotNode& node, Game& game);
void evaluateIf(Value& out, EvalContext& context, const IfNode& node, Game& game);
bool evaluateCompound(Value& out, EvalContext& context, const CompoundNode& node, Game& game);
bool evaluateParen(Value& out, EvalContext& context, const ParenNode& node, Game& game);
void evaluateQueryContainer(Value& out, EvalContext& context, const QueryContainer& node, Game& game);
void evaluateLoop(Value& out, EvalContext& context, const LoopNode& node, Game& game);
void evaluateWhile(Value& out, EvalContext& context, const WhileNode& node, Game& game);

// variables.cpp
bool evaluateIdentifier(Value& out, EvalContext& context, const IdentifierNode& node);
void evaluateAssign(Value& out, EvalContext& context, const AssignNode& node, Game& game);
void evaluatePersistent(Value& out, EvalContext& context, const PersistentNode& node, Game& game);
void evaluateIsbound(Value& out, EvalContext& context, const IsboundNode& node);
void evaluateIsunbound(Value& out, EvalContext& context, const IsunboundNode& node);
void evaluateUnbind(Value& out, EvalContext& context, const UnbindNode& node, Game& game);

// functions.cpp
void evaluateFunctionCall(Value& out, EvalContext& context, const FunctionCallNode& node, Game& game);

// messages.cpp
void evaluateComment(Value& out, EvalContext& context, const CommentNode& node, Game& game);
void evaluateMessage(Value& out, EvalContext& context, const MessageNode& node, Game& game);
void evaluateAssert(Value& out, EvalContext& context, const AssertNode& node, Game& game);

// sort.cpp
void evaluateSort(Value& out, EvalContext& context, const SortNode& node, Game& game);
void evaluateConsecutivemoves(Value& out, EvalContext& context, const ConsecutivemovesNode& node,
                              Game& game);

// arithmetic.cpp: literals, unary and binary arithmetic, comparisons, max, min
void evaluateInteger(Value& out, const IntegerNode& node);
bool evaluateIdentity(Value& out, EvalContext& context, const IdentityNode& node, Game& game);
void evaluateUnaryArithmetic(Value& out, EvalContext& context, const OperandNode& node, Game& game);
void evaluateBinaryArithmetic(Value& out, EvalContext& context, const InfixNode& node, Game& game);
void evaluateComparison(Value& out, EvalContext& context, const InfixNode& node, Game& game);
void evaluateExtremum(Value& out, EvalContext& context, const ExtremumNode& node, Game& game);

// strings.cpp: literals, whole-string filters, slices, regular expressions
void evaluateString(Value& out, const StringNode& node);
void evaluateBackslashLiteral(Value& out, const BackslashLiteralNode& node);
void evaluateStr(Value& out, EvalContext& context, const StrNode& node, Game& game);
// `lowercase` and `uppercase`, by the node's kind.
void evaluateCaseMapping(Value& out, EvalContext& context, const OperandNode& node, Game& game);
void evaluateAscii(Value& out, EvalContext& context, const AsciiNode& node, Game& game);
void evaluateIndexof(Value& out, EvalContext& context, const IndexofNode& node, Game& game);
void evaluateSlice(Value& out, EvalContext& context, const SliceNode& node, Game& game);
void evaluatePatternMatch(Value& out, EvalContext& context, const PatternMatchNode& node, Game& game);
void evaluateCapturedGroupString(Value& out, const EvalContext& context, const CapturedGroupStringNode& node);
void evaluateCapturedGroupIndex(Value& out, const EvalContext& context, const CapturedGroupIndexNode& node);
void evaluateStringIterator(Value& out, EvalContext& context, const StringIteratorNode& node, Game& game);
void evaluatePatternReplace(Value& out, EvalContext& context, const PatternReplaceNode& node, Game& game);

// dictionaries.cpp
bool evaluateDictionaryAccess(Value& out, EvalContext& context, const DictionaryAccessNode& node, Game& game);
void evaluateDictionaryIterator(Value& out, EvalContext& context, const DictionaryIteratorNode& node, Game& game);

// positions.cpp: the game tree, the colon operator and the position counters
void evaluatePositionPair(Value& out, EvalContext& context, const PositionPairNode& node, Game& game);
void evaluateChild(Value& out, EvalContext& context, const ChildNode& node, Game& game);
void evaluateNamedPosition(Value& out, EvalContext& context, const PositionNode& node, Game& game);
void evaluatePositionToNumeric(Value& out, EvalContext& context, const OperandNode& node, Game& game);
void evaluateColon(Value& out, EvalContext& context, const InfixNode& node, Game& game);
// The leaves that read the current entry, its board or the game number.
void evaluatePositionProperty(Value& out, const EvalContext& context, NodeKind kind);
void evaluateSavePosition(Value& out, EvalContext& context);

// find_echo.cpp
void evaluateFind(Value& out, EvalContext& context, const FindNode& node, Game& game);
void evaluateEcho(Value& out, EvalContext& context, const EchoNode& node, Game& game);

// tags.cpp
void evaluateHeaderText(Value& out, EvalContext& context, const HeaderTextNode& node, Game& game);
void evaluatePlayer(Value& out, EvalContext& context, const PlayerNode& node, Game& game);
void evaluateElo(Value& out, EvalContext& context, const EloNode& node, Game& game);
void evaluateYear(Value& out, EvalContext& context, Game& game);
void evaluateResult(Value& out, const ResultNode& node, const Game& game);
void evaluateTag(Value& out, EvalContext& context, const TagNode& node, Game& game);
void evaluateSettag(Value& out, EvalContext& context, const SettagNode& node, Game& game);
void evaluateRemovetag(Value& out, EvalContext& context, const RemovetagNode& node, Game& game);
void evaluateOriginalcomment(Value& out, EvalContext& context, const OriginalcommentNode& node);
void evaluateRemovecomment(Value& out, EvalContext& context);

// move.cpp: the move filter, currentmutation and imagine
void evaluateMove(Value& out, EvalContext& context, const MoveNode& node, Game& game);
void evaluateCurrentMutation(Value& out, EvalContext& context);
void evaluateImagine(Value& out, EvalContext& context, const ImagineNode& node, Game& game);

// transforms.cpp
bool evaluateTransform(Value& out, EvalContext& context, const TransformNode& node, Game& game);
void evaluateCurrentTransform(Value& out, const CurrentTransformNode& node);
// yorv.cpp
void evaluateYorv(Value& out, EvalContext& context, const YORVNode& node, Game& game);
// files.cpp
void evaluateReadfile(Value& out, EvalContext& context, const ReadfileNode& node, Game& game);
void evaluateWritefile(Value& out, EvalContext& context, const WritefileNode& node, Game& game);
void evaluateCommandpipe(Value& out, EvalContext& context, const CommandpipeNode& node, Game& game);

// designators.cpp
void evaluatePieceDesignator(Value& out, const EvalContext& context, const PieceDesignatorNode& node);
void evaluateSquareIterator(Value& out, EvalContext& context, const SquareNode& node, Game& game);

// sets.cpp: `&`, `|`, `~`, `in`, `#`, a set counted as a number, `power`
void evaluateBitAnd(Value& out, EvalContext& context, const BitAndNode& node, Game& game);
void evaluateBitOr(Value& out, EvalContext& context, const BitOrNode& node, Game& game);
void evaluateBitComplement(Value& out, EvalContext& context, const BitComplementNode& node, Game& game);
void evaluateIn(Value& out, EvalContext& context, const InNode& node, Game& game);
void evaluateCardinality(Value& out, EvalContext& context, const CardinalityNode& node, Game& game);
void evaluateSetToNumeric(Value& out, EvalContext& context, const SetToNumericConversionNode& node,
                          Game& game);
void evaluatePower(Value& out, EvalContext& context, const PowerNode& node, Game& game);

// board.cpp: the leaves that read the board (White, Black, SideToMove,
// WhiteToMove, BlackToMove, Promotedpieces, Zobristkey), `light` and `dark`,
// and the one-square filters `file`, `rank`, `type`, `colortype`
void evaluateBoardLeaf(Value& out, const EvalContext& context, const ZOLNode& node);
void evaluateSquareColor(Value& out, EvalContext& context, const OperandNode& node, Game& game);
void evaluateOneSquare(Value& out, EvalContext& context, const OperandNode& node, Game& game);

// pieces.cpp
void evaluatePieceIterator(Value& out, EvalContext& context, const PieceNode& node, Game& game);
void evaluatePieceAssign(Value& out, EvalContext& context, const PieceAssignNode& node, Game& game);
void evaluatePieceid(Value& out, EvalContext& context, const PieceidNode& node, Game& game);
void evaluatePieceIdToSet(Value& out, EvalContext& context, const PieceIDToSetConversionNode& node, Game& game);

// geometry.cpp; evaluateAttacks serves `attacks` and `attackedby`
void evaluateAttacks(Value& out, EvalContext& context, const InfixNode& node, Game& game);
void evaluateBetween(Value& out, EvalContext& context, const BetweenNode& node, Game& game);
void evaluateDirection(Value& out, EvalContext& context, const DirectionNode& node, Game& game);
void evaluateRay(Value& out, EvalContext& context, const RayNode& node, Game& game);
void evaluateXRay(Value& out, EvalContext& context, const XRayNode& node, Game& game);
void evaluatePin(Value& out, EvalContext& context, const PinNode& node, Game& game);
void evaluateMakesquare(Value& out, EvalContext& context, const MakesquareNode& node, Game& game);
void evaluatePawnQuery(Value& out, const EvalContext& context, const PawnQueryNode& node);
void evaluateDistance(Value& out, EvalContext& context, const DistanceNode& node, Game& game);

// fen.cpp; evaluateFenText serves `currentfen` and `standardfen`
void evaluateFen(Value& out, const EvalContext& context, const FenNode& node);
void evaluateFenText(Value& out, const EvalContext& context, const ZOLNode& node);

// status.cpp: check, mate, stalemate, legalposition, reachableposition and
// the five variant filters
void evaluateStatus(Value& out, EvalContext& context, const ZOLNode& node);

}  // namespace orvanta::zol
