// Node classes of the filters that make text from a list of arguments:
// `comment` attaches it to the position in the output game, `message` prints
// it while the query runs, and `str` yields it as a String. Each list holds at
// least one argument and always prints in parentheses, also when the query
// wrote a single argument without them.
#pragma once

#include "ast/node.h"

namespace orvanta::zol {

class ArgumentListNode : public ZOLNode {
public:
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList arguments;

protected:
    using ZOLNode::ZOLNode;
    // The arguments' texts separated by single blanks, then ")".
    void unparseArguments(UnparseContext& context) const;
};

class CommentNode final : public ArgumentListNode {
public:
    CommentNode() : ArgumentListNode(NodeKind::Comment) {}
    void unparse(UnparseContext& context) const override;
};

class MessageNode final : public ArgumentListNode {
public:
    MessageNode() : ArgumentListNode(NodeKind::Message) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    bool quiet = false;  // printed in the plain form
};

class StrNode final : public ArgumentListNode {
public:
    StrNode() : ArgumentListNode(NodeKind::Str, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
};

}  // namespace orvanta::zol
