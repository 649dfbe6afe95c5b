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

// strings.cpp
void evaluateString(Value& out, const StringNode& node);
void evaluateBackslashLiteral(Value& out, const BackslashLiteralNode& node);

// move.cpp: the move filter, currentmutation and imagine
void evaluateMove(Value& out, EvalContext& context, const MoveNode& node, Game& game);
void evaluateCurrentMutation(Value& out, EvalContext& context);
void evaluateImagine(Value& out, EvalContext& context, const ImagineNode& node, Game& game);

// transforms.cpp
bool evaluateTransform(Value& out, EvalContext& context, const TransformNode& node, Game& game);
void evaluateCurrentTransform(Value& out, const CurrentTransformNode& node);

// designators.cpp
void evaluatePieceDesignator(Value& out, const EvalContext& context, const PieceDesignatorNode& node);

}  // namespace orvanta::zol
