// Node classes of the filters that reach outside the program when the query
// runs: `readfile`, `writefile` and `commandpipe`. They hold only their
// operands; files are opened and programs started by the evaluator.
#pragma once

#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

// `readfile name`: the text of the file.
class ReadfileNode final : public ZOLNode {
public:
    ReadfileNode() : ZOLNode(NodeKind::Readfile, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> fileName;  // String
};

// `writefile [noclobber] (name content)`.
class WritefileNode final : public ZOLNode {
public:
    WritefileNode() : ZOLNode(NodeKind::Writefile) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> fileName;  // String
    std::unique_ptr<ZOLNode> content;   // String, the text written
    bool noclobber = false;             // never replace an existing file
};

// `commandpipe(command argument... request)`: the program's response line.
class CommandpipeNode final : public ZOLNode {
public:
    CommandpipeNode() : ZOLNode(NodeKind::Commandpipe, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList arguments;  // String filters: the command first, the request last
};

}  // namespace orvanta::zol
