// Umbrella header of the filter parsers: the prefix handlers of the keyword
// filters and literals, registered with the front end's handler registry.
#pragma once

#include "filters/designators.h"
#include "filters/transforms.h"

namespace orvanta::zol {

// Registers every handler of this layer and the front end's operators and
// comparisons. Call once, before the first Parser is made; calling it again
// changes nothing.
void registerFilterHandlers();

}  // namespace orvanta::zol
