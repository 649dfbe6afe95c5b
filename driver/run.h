// One run of the program: reading the query file, and the stages of
// runDriver from the first parse of the query on.
#pragma once

#include <string>

#include "driver/options.h"

namespace orvanta::zol {

// The text of the query file `name`, looked up along the search path (and
// with ".zol" appended when a name without a "." is not found). An empty
// result means failure, with the message in `error`.
std::string readQueryFile(const std::string& name, std::string& error);

}  // namespace orvanta::zol
