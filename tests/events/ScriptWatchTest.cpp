// What a running script may do to the game's process, and how the game
// answers: the quit event cuts short a call that waits (a sleep, select, a
// read, a lock, a child), whatever the script did to the signal that does it
// in an earlier run; and the working folder comes back, at every eventAPI
// call and after the run, wherever the script moved.
#include "ScriptFixture.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace scripted {
namespace {

// The window closed a little after the script began.
Uint32 closeSoon(Uint32, void*)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

std::string currentFolder()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// The script that waits is stopped as one that computes on: its traceback
// reported, the run ended as after an error, the party where it stood.
void expectStopped(const Results& r, const std::string& said)
{
    EXPECT_TRUE(vell::quitRequested());
    vell::clearQuitRequest();
    EXPECT_TRUE(r.empty()) << "the interrupt is no Exception the probe catches";
    EXPECT_NE(said.find("The game is ending: the script 'probe' was stopped"), std::string::npos) << said;
    EXPECT_NE(said.find("KeyboardInterrupt"), std::string::npos) << said;
}

TEST_F(ScriptedEvent, TheQuitEventCutsShortACallThatWaits)
{
    join("Ann", 0x4);
    const char* calls[] = {
        "__import__('time').sleep(10**6)",
        "__import__('select').select([__import__('os').pipe()[0]], [], [])",
        "__import__('os').read(__import__('os').pipe()[0], 1)",
        "__import__('threading').Event().wait()",
        "[lock.acquire() for lock in [__import__('threading').Lock()] * 2]",
        "__import__('subprocess').run(['sleep', '100000'])",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        const int timer = vell::addTimer(200, closeSoon, nullptr);
        testing::internal::CaptureStderr();
        const Results r = probe({call}, "0");
        const std::string said = testing::internal::GetCapturedStderr();
        vell::removeTimer(timer);
        expectStopped(r, said);
        EXPECT_EQ(squareX(), 2);
    }
}

// A script that ignored, blocked or took over the signal that interrupts a
// waiting script: the next run waits in vain all the same.
TEST_F(ScriptedEvent, AScriptCannotKeepTheNextOneFromBeingStopped)
{
    join("Ann", 0x4);
    const char* meddling[] = {
        "__import__('signal').signal(__import__('signal').SIGUSR2, __import__('signal').SIG_IGN)",
        "__import__('signal').pthread_sigmask(__import__('signal').SIG_BLOCK, {__import__('signal').SIGUSR2})",
        "__import__('signal').signal(__import__('signal').SIGUSR2, lambda s, f: None)",
    };
    for (const char* meddle : meddling) {
        SCOPED_TRACE(meddle);
        const Results done = probe({meddle});
        ASSERT_EQ(done.size(), 1u);
        EXPECT_NE(done[0], "RuntimeError") << "the script could not even try";
        const int timer = vell::addTimer(200, closeSoon, nullptr);
        testing::internal::CaptureStderr();
        const Results r = probe({"__import__('time').sleep(10**6)"});
        const std::string said = testing::internal::GetCapturedStderr();
        vell::removeTimer(timer);
        expectStopped(r, said);
    }
}

// A script moves the process (os.chdir to "/" or to the parent, os.fchdir
// to a folder of its own, chdir() of the C library through ctypes): each
// eventAPI call finds the game's folder current again (a call may load
// pictures, maps and scripts), and so does the game after the run, also
// after a run that failed.
TEST_F(ScriptedEvent, TheWorkingFolderComesBackAtEachCallAndAfterTheRun)
{
    join("Ann", 0x4);
    const std::string game = currentFolder();
    ASSERT_FALSE(game.empty());
    const std::string own = std::string(::testing::TempDir()) + "vell_moved_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + own + "'").c_str()), 0);
    const std::string os = "__import__('os')";
    const std::string moves[] = {
        os + ".chdir('/')",
        os + ".chdir('..')",
        os + ".fchdir(" + os + ".open('" + own + "', " + os + ".O_RDONLY))",
        "__import__('ctypes').CDLL(None).chdir(b'/')",
    };
    const std::string here = os + ".getcwd()";
    for (const std::string& move : moves) {
        SCOPED_TRACE(move);
        Results r = probe({move, here + " != '" + game + "'", "api.getTag(h, 'x')", here, move});
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(Results(r.begin() + 1, r.begin() + 4), (Results{"True", "0", "'" + game + "'"}));
        EXPECT_EQ(currentFolder(), game);

        testing::internal::CaptureStderr();
        probe({move, "exec('raise SystemExit')"});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("SystemExit"), std::string::npos) << said;
        EXPECT_EQ(currentFolder(), game) << "after a script error";
    }
    std::system(("rm -rf '" + own + "'").c_str());
}

} // namespace
} // namespace scripted
