/*
 * Runs one watcher thread that, every kIntervalMs or when woken, checks for a recorded or queued
 * quit, wakes the main thread's event wait, calls the installed helper, and, once enabled, ends
 * the process when QuitDeadline_C finds the grace spent. All shared state sits in one never-freed
 * Watch_S under its mutex; start, standDown, stop and setHelper only change that state, and stop
 * joins the thread outside the lock.
 */
#include "core/QuitWatch.h"

#include "core/ModalLoop.h"
#include "platform/EventWait.h"
#include "platform/QuickEnd.h"
#include "platform/WindowClose.h"

#include <SDL.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// With a 500 ms grace: an asked look at t=0 sets the deadline to 500; a look at t=300 where main
// has seen the quit and runs no script moves it to 800, where stuck turns true.
bool QuitDeadline_C::stuck(Clock::time_point now, bool asked, bool seenByMain, bool scriptRuns)
{
    if (!asked) {
        asked_ = unwinding_ = false;
        return false;
    }
    if (!asked_) {
        asked_ = true;
        deadline_ = now + grace_;
    }
    // Only the first such look may push the deadline, and it never moves it earlier.
    if (seenByMain && !scriptRuns && !unwinding_) {
        unwinding_ = true;
        if (now + grace_ > deadline_)
            deadline_ = now + grace_;
    }
    return now >= deadline_;
}

namespace {

struct Watch_S {
    std::mutex mutex;
    std::condition_variable wake;
    // Never destroyed while it runs: an exit() must not meet a joinable thread.
    std::thread* thread = nullptr;
    bool stopping = false;
    bool stoodDown = false;
    bool endsStuckGame = false;
    QuitWatch_C::Helper_S helper;
};

// Never destroyed: the watcher may look while static objects go.
Watch_S& watch()
{
    static Watch_S* w = new Watch_S;
    return *w;
}

// Whether the quit event waits in SDL's queue (any thread: the queue has a
// lock of its own).
bool quitQueued()
{
    SDL_Event ev;
    // False before SDL video starts; SDL_PEEKEVENT leaves the event queued for the main loop.
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

[[noreturn]] void endStuckGame(const std::string& holder)
{
    const std::string text = holder.empty()
                                 ? std::string("ERROR: the game is busy and does not stop for the end of the game; "
                                               "it ends without saving.\n")
                                 : "ERROR: " + holder + " does not stop for the end of the game; the game ends "
                                                        "without saving.\n";
    // A raw write to fd 2 and _exit bypass stdio buffers, atexit handlers and static destructors.
    const ssize_t written = ::write(2, text.data(), text.size());
    (void)written;
    ::_exit(1);
}

void watcherLoop()
{
    Watch_S& w = watch();
    QuitDeadline_C deadline{std::chrono::milliseconds(QuitWatch_C::kGraceMs)};
    bool wasAsked = false;
    std::unique_lock<std::mutex> lock(w.mutex);
    while (!w.stopping) {
        w.wake.wait_for(lock, std::chrono::milliseconds(QuitWatch_C::kIntervalMs));
        if (w.stopping || w.stoodDown)
            continue;
        const bool seen = vell::quitRequested();
        const bool waiting = quitQueued() || vell::windowCloseWaiting();
        vell::noteQuitAsked(waiting);
        const bool asked = seen || waiting;
        // The grace is reckoned afresh on each new request, with the load of that moment.
        if (asked && !wasAsked)
            deadline = QuitDeadline_C{QuitWatch_C::graceNow()};
        wasAsked = asked;
        if (asked)
            vell::wakeEventWait();
        if (w.helper.look)
            w.helper.look(asked);
        const std::string holder = w.helper.holder ? w.helper.holder() : std::string();
        // A non-empty holder counts as a running script, which keeps the deadline from being
        // moved.
        if (deadline.stuck(QuitDeadline_C::Clock::now(), asked, seen, !holder.empty()) && w.endsStuckGame)
            endStuckGame(holder);
    }
}

} // namespace

std::chrono::milliseconds QuitWatch_C::graceNow(const char* loadAverage)
{
    return std::chrono::milliseconds(
        static_cast<long long>(kGraceMs * vell::buildSlowness() * vell::machineBusyFactor(loadAverage)));
}

void QuitWatch_C::start(bool endsStuckGame)
{
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    // This flag is only ever turned on here; a start while the thread runs just adds it.
    w.endsStuckGame = w.endsStuckGame || endsStuckGame;
    if (w.thread)
        return;
    w.stopping = false;
    w.stoodDown = false;
    w.thread = new std::thread(watcherLoop);
}

void QuitWatch_C::standDown()
{
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.stoodDown = true;
    w.endsStuckGame = false;
    vell::stopWatchingWindowClose();
}

void QuitWatch_C::stop()
{
    Watch_S& w = watch();
    std::thread* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        t = w.thread;
        w.thread = nullptr;
        w.stopping = true;
        w.endsStuckGame = false;
    }
    // The join happens outside the lock, because the watcher must retake the lock to see stopping
    // and leave.
    w.wake.notify_all();
    if (!t)
        return;
    t->join();
    delete t;
}

void QuitWatch_C::setHelper(const Helper_S& helper)
{
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.helper = helper;
}
