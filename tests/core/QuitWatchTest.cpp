// When a game that was asked to quit counts as stuck: the quit watch's
// deadline, fed looks at times of the test's choosing (no clock runs), and
// the grace it gives, from the machine's load.
#include <gtest/gtest.h>

#include "core/QuitWatch.h"
#include "platform/QuickEnd.h"
#include "support/TestFiles.h"

#include <unistd.h>

#include <cstdio>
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
        // Looks without a request never count.
        {"never asked", {{0, false, false, false, false}, {10000, false, true, true, false}}},
    };
    const QuitDeadline_C::Clock::time_point t0{};
    for (const Case& c : cases) {
        QuitDeadline_C deadline(500ms);
        for (const Look& l : c.looks)
            EXPECT_EQ(deadline.stuck(t0 + std::chrono::milliseconds(l.at), l.asked, l.seenByMain, l.scriptRuns), l.stuck)
                << c.name << " at " << l.at << " ms";
    }
}

} // namespace

// A machine whose processors other work keeps busy gives a game asked to
// quit more time: as many times the grace as tasks a processor (at least
// once, at most eight times); a load the system does not give counts for
// nothing.
TEST(QuitDeadline, ABusyMachineLengthensTheGrace) {
    const struct {
        double load;
        long processors;
        double factor;
    } rows[] = {{0, 8, 1}, {6, 8, 1}, {8, 8, 1}, {16, 8, 2}, {27, 8, 3.375}, {200, 8, 8}, {3, 2, 1.5}, {5, 0, 1}, {-1, 8, 1}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(vell::busyFactor(r.load, r.processors), r.factor) << r.load << " on " << r.processors;
}

// The grace the watch gives a quit asked now: the machine's load, as its
// file tells it then, lengthens it; a file that tells none counts for
// nothing.
TEST(QuitWatch, TheGraceGrowsWithTheLoadOfTheMachine) {
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    ASSERT_GT(processors, 0);
    const std::string loadavg = testfiles::tempPath("loadavg");
    const struct {
        const char* name;
        std::string text;   // nothing: no file
        double factor;
    } rows[] = {
        {"quiet", "0.00 0.01 0.05 1/210 4242\n", 1},
        {"two tasks a processor", std::to_string(2 * processors) + ".00 1.00 0.50 9/210 4242\n", 2},
        {"crowded", std::to_string(100 * processors) + ".00 1.00 0.50 9/210 4242\n", 8},
        {"unreadable", "busy\n", 1},
        {"no file", "", 1},
    };
    for (const auto& r : rows) {
        std::remove(loadavg.c_str());
        if (!r.text.empty())
            testfiles::writeFile(loadavg, r.text);
        EXPECT_EQ(QuitWatch_C::graceNow(loadavg.c_str()).count(),
                  static_cast<long long>(QuitWatch_C::kGraceMs * vell::buildSlowness() * r.factor))
            << r.name;
    }
}
