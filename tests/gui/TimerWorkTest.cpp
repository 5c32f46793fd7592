// Work that a timer hands to the main thread runs in whichever loop takes
// its event: a waiting modal screen wakes up for it, and the screen's own
// keys and redraws go on as before.
#include "GuiHarness.h"
#include "platform/Timers.h"

#include "core/TimerWork.h"
#include "platform/EventWait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::atomic<int> ran{0};
std::atomic<intptr_t> lastArg{0};

// The work asks for a redraw after it, so that the loop's next display
// sees it done.
void work(intptr_t arg)
{
    ++ran;
    lastArg = arg;
    vell::pushRedraw();
}

Uint32 fromTimer(Uint32, void*)
{
    vell::pushTimerWork(work, 7);
    return 0;
}

class TimerWorkTest : public vell_test::GuiFixture {};

TEST_F(TimerWorkTest, AWaitingModalLoopRunsTheWork)
{
    ran = 0;
    int state = 1;
    int keys = 0;
    ModalLoop_C loop(state, [&](const SDL_keysym&) {
        ++keys;
        state = 0;
    }, [] {});
    int t = vell::addTimer(50, fromTimer, nullptr);
    ASSERT_NE(t, 0);
    afterDisplay([&] {
        if (ran > 0)
            pushKey(SDLK_ESCAPE);
    });
    // The loop waits; the timer's work wakes it, and the redraw it asks
    // for lets the key end it.
    loop.run();
    vell::removeTimer(t);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(lastArg, 7);
    EXPECT_EQ(keys, 1);

    SDL_Event other{};
    other.type = SDL_USEREVENT;
    other.user.code = vell::kRedrawCode;
    EXPECT_FALSE(vell::runTimerWork(other)) << "a redraw request is no timer work";
}

} // namespace

namespace {

// The guard of a wait for another thread (a failure once it passes).
constexpr auto kAsleepGuard = std::chrono::seconds(60);

// Waits until the thread is asleep in a poll() with a time-out, where the
// event wait sleeps (a poll that only looks, as Xlib's may, has none);
// false when it was not within the guard.
bool asleepInPoll(pid_t thread)
{
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    const auto end = std::chrono::steady_clock::now() + kAsleepGuard;
    while (std::chrono::steady_clock::now() < end) {
        long call = -1;
        std::string fds, count, timeout;
        std::ifstream(path) >> call >> fds >> count >> timeout;
        if (call == SYS_poll && !timeout.empty() && std::stoul(timeout, nullptr, 16) > 0)
            return true;
        std::this_thread::yield();
    }
    return false;
}

// The wait that the loops sleep in gives the events queued before it, and
// those that another thread pushes while it sleeps, woken or not. (Key
// presses from the display itself reach it in the whole-program tests.)
TEST_F(TimerWorkTest, TheWaitGivesQueuedPushedAndDisplayEvents)
{
    drainEvents();
    pushKey(SDLK_a);
    SDL_Event ev{};
    ASSERT_TRUE(vell::waitEvent(&ev));
    EXPECT_EQ(ev.type, SDL_KEYDOWN);
    EXPECT_EQ(ev.key.keysym.sym, SDLK_a);

    const pid_t waiter = pid_t(::syscall(SYS_gettid));
    std::atomic<bool> pushedAsleep{false};
    std::thread pusher([&] {
        pushedAsleep = asleepInPoll(waiter);
        vell::pushRedraw();
    });
    ASSERT_TRUE(vell::waitEvent(&ev));
    pusher.join();
    EXPECT_TRUE(pushedAsleep) << "the wait never slept";
    EXPECT_EQ(ev.type, SDL_USEREVENT);
    EXPECT_EQ(ev.user.code, vell::kRedrawCode);

    // A pushed event without a wake-up is seen all the same.
    std::thread quiet([&] {
        pushedAsleep = asleepInPoll(waiter);
        SDL_Event q{};
        q.type = SDL_USEREVENT;
        q.user.code = 4242;
        SDL_PushEvent(&q);
    });
    ASSERT_TRUE(vell::waitEvent(&ev));
    quiet.join();
    EXPECT_TRUE(pushedAsleep) << "the wait never slept";
    EXPECT_EQ(ev.user.code, 4242);
}

} // namespace
