// Helpers that build small syntax trees by hand for the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "ast/ast.h"

namespace orvanta::zol::test {

inline std::unique_ptr<ZOLNode> integer(std::int64_t value) {
    return std::make_unique<IntegerNode>(value);
}

inline std::unique_ptr<ZOLNode> string(const std::string& text) {
    return std::make_unique<StringNode>(ZolString::fromUtf8(text));
}

inline std::unique_ptr<ZOLNode> paren(std::unique_ptr<ZOLNode> operand) {
    auto node = std::make_unique<ParenNode>();
    node->valueType = operand->valueType;
    node->operand = std::move(operand);
    return node;
}

template <class... Filters>
NodeList list(Filters... filters) {
    NodeList nodes;
    (nodes.push_back(std::move(filters)), ...);
    return nodes;
}

inline std::unique_ptr<ZOLNode> compound(NodeList filters) {
    auto node = std::make_unique<CompoundNode>();
    if (!filters.empty()) node->valueType = filters.back()->valueType;
    node->filters = std::move(filters);
    return node;
}

inline std::unique_ptr<QueryContainer> query(NodeList filters) {
    auto node = std::make_unique<QueryContainer>();
    if (!filters.empty()) node->valueType = filters.back()->valueType;
    node->filters = std::move(filters);
    return node;
}

inline std::unique_ptr<ZOLNode> range(std::unique_ptr<ZOLNode> low,
                                      std::unique_ptr<ZOLNode> high = nullptr) {
    auto node = std::make_unique<RangeNode>();
    node->low = std::move(low);
    node->high = std::move(high);
    return node;
}

// The node with its offsets set: location and begin at `begin`.
inline std::unique_ptr<ZOLNode> at(std::unique_ptr<ZOLNode> node, std::optional<std::uint64_t> begin,
                                   std::optional<std::uint64_t> end) {
    node->location = begin;
    node->begin = begin;
    node->end = end;
    return node;
}

// The mask bit of a designator letter ('K', 'a', '_').
constexpr std::uint16_t pieceClassBit(char letter) {
    return static_cast<std::uint16_t>(1u << pieceClassLetters.find(letter));
}

// The mask of several designator letters ("Kk", "Aa_").
constexpr std::uint16_t pieceClassBits(std::string_view letters) {
    std::uint16_t mask = 0;
    for (const char letter : letters) mask |= pieceClassBit(letter);
    return mask;
}

inline std::string unparsed(const ZOLNode& node) {
    UnparseContext context;
    node.unparse(context);
    return context.output;
}

// The ASCII tree dump of a node, whose printer must end where it started.
inline std::string dumped(const ZOLNode& node) {
    AstPrinter printer;
    node.dump(printer, true);
    EXPECT_EQ(printer.depth, 0u);
    return printer.output;
}

}  // namespace orvanta::zol::test
