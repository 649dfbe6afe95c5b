// ZOLNode: the base of every syntax-tree node, and NodeKind, the kind of node
// on which the evaluator dispatches.
//
// A parsed query is a tree of nodes, each the only owner of its children
// (std::unique_ptr, or vectors of them); no node points back to its parent.
// The parse handlers build and link the nodes and may still rewrite the
// children they own; once the parse has returned, the tree is only read: by
// the evaluator, by the unparser (query text) and by the tree dump.
//
// Destroying a node never recurses: std::unique_ptr<ZOLNode> deletes through
// destroyNode, which queues the children of the node being deleted on a work
// list, so a chain of a hundred thousand nested parentheses is freed in a
// loop, one node at a time. Name std::unique_ptr<ZOLNode> only where this
// header is included (a bare declaration of ZOLNode would miss the deleter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "values/value_type.h"

// The node kinds in their fixed order: X(kind, class, display name). The
// display name is what the tree dump calls the node, or the first word of it
// where the class adds its own fields to it ("Integer" of "Integer '5'").
// Keep in sync with the node classes: one kind per class, one class per kind.
#define DRAVI_NODE_KINDS(X)                                                       \
    X(Abs, AbsNode, "Abs")                                                        \
    X(Add, AddNode, "AddOperator")                                                \
    X(Ancestor, AncestorNode, "Ancestor")                                         \
    X(And, AndNode, "AndOperator")                                                \
    X(Ascii, AsciiNode, "Ascii")                                                  \
    X(Assert, AssertNode, "Assert")                                               \
    X(Assign, AssignNode, "Assign")                                               \
    X(AttackedBy, AttackedByNode, "AttackedBy")                                   \
    X(Attacks, AttacksNode, "Attacks")                                            \
    X(BackslashLiteral, BackslashLiteralNode, "BackslashLiteralNode")             \
    X(Between, BetweenNode, "Between")                                            \
    X(BitAnd, BitAndNode, "BitAndOperator")                                       \
    X(BitComplement, BitComplementNode, "Complement")                             \
    X(BitOr, BitOrNode, "BitOrOperator")                                          \
    X(Black, BlackNode, "Black")                                                  \
    X(BlackToMove, BlackToMoveNode, "BlackToMove")                                \
    X(CapturedGroupIndex, CapturedGroupIndexNode, "CapturedGroupIndex")           \
    X(CapturedGroupString, CapturedGroupStringNode, "CapturedGroupString")        \
    X(Cardinality, CardinalityNode, "CardinalityOperator")                        \
    X(Check, CheckNode, "Check")                                                  \
    X(Child, ChildNode, "Child")                                                  \
    X(Colon, ColonNode, "ColonOperator")                                          \
    X(Colortype, ColortypeNode, "Colortype")                                      \
    X(Commandpipe, CommandpipeNode, "Commandpipe")                                \
    X(Comment, CommentNode, "Comment")                                            \
    X(Compound, CompoundNode, "CompoundExpr")                                     \
    X(Consecutivemoves, ConsecutivemovesNode, "Consecutivemoves")                 \
    X(ZolHeader, ZolHeaderNode, "ZolHeader")                                      \
    X(ZolBegin, ZolBeginNode, "ZolBegin")                                         \
    X(ZolEnd, ZolEndNode, "ZolEnd")                                               \
    X(CurrentFen, CurrentFenNode, "CurrentFen")                                   \
    X(CurrentMutation, CurrentMutationNode, "CurrentMutation")                    \
    X(CurrentPosition, CurrentPositionNode, "CurrentPosition")                    \
    X(CurrentTransform, CurrentTransformNode, "CurrentTransform")                 \
    X(Dark, DarkNode, "Dark")                                                     \
    X(Date, DateNode, "Date")                                                     \
    X(Depth, DepthNode, "Depth")                                                  \
    X(Descendant, DescendantNode, "Descendant")                                   \
    X(Dictionary, DictionaryNode, "Dictionary")                                   \
    X(DictionaryAccess, DictionaryAccessNode, "DictionaryAccess")                 \
    X(DictionaryIdentifier, DictionaryIdentifierNode, "Identifier")               \
    X(DictionaryIterator, DictionaryIteratorNode, "DictionaryIterator")           \
    X(Direction, DirectionNode, "Direction")                                      \
    X(Distance, DistanceNode, "Distance")                                         \
    X(Divide, DivideNode, "DivideOperator")                                       \
    X(Echo, EchoNode, "Echo")                                                     \
    X(Eco, EcoNode, "Eco")                                                        \
    X(Elo, EloNode, "Elo")                                                        \
    X(EqualTo, EqualToNode, "EqualToOperator")                                    \
    X(Event, EventNode, "Event")                                                  \
    X(Eventdate, EventdateNode, "Eventdate")                                      \
    X(False, FalseNode, "False")                                                  \
    X(Fen, FenNode, "Fen")                                                        \
    X(File, FileNode, "File")                                                     \
    X(Find, FindNode, "Find")                                                     \
    X(Function, FunctionNode, "Function")                                         \
    X(FunctionCall, FunctionCallNode, "FunctionCall")                             \
    X(Gamenumber, GamenumberNode, "Gamenumber")                                   \
    X(GreaterEqual, GreaterEqualNode, "GreaterEqualOperator")                     \
    X(GreaterThan, GreaterThanNode, "GreaterThanOperator")                        \
    X(Halfmoveclock, HalfmoveclockNode, "Halfmoveclock")                          \
    X(Originalcomment, OriginalcommentNode, "Originalcomment")                    \
    X(YORV, YORVNode, "Yorv")                                                     \
    X(Identifier, IdentifierNode, "Identifier")                                   \
    X(Identity, IdentityNode, "IdentityOperator")                                 \
    X(If, IfNode, "If")                                                           \
    X(Imagine, ImagineNode, "Imagine")                                            \
    X(ImaginePiece, ImaginePieceNode, "ImaginePiece")                             \
    X(ImagineSidetomove, ImagineSidetomoveNode, "ImagineSidetomove")              \
    X(ImagineSwap, ImagineSwapNode, "ImagineSwap")                                \
    X(In, InNode, "In")                                                           \
    X(Indexof, IndexofNode, "Indexof")                                            \
    X(Initial, InitialNode, "Initial")                                            \
    X(Initialposition, InitialpositionNode, "Initialposition")                    \
    X(Int, IntNode, "Int")                                                        \
    X(Integer, IntegerNode, "Integer")                                            \
    X(Isbound, IsboundNode, "Isbound")                                            \
    X(Isunbound, IsunboundNode, "Isunbound")                                      \
    X(LCA, LCANode, "LCA")                                                        \
    X(Legalposition, LegalpositionNode, "Legalposition")                          \
    X(LessEqual, LessEqualNode, "LessEqualOperator")                              \
    X(LessThan, LessThanNode, "LessThanOperator")                                 \
    X(Light, LightNode, "Light")                                                  \
    X(Line, LineNode, "Line")                                                     \
    X(LineConstituent, LineConstituentNode, "LineConstituent")                    \
    X(LineGroup, LineGroupNode, "GroupConstituent")                               \
    X(Loop, LoopNode, "Loop")                                                     \
    X(Lower, LowerNode, "Lowercase")                                              \
    X(Mainline, MainlineNode, "Mainline")                                         \
    X(Makesquare, MakesquareNode, "Makesquare")                                   \
    X(Mate, MateNode, "Mate")                                                     \
    X(Max, MaxNode, "Max")                                                        \
    X(Message, MessageNode, "Message")                                            \
    X(Min, MinNode, "Min")                                                        \
    X(Modulus, ModulusNode, "ModulusOperator")                                    \
    X(Move, MoveNode, "Move")                                                     \
    X(MoveNumber, MoveNumberNode, "MoveNumber")                                   \
    X(Multiply, MultiplyNode, "MultiplyOperator")                                 \
    X(Negate, NegateNode, "NegateOperator")                                       \
    X(Not, NotNode, "NotOperator")                                                \
    X(NotEqual, NotEqualNode, "NotEqualOperator")                                 \
    X(Or, OrNode, "OrOperator")                                                   \
    X(Paren, ParenNode, "ParenExpr")                                              \
    X(Parent, ParentNode, "Parent")                                               \
    X(PatternMatch, PatternMatchNode, "PatternMatch")                             \
    X(PatternReplace, PatternReplaceNode, "PatternReplace")                       \
    X(PawnQuery, PawnQueryNode, "PawnQuery")                                      \
    X(Persistent, PersistentNode, "Persistent")                                   \
    X(Piece, PieceNode, "PieceIterator")                                          \
    X(Pieceid, PieceidNode, "Pieceid")                                            \
    X(PieceIDToSetConversion, PieceIDToSetConversionNode, "PieceIDToSetConversion") \
    X(PieceAssign, PieceAssignNode, "PieceAssign")                                \
    X(PieceDesignator, PieceDesignatorNode, "PieceDesignator")                    \
    X(Pin, PinNode, "Pin")                                                        \
    X(Player, PlayerNode, "Player")                                               \
    X(Ply, PlyNode, "PlyNode")                                                    \
    X(Position, PositionNode, "Position")                                         \
    X(PositionID, PositionIDNode, "PositionID")                                   \
    X(PositionToNumericConversion, PositionToNumericConversionNode,               \
      "PositionToNumericConversion")                                              \
    X(Power, PowerNode, "Power")                                                  \
    X(Promotedpieces, PromotedpiecesNode, "Promotedpieces")                       \
    X(QueryContainer, QueryContainer, "QueryContainer")                           \
    X(Range, RangeNode, "Range")                                                  \
    X(Rank, RankNode, "Rank")                                                     \
    X(Ray, RayNode, "Ray")                                                        \
    X(Readfile, ReadfileNode, "Readfile")                                         \
    X(Removecomment, RemovecommentNode, "RemoveComment")                          \
    X(Removetag, RemovetagNode, "RemoveTag")                                      \
    X(Result, ResultNode, "Result")                                               \
    X(SavePosition, SavePositionNode, "SavePosition")                             \
    X(Settag, SettagNode, "SetTag")                                               \
    X(SetToNumericConversion, SetToNumericConversionNode, "SetToNumericConversion") \
    X(Site, SiteNode, "Site")                                                     \
    X(Slice, SliceNode, "Slice")                                                  \
    X(Sort, SortNode, "Sort")                                                     \
    X(Sqrt, SqrtNode, "Sqrt")                                                     \
    X(Square, SquareNode, "SquareIterator")                                       \
    X(Stalemate, StalemateNode, "Stalemate")                                      \
    X(StandardFen, StandardFenNode, "StandardFen")                                \
    X(SideToMove, SideToMoveNode, "SideToMove")                                   \
    X(Str, StrNode, "Str")                                                        \
    X(String, StringNode, "String")                                               \
    X(StringIterator, StringIteratorNode, "StringIterator")                       \
    X(Subtract, SubtractNode, "SubtractOperator")                                 \
    X(Tag, TagNode, "Tag")                                                        \
    X(Terminal, TerminalNode, "Terminal")                                         \
    X(Transform, TransformNode, "Transform")                                      \
    X(True, TrueNode, "True")                                                     \
    X(Type, TypeNode, "Type")                                                     \
    X(Unbind, UnbindNode, "Unbind")                                               \
    X(Upper, UpperNode, "Uppercase")                                              \
    X(Validposition, ValidpositionNode, "Reachableposition")                      \
    X(Variant, VariantNode, "Variant")                                            \
    X(Variantdraw, VariantdrawNode, "Variantdraw")                                \
    X(Variantend, VariantendNode, "Variantend")                                   \
    X(Variantloss, VariantlossNode, "Variantloss")                                \
    X(Variantwin, VariantwinNode, "Variantwin")                                   \
    X(Variation, VariationNode, "Variation")                                      \
    X(VirtualMainline, VirtualMainlineNode, "VirtualMainline")                    \
    X(While, WhileNode, "While")                                                  \
    X(White, WhiteNode, "White")                                                  \
    X(Writefile, WritefileNode, "Writefile")                                      \
    X(WhiteToMove, WhiteToMoveNode, "WhiteToMove")                                \
    X(XRay, XRayNode, "XRay")                                                     \
    X(Year, YearNode, "Year")                                                     \
    X(Zobristkey, ZobristkeyNode, "Zobristkey")

namespace orvanta::zol {

// One value per node class, numbered from 0 in the order of the list.
enum class NodeKind : std::int32_t {
#define DRAVI_NODE_KIND_ENUMERATOR(kind, cls, display) kind,
    DRAVI_NODE_KINDS(DRAVI_NODE_KIND_ENUMERATOR)
#undef DRAVI_NODE_KIND_ENUMERATOR
};

inline constexpr std::size_t nodeKindCount = 0
#define DRAVI_NODE_KIND_COUNT(kind, cls, display) +1
    DRAVI_NODE_KINDS(DRAVI_NODE_KIND_COUNT)
#undef DRAVI_NODE_KIND_COUNT
    ;

// Every node class, declared for code that names them before their family
// header (the evaluator's dispatch).
#define DRAVI_NODE_KIND_CLASS(kind, cls, display) class cls;
DRAVI_NODE_KINDS(DRAVI_NODE_KIND_CLASS)
#undef DRAVI_NODE_KIND_CLASS

// The class name of a kind ("AbsNode", "QueryContainer"); "???" out of range.
std::string_view nodeKindName(NodeKind kind);
// The display name of a kind in the tree dump (see DRAVI_NODE_KINDS); "???"
// out of range.
std::string_view nodeDisplayName(NodeKind kind);

class ZOLNode;
struct UnparseContext;
class AstPrinter;

// Destroys a node without recursing into its children: a node deleted while
// another deletion runs on this thread waits on that deletion's work list,
// and the outermost deletion empties the list in a loop. Null is ignored.
void destroyNode(ZOLNode* node) noexcept;

}  // namespace orvanta::zol

// Every std::unique_ptr<ZOLNode> (a child, a list of children, a root) frees
// its node through destroyNode, so no node class can forget it.
template <>
struct std::default_delete<orvanta::zol::ZOLNode> {
    constexpr default_delete() noexcept = default;
    template <class Derived>
        requires std::is_convertible_v<Derived*, orvanta::zol::ZOLNode*>
    default_delete(const std::default_delete<Derived>&) noexcept {}
    void operator()(orvanta::zol::ZOLNode* node) const noexcept {
        orvanta::zol::destroyNode(node);
    }
};

namespace orvanta::zol {

class ZOLNode {
public:
    ZOLNode(const ZOLNode&) = delete;
    ZOLNode& operator=(const ZOLNode&) = delete;
    virtual ~ZOLNode() = default;

    // Appends the node's query text to the context's output. The base text
    // "<Unknown Node>" marks a class without its own.
    virtual void unparse(UnparseContext& context) const;
    // Writes the node's line of the tree dump, then its children one level
    // deeper; isLast: the node is the last child its parent writes.
    virtual void dump(AstPrinter& printer, bool isLast) const = 0;
    // dump, with the label printed in the node's line.
    void dumpLabelled(AstPrinter& printer, bool isLast, std::string_view label) const;

    // True only for AssignNode.
    virtual bool isAssignment() const { return false; }
    // The node itself; a ParenNode looks through any stack of parentheses.
    virtual ZOLNode* stripParentheses() { return this; }
    // The filter that really stands here: the node itself, seen through
    // parentheses and through braces around a single filter. Never null.
    virtual ZOLNode* effectiveNode() { return this; }

    const NodeKind kind;
    // Byte offsets into the whole query text: the principal token (where a
    // message's caret goes), and the first and last byte the node covers.
    // Empty for a node made without a token.
    std::optional<std::uint64_t> location;
    std::optional<std::uint64_t> end;
    std::optional<std::uint64_t> begin;
    ValueType valueType;
    bool implicit = false;            // added by the parser; not in the query text
    bool vitiatedPrecedence = false;  // built after a back-off with vitiated precedence
    bool atomicInducer = false;       // changes a variable inside an atomic line constituent
    // Parentheses around the filter were dropped from the tree; never dumped.
    bool elidedParentheses = false;
    bool enclosed = false;  // stood in parentheses or braces the parser dropped

protected:
    explicit ZOLNode(NodeKind nodeKind, ValueType type = ValueType::Boolean)
        : kind(nodeKind), valueType(type) {}
};

// An ordered list of owned children.
using NodeList = std::vector<std::unique_ptr<ZOLNode>>;

}  // namespace orvanta::zol
