// When a game that was asked to quit counts as stuck: the quit watch's
// deadline, fed looks at times of the test's choosing (no clock runs).
#include <gtest/gtest.h>

#include "core/QuitWatch.h"
#include "platform/ProcessorWait.h"

#include <atomic>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One look: its time (ms from the start), what it saw, and whether the
// game counts as stuck then.
struct Look {
    int at;
    bool asked, seenByMain, scriptRuns;
    bool stuck;
    int waited = 0;   // ms the main thread has waited for a processor so far
};

struct Case {
    const char* name;
    std::vector<Look> looks;
};

TEST(QuitDeadline, TheGraceRunsFromTheRequestOrFromTheMainThreadsWayToTheEnd) {
    const std::vector<Case> cases = {
        // Nobody reads the request (a loop of the game's own): the grace
        // from the first look that saw it.
        {"unread", {{0, true, false, false, false}, {499, true, false, false, false}, {500, true, false, false, true}}},
        // The main thread saw it and no script holds it: it is on its way
        // to the end, and has the whole grace from then.
        {"unwinding",
         {{0, true, false, false, false},
          {400, true, true, false, false},
          {899, true, true, false, false},
          {900, true, true, false, true}}},
        // Seen at once: the grace from the first look.
        {"seen at once", {{0, true, true, false, false}, {500, true, true, false, true}}},
        // A script that goes on after it was stopped (it swallows the
        // interrupt): no more time than the first grace.
        {"script goes on",
         {{0, true, false, true, false}, {100, true, true, true, false}, {500, true, true, true, true}}},
        // The script ends after it was stopped: the way to the end begins.
        {"script ends",
         {{0, true, true, true, false}, {300, true, true, false, false}, {799, true, true, false, false},
          {800, true, true, false, true}}},
        // The request went (a test forgets it): the next one starts afresh.
        {"asked again",
         {{0, true, false, false, false},
          {450, false, false, false, false},
          {600, true, false, false, false},
          {1099, true, false, false, false},
          {1100, true, false, false, true}}},
        // A busy machine: the time the main thread waited for a processor
        // is not its own, and the grace runs on its own time only, on the
        // way to the end as before it (a thread blocked in a call waits for
        // no processor).
        {"waiting for a processor",
         {{0, true, false, false, false, 100},
          {500, true, false, false, false, 400},
          {799, true, false, false, false, 400},
          {800, true, true, false, false, 400},
          {1599, true, true, false, false, 700},
          {1600, true, true, false, true, 700}}},
        // Looks without a request never count.
        {"never asked", {{0, false, false, false, false}, {10000, false, true, true, false}}},
    };
    const QuitDeadline_C::Clock::time_point t0{};
    for (const Case& c : cases) {
        QuitDeadline_C deadline(500ms);
        for (const Look& l : c.looks)
            EXPECT_EQ(deadline.stuck(t0 + std::chrono::milliseconds(l.at), l.asked, l.seenByMain, l.scriptRuns,
                                     std::chrono::milliseconds(l.waited)),
                      l.stuck)
                << c.name << " at " << l.at << " ms";
    }
}

// The wait is read from the system: a thread that cannot get a processor
// (more threads that compute than processors, all kept to one) has waited,
// and what it reads only grows.
TEST(ProcessorWait, AThreadKeptFromAProcessorHasWaited) {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    ASSERT_EQ(::access(("/proc/self/task/" + std::to_string(self) + "/schedstat").c_str(), R_OK), 0)
        << "the system tells no thread's wait for a processor";
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const std::chrono::nanoseconds before = vell::processorWait(self);
    std::atomic<bool> stop{false};
    std::thread rival([&] {
        ::sched_setaffinity(0, sizeof one, &one);
        while (!stop.load())
            ;
    });
    std::chrono::nanoseconds after = before;
    // Computes until the rival has kept it waiting; no time is asserted.
    for (volatile unsigned long n = 0; after == before; ++n)
        if (n % 1000000 == 0)
            after = vell::processorWait(self);
    stop = true;
    rival.join();
    ::sched_setaffinity(0, sizeof all, &all);
    EXPECT_GT(after, before);
    EXPECT_GE(vell::processorWait(self), after);
}

} // namespace
