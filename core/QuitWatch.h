// QuitWatch_C: the game ends when it is asked to (window closed, Ctrl-C,
// SIGTERM), wherever its main thread stands.
//
// The loops of the main thread read the quit event and end the game
// (core/ModalLoop.h); a main thread held elsewhere (a map script that
// computes or sleeps, a call that blocks, a long loop of the game's own,
// such as a map load) would never read it. A watcher thread looks every
// kIntervalMs for a quit that was asked: the request recorded
// (vell::quitRequested), the quit event waiting in SDL's queue (SDL turns
// SIGINT and SIGTERM into it) or the window's close waiting in the display's
// queue (platform/WindowClose.h). While one is asked, it wakes the main
// thread's wait for events, notes a quit that waits unread
// (vell::noteQuitAsked: a step's animation and the redraws stop before the
// main thread reads it), and the helper of a running script
// (events/ScriptWatch.h) interrupts the script.
//
// In the program (start(true)) the watcher also ends a game that does not
// end: when the main thread has not ended within the grace after the quit
// was first seen, the watcher says so on the error stream and ends the
// process at once, with exit code 1, saving nothing, as a lost display
// does. The grace is kGraceMs times the build's slowness (longer in the
// sanitizer build) and times how busy other work keeps the machine's
// processors (platform/QuickEnd.h), reckoned when the quit is asked. A main
// thread that has seen the quit itself and runs no script is on its way to
// the end: it is given the grace from then (QuitDeadline_C). Once the main
// thread begins its own end (standDown) the watcher leaves it alone: the
// sanitizer build's orderly shutdown takes longer.
//
//   vell::prepareDisplayForThreads();   // before SDL opens the display
//   startVideo(...);
//   vell::watchWindowClose();
//   QuitWatch_C::start(true);
//   ... the game ...
//   QuitWatch_C::standDown();           // main begins its end
//   shutDownGame();                     // (stops the watcher, before Python's end)
#pragma once
#include "platform/QuickEnd.h"

#include <chrono>
#include <string>

// When a game that was asked to quit counts as stuck, from the looks taken
// at the times given (no clock of its own).
class QuitDeadline_C {
public:
    using Clock = std::chrono::steady_clock;

    explicit QuitDeadline_C(std::chrono::milliseconds grace) : grace_(grace) {}

    // One look at `now`: whether a quit is asked, whether the main thread
    // has seen it, and whether a script holds the main thread. True once the
    // grace has run out: from the first look that saw the quit, or from the
    // first that saw the main thread on its way to the end (seen, no script),
    // whichever is later. A look without a quit starts afresh.
    bool stuck(Clock::time_point now, bool asked, bool seenByMain, bool scriptRuns);

private:
    std::chrono::milliseconds grace_;
    bool asked_ = false;
    bool unwinding_ = false;
    Clock::time_point deadline_;
};

class QuitWatch_C {
public:
    static constexpr int kIntervalMs = 50;
    static constexpr int kGraceMs = 500;

    // What a running script adds to the watch. Both are called on the
    // watcher's thread, at every look, with the watch's lock held.
    struct Helper_S {
        // Whether a quit is asked.
        void (*look)(bool quitAsked) = nullptr;
        // What holds the main thread ("the script 'warden'"), empty when no
        // script runs.
        std::string (*holder)() = nullptr;
    };

    // The grace of a game asked to quit now: kGraceMs, longer in a slower
    // build and on a machine whose processors other work keeps busy, by the
    // load that the file in the form of /proc/loadavg tells (that one, but
    // for tests).
    static std::chrono::milliseconds graceNow(const char* loadAverage = vell::kLoadAverageFile);

    // Starts the watcher (once SDL's video runs, or once the interpreter
    // does). endsStuckGame: the program's watch, which ends a game that does
    // not end; a later start without it keeps that.
    static void start(bool endsStuckGame = false);
    // The main thread begins its end: the watcher looks no more (neither at
    // SDL nor at the display, which may close now) and ends nothing.
    static void standDown();
    // Stops the watcher and waits for it. A later start begins afresh.
    static void stop();
    // Installs the helper (a default Helper_S removes it).
    static void setHelper(const Helper_S& helper);
};
