// The table of filter families whose handlers the parser knows.

#include "filters/families.h"
#include "filters/filters.h"
#include "frontend/operators.h"

namespace orvanta::zol {

// Installs every filter family's handlers by calling each family's registration function.
void registerFilterHandlers() {
    // A fixed array of plain function pointers, one per family. Each takes no arguments and
    // installs its own handlers.
    constexpr void (*families[])() = {
        registerGroupingHandlers,
        registerLeafHandlers,
        registerUnaryHandlers,
        registerDesignatorHandlers,
        registerVariableHandlers,
        registerFunctionHandlers,
        registerDictionaryHandlers,
        registerOperatorHandlers,
        registerComparisonHandlers,
        registerAssignmentHandlers,
        registerTagHandlers,
        registerMessageHandlers,
        registerStringHandlers,
        registerControlHandlers,
        registerFindEchoHandlers,
        registerTransformHandlers,
        registerArithmeticHandlers,
        registerSortHandlers,
        registerPositionHandlers,
        registerMoveHandlers,
        registerPieceHandlers,
        registerGeometryHandlers,
        registerFenHandlers,
        registerHeaderHandlers,
        registerYorvHandlers,
        registerFileHandlers,
    };
    // Each family is registered exactly once, in the order listed in the array.
    for (const auto registerFamily : families) registerFamily();
}

}  // namespace orvanta::zol
