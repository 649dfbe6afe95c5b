// The query header `zol(...)`: its settings go into the options wherever the
// command line did not set them, so that the command line always wins.
// Applying it twice gives the same options as applying it once.
#pragma once

#include "ast/header.h"
#include "driver/options.h"

namespace orvanta::zol {

// A null header changes nothing.
void applyQueryHeader(const ZolHeaderNode* header, ZOLDriverOptions& options);

}  // namespace orvanta::zol
