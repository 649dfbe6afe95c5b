// The entry function: start-up, the command line and the texts that end the
// program before a run.

#include "driver/entry.h"

#include <clocale>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/options.h"
#include "driver/paths.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/runtime_messages.h"
#include "driver/stop_handlers.h"
#include "driver/texts.h"
#include "eval/command_pipes.h"
#include "filters/filters.h"
#include "line/line.h"

namespace orvanta::zol {

int draviMain(int argc, char** argv) {
    // Before anything opens a file or prints: a file of the run must not
    // take a standard stream's descriptor that the process was started
    // without.
    RunFiles::fillClosedStandardDescriptors();
    // A write to a closed pipe or past the file-size limit fails with its
    // error, which the run reports, instead of ending the process with a
    // file cut in the middle of a game.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The programs of command pipes are collected by their pid, to learn
    // whether a stop killed them: they must not vanish on their own, as they
    // would with SIGCHLD ignored (by this program before, or by its parent).
    std::signal(SIGCHLD, SIG_DFL);
    installStopHandlers();
    setProgramSignalledHook(endIfStopSignal);
    // Every file a run uses stays held until it ends.
    raiseOpenFileLimit();
    // Running out of memory anywhere on the main thread, from the first
    // argument read to the summary, fails with a report and leaves the
    // output as a failed run leaves it.
    try {
        runFiles.begin();
        // Let go at the latest when the entry ends, and at once by a run
        // that reads no games.
        const HeldConsole console;
        std::setlocale(LC_NUMERIC, "");
        printVersionBanner();

        std::string vxPath;
        if (getEnvironment("VX_PATH", vxPath)) searchPath = splitString(vxPath, ';');

        ZOLDriverOptions options = defaultDriverOptions();
        std::vector<std::string> args;
        argumentsToVector(argc, argv, args);
        std::string error;
        if (!parseCommandLine(args, options, error)) {
            printText("Error while processing commandline arguments: " + error + "\n");
            return 1;
        }

        if (options.showVersion) printBuildInfo();
        if (options.showHelp) printUsage();
        if (options.showLicense) printLicense();
        if (options.showVersion || options.showHelp || options.showLicense) return 0;

        // The inspection exits read no games: what they print to standard
        // error (the diagrams) follows the banner.
        if (options.parseOnly || options.dumpNfaDiagrams) releaseConsole();
        // The parser's handler tables are complete before the first parser exists
        // and only read afterwards.
        registerFilterHandlers();
        registerLineHandlers();
        return runDriver(options) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        // The report comes after the cut: where the games go to standard
        // output, it follows them there.
        outputGuard.discard();
        reportOutOfMemory("complete the run");
        return 1;
    }
}

}  // namespace orvanta::zol
