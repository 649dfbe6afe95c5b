// The registration functions of the filter families, one per family file.
// registerFilterHandlers (filters/filters.h) calls each of them once.
#pragma once

namespace orvanta::zol {

void registerGroupingHandlers();  // grouping.cpp: literals, parentheses, braces
void registerLeafHandlers();      // leaves.cpp: filters without operands
void registerVariableHandlers();  // variables.cpp: references, persistent, isbound, unbind
void registerFunctionHandlers();  // functions.cpp: function definitions

}  // namespace orvanta::zol
