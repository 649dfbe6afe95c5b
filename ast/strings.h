// Node classes of the string filters built on regular expressions and on
// substring search: `~~`, `replace`, the `while` loop over the matches of a
// pattern, the captured-group references and `indexof`.
//
// A pattern written as a string literal is compiled once, when the node is
// built, with the multiline flag alone; the node owns the compiled pattern.
// `~~` and the `while` loop always hold one; `replace` holds one only when its
// pattern operand was a literal, and otherwise compiles the pattern's value
// when the query runs.
#pragma once

#include <unicode/regex.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ast/node.h"

namespace orvanta::zol {

// `target ~~ "pattern"`: the text of the whole match.
class PatternMatchNode final : public ZOLNode {
public:
    PatternMatchNode() : ZOLNode(NodeKind::PatternMatch, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> target;
    std::unique_ptr<icu::RegexPattern> compiledPattern;
    std::string pattern;  // as written between the quotes, UTF-8
};

// `replace(target pattern replacement count)`.
class PatternReplaceNode final : public ZOLNode {
public:
    PatternReplaceNode() : ZOLNode(NodeKind::PatternReplace, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<icu::RegexPattern> compiledPattern;  // empty: compile at run time
    std::unique_ptr<ZOLNode> target;
    std::unique_ptr<ZOLNode> pattern;
    std::unique_ptr<ZOLNode> replacement;
    std::unique_ptr<ZOLNode> count;  // 0 every match, n the first n, -n the last n
};

// `while (target ~~ "pattern") body`: the body once per successive match.
class StringIteratorNode final : public ZOLNode {
public:
    StringIteratorNode() : ZOLNode(NodeKind::StringIterator) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> target;
    std::unique_ptr<icu::RegexPattern> compiledPattern;
    std::unique_ptr<ZOLNode> body;
    std::string pattern;
};

// `\-n`: where group n of the current match starts, in code points.
class CapturedGroupIndexNode final : public ZOLNode {
public:
    CapturedGroupIndexNode() : ZOLNode(NodeKind::CapturedGroupIndex, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::uint32_t group = 0;  // 0 to 999; 0 is the whole match
};

// `\n`: the text of group n of the current match.
class CapturedGroupStringNode final : public ZOLNode {
public:
    CapturedGroupStringNode() : ZOLNode(NodeKind::CapturedGroupString, ValueType::String) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::uint32_t group = 0;
};

// `indexof(needle haystack)`: the code-point index of the first occurrence.
class IndexofNode final : public ZOLNode {
public:
    IndexofNode() : ZOLNode(NodeKind::Indexof, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> needle;
    std::unique_ptr<ZOLNode> haystack;
};

}  // namespace orvanta::zol
