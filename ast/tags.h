// Node classes of the game's tags and header values: reading a tag by name,
// setting and removing tags of the output game, the header values (event,
// site, dates, ECO code, players), the comments and glyphs of the input game,
// and the game's result.
//
// The header-value classes have two forms, told apart by their static type: a
// Boolean test that keeps the string literal written after the keyword in
// `text`, or (String) the header value itself, with `text` empty. Only the
// test form prints its literal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ast/node.h"

// X(class, kind, keyword) of the header values with a text and no side.
#define DRAVI_HEADER_TEXT_NODES(X)   \
    X(DateNode, Date, "date")        \
    X(EcoNode, Eco, "eco")           \
    X(EventNode, Event, "event")     \
    X(EventdateNode, Eventdate, "eventdate") \
    X(SiteNode, Site, "site")

namespace orvanta::zol {

// `tag` (the value of the tag that its String operand names, static type
// String) and `removetag` (removes the named tag from the output game).
class TagNameNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> name;

protected:
    using ZOLNode::ZOLNode;
};

class TagNode final : public TagNameNode {
public:
    TagNode() : TagNameNode(NodeKind::Tag, ValueType::String) {}
};

class RemovetagNode final : public TagNameNode {
public:
    RemovetagNode() : TagNameNode(NodeKind::Removetag) {}
};

// `settag`: gives the named tag of the output game a new value.
class SettagNode final : public ZOLNode {
public:
    SettagNode() : ZOLNode(NodeKind::Settag) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> name;
    std::unique_ptr<ZOLNode> value;
};

// A header value: a test of the game's value against `text` (Boolean), or
// the value itself (String, `text` empty).
class HeaderTextNode : public ZOLNode {
public:
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    bool isTest() const { return valueType == ValueType::Boolean; }

    std::string text;

protected:
    using ZOLNode::ZOLNode;
};

#define DRAVI_DECLARE_HEADER_TEXT_NODE(cls, kindName, keyword) \
    class cls final : public HeaderTextNode {                  \
    public:                                                    \
        cls() : HeaderTextNode(NodeKind::kindName) {}          \
    };
DRAVI_HEADER_TEXT_NODES(DRAVI_DECLARE_HEADER_TEXT_NODE)
#undef DRAVI_DECLARE_HEADER_TEXT_NODE

// `player`: the White player (side 0), the Black player (1) or either (2).
class PlayerNode final : public HeaderTextNode {
public:
    PlayerNode() : HeaderTextNode(NodeKind::Player) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::int32_t side = 2;
};

// `originalcomment` (or `hascomment`): a test of the comments of the input
// game against a text, or of its annotation glyphs against a NAG number. The
// String form (no literal) prints the keyword alone; its dump shows an empty
// text.
class OriginalcommentNode final : public ZOLNode {
public:
    OriginalcommentNode() : ZOLNode(NodeKind::Originalcomment) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    bool isNag = false;
    std::uint8_t nag = 0;  // when isNag
    std::string text;      // when not isNag
};

// `result`: a test of the game's result, a result code 0 "1-0", 1 "0-1",
// 2 "1/2-1/2", 3 "*".
class ResultNode final : public ZOLNode {
public:
    ResultNode() : ZOLNode(NodeKind::Result) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::uint32_t result = 0;
};

}  // namespace orvanta::zol
