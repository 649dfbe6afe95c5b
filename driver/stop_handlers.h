// What the process does when it is stopped before its run is over: on the
// signals that end a process by default and that a user, a shell or a batch
// system sends to stop a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU,
// SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2), and in std::terminate, the
// output is discarded (driver/output_guard.h) before the process ends as it
// would have without the handler, so that a stopped run leaves its output as
// a failed run does. The exit status of a signal stays 128 + its number for
// the shell, and SIGQUIT and SIGXCPU still dump core where cores are on.
//
// A stop outranks the failures it causes: Ctrl-C reaches the whole process
// group, so the programs of command pipes die of it too, and a thread may
// find one gone before the handler has run, or even before the signal has
// reached this process (the kernel signals the group's newest processes
// first). Once a stop signal has arrived, or is pending for any thread, every
// report of a failure ends the process by that signal instead. A program
// that died of a stop signal ends the process only where a stop reaches this
// process too, within a moment: a program may also die of a signal of its
// own (one it sent itself, its CPU limit), and that stops nothing but it.
#pragma once

namespace orvanta::zol {

// Installs the handlers. A signal whose action is not the default one (one
// ignored since the program was started, by nohup or a script's background
// job) is left as it is.
void installStopHandlers();

// Where a stop signal has arrived for the process (its handler has run, or
// it is still pending for the process or any of its threads), discards the
// output and ends the process by that signal; returns when none has. Every
// report of a failure of the run, and every exit with a failure status,
// calls it first. Async-signal-safe.
void endIfStopped();

// A program that this process started died of `signal`: where that is a
// stop signal with a handler, waits a moment for a stop to reach this
// process as well (sent to the whole process group, it is pending here by
// the time the program has died) and, once one has, ends the process as
// endIfStopped does. Returns when `signal` is no such stop, or none came.
void endIfStopSignal(int signal);

}  // namespace orvanta::zol
