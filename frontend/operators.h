// The binary operators of the query language and the comparisons: their
// registration with the handler registry, and the operand rules that other
// filters share with the comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "ast/node.h"

namespace orvanta::zol {

class Parser;

// Arithmetic, logic, set algebra, `in`, `:` and the attack relations.
void registerOperatorHandlers();
// == != < <= > >=
void registerComparisonHandlers();
// = =? += -= *= /= %= |= &= (assignment.cpp)
void registerAssignmentHandlers();

// True when the two operands may be compared with `op`; otherwise false after
// reporting, at `caret`, every rule the pair breaks. The left operand must
// already be Numeric, Set, Position or String.
bool checkComparisonOperands(const ZOLNode& left, const ZOLNode& right, Parser& parser,
                             std::string_view op, std::optional<std::uint64_t> caret);
// When one operand is Numeric and the other a Set, the Set operand is replaced
// in its slot by a conversion that counts its squares.
void insertSetToNumericConversion(std::unique_ptr<ZOLNode>& left, std::unique_ptr<ZOLNode>& right);

}  // namespace orvanta::zol
