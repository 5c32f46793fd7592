// ScriptWatch_C: what a map script may do to the game's process is put back,
// and the game still ends when asked while a script runs.
//
// A script holds the game's main thread until its fireEvent returns (or its
// module's top level, at import), and no loop of the game reads the window
// or the signals meanwhile. The quit watch (core/QuitWatch.h) looks for a
// quit that was asked; while one is and a script runs, it sends the main
// thread kNudgeSignal, whose handler is the interpreter's (installed by
// start()): the signal makes Python run the game's check on the main
// thread, at the script's next step, or at once in a call that waits (a
// sleep, select, a read of a pipe, a lock, waiting for a child: Python cuts
// those short for a handler, as Ctrl-C would). The check reads what the
// display sent; when the window was closed or a signal asked the game to
// end (SDL turns SIGINT and SIGTERM into its quit event), the quit is
// recorded (vell::requestQuit) and the script is stopped with
// KeyboardInterrupt, an exception that `except Exception` does not catch,
// and again at each later signal until it ends. The run then ends as for any
// script error, its traceback printed, and the game ends as from any other
// loop, saving nothing.
//
// A script that goes on after that (it swallows even KeyboardInterrupt,
// stays inside a call that never looks for a signal, such as a sum over a
// range of 10**15 numbers, or waits with the handler changed) is ended by
// the quit watch with the whole process, saying that this script does not
// stop (exit code 1). While a script runs, the watch also puts back the
// game's handling of SIGINT and SIGTERM, which a script could have changed
// (platform/QuitSignals.h).
//
// After each run, what the game relies on is put back: the handling of
// SIGINT, SIGTERM and kNudgeSignal (unblocked in the main thread, the
// handler the game's), and the working folder (a script may os.chdir; every
// data path of the game is relative). The interpreter's audit hook notes the
// folder before a script's first move (os.chdir, os.fchdir, or any use of
// ctypes, which can reach chdir() itself); it is made current again after
// the run, and also at the start of each eventAPI method (restoreWorkFolder),
// as a script may move and then call into the game. A run that does not move
// costs no system call for it. (A module of compiled code that changes the
// folder by itself is not seen.)
//
//   {
//       ScriptWatch_C watch("warden");            // a script runs from here
//       PyObject* r = PyObject_CallObject(f, a);
//   }                                             // ... to here
#pragma once
#include <csignal>
#include <string>

class ScriptWatch_C {
public:
    static constexpr int kNudgeSignal = SIGUSR2;

    // Marks a run of the named script (runs nest: a script's tickGame may
    // start another square's script). Main thread only, with the
    // interpreter's lock held.
    explicit ScriptWatch_C(const std::string& script);
    ~ScriptWatch_C();
    ScriptWatch_C(const ScriptWatch_C&) = delete;
    ScriptWatch_C& operator=(const ScriptWatch_C&) = delete;

    // Once the interpreter runs, from its main thread: the handler of
    // kNudgeSignal and the quit watch's helper (the watch is started when
    // the program has not started it). stop(): before the interpreter is
    // finalized, from the same thread; the watch is stopped, and
    // kNudgeSignal ignored from then on. Both may be called again.
    static void start();
    static void stop();

    // Makes the folder from before the script's move current again, when
    // the interpreter saw one since the last time. Main thread.
    static void restoreWorkFolder();
};
