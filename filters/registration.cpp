// The table of filter families whose handlers the parser knows.

#include "filters/families.h"
#include "filters/filters.h"
#include "frontend/assignment.h"
#include "frontend/operators.h"

namespace orvanta::zol {

void registerFilterHandlers() {
    constexpr void (*families[])() = {
        registerGroupingHandlers,
        registerLeafHandlers,
        registerVariableHandlers,
        registerFunctionHandlers,
        registerAssignmentHandlers,
        registerDictionaryHandlers,
        registerSliceHandlers,
        registerUnaryHandlers,
        registerDesignatorHandlers,
        registerOperatorHandlers,
        registerComparisonHandlers,
    };
    for (const auto registerFamily : families) registerFamily();
}

}  // namespace orvanta::zol
