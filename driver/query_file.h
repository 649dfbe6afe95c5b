// Reading the query file named on the command line.
#pragma once

#include <string>

namespace orvanta::zol {

// The text of the query file `name`, looked up along the search path (and
// with ".zol" appended when a name without a "." cannot be opened). An empty
// result means failure, with the message in `error`, which names the file
// the text was to come from.
std::string readQueryFile(const std::string& name, std::string& error);

}  // namespace orvanta::zol
