// The program's entry: everything main does, from the banner to the exit
// status.
#pragma once

namespace orvanta::zol {

// Prints the banner, reads VX_PATH and the command line, serves --version,
// --help and --license, and otherwise runs the query. Returns the exit
// status: 0 or 1.
int draviMain(int argc, char** argv);

}  // namespace orvanta::zol
