// What the process does when it is stopped before its run is over: on
// SIGINT, SIGTERM and SIGHUP, and in std::terminate, the output is discarded
// (driver/output_guard.h) before the process ends as it would have without
// the handler, so that a stopped run leaves its output as a failed run does.
// The exit status of a signal stays 128 + its number for the shell.
#pragma once

namespace orvanta::zol {

// Installs the handlers. A signal whose action is not the default one (one
// ignored since the program was started, by nohup or a script's background
// job) is left as it is.
void installStopHandlers();

}  // namespace orvanta::zol
