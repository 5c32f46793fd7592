// The game ends whenever it is asked to, from wherever it stands, and loses
// nothing: its window destroyed by another program, SIGTERM with a thread of
// a script still running, a script that asks for a map that would be read
// for ever, one that stays inside a call for ever, one that meddles with the
// signals that end the game. Each time the quest is left as it was saved,
// and free for the next game.
#include "ScriptedSquare.h"

#include <sys/stat.h>

using namespace rungame;

namespace {

class GameEndsTest : public ScriptedSquareTest {
protected:
    // The game's window destroyed as `xdotool windowclose` does it.
    void destroyWindow() {
        ASSERT_EQ(shell("xdotool search --name Vellicorn windowclose >/dev/null 2>&1"), 0);
    }
};

// The window destroyed from outside, in the Hall and on the street: the
// game ends at once as when its display is lost (exit code 1, saying why),
// saves nothing, and the next game can load the quest.
TEST_F(GameEndsTest, AWindowDestroyedFromOutsideEndsTheGame) {
    for (const bool street : {false, true}) {
        SCOPED_TRACE(street ? "on the street" : "in the Hall");
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/*"), 0);
        newQuest("a b 1");
        ASSERT_FALSE(HasFatalFailure());
        Shot shot;
        if (street) {
            ventureForth(kParty, shot);
        } else {
            ASSERT_TRUE(waitSettled(hallShown, 30, shot)) << gameErrors();
        }
        ASSERT_FALSE(HasFatalFailure());
        const std::string quest = readFile(dir_ + "/savegame/AB1");
        destroyWindow();
        EXPECT_EQ(finish(15), 1) << gameErrors();
        EXPECT_NE(gameErrors().find("window was destroyed"), std::string::npos) << gameErrors();
        EXPECT_EQ(readFile(dir_ + "/savegame/AB1"), quest) << "the quest was saved";
        nextGameLoads(street ? "after the street" : "after the Hall");
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A script that started a thread that never ends (and a timer far ahead)
// and returned: SIGTERM, the close button and the menu's quit end the game
// all the same, without waiting for them.
TEST_F(GameEndsTest, AScriptsThreadThatNeverEndsDoesNotHoldTheGame) {
    for (const std::string how : {"SIGTERM", "close", "quit"}) {
        SCOPED_TRACE(how);
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started'"), 0);
        std::string quest;
        runScript("spins.py", quest);
        ASSERT_FALSE(HasFatalFailure());
        if (how == "quit") {
            quit();
        } else {
            endBy(how);
            EXPECT_EQ(finish(15), 0) << gameErrors();
        }
        EXPECT_EQ(readFile(dir_ + "/savegame/AB1"), quest) << "the quest was saved";
    }
}

// setExit to something that is no regular file of the game's folder (a
// device that never ends, a FIFO nobody writes) is refused at once, and the
// game goes on and ends on SIGTERM.
TEST_F(GameEndsTest, AMapThatWouldBeReadForEverIsRefused) {
    for (const char* path : {"/dev/zero", "maps/fifo.cfg"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started' '" + dir_ + "/maps/fifo.cfg'"),
                  0);
        ASSERT_EQ(::mkfifo((dir_ + "/maps/fifo.cfg").c_str(), 0644), 0);
        testfiles::writeFile(dir_ + "/exit-path", path);
        std::string quest;
        runScript("badexit.py", quest);
        ASSERT_FALSE(HasFatalFailure());
        const std::string said = readFile(dir_ + "/script-started");
        EXPECT_NE(said.find("setExit: the map"), std::string::npos) << said;
        ASSERT_TRUE(signalGame(SIGTERM));
        EXPECT_EQ(finish(15), 0) << gameErrors();
        EXPECT_EQ(readFile(dir_ + "/savegame/AB1"), quest) << "the quest was saved";
    }
}

// A script that stays inside one call that never lets the interpreter go
// and never looks for a signal (a sum over a range of 10**15 numbers):
// SIGTERM ends the game all the same, after the watcher's grace, saying why
// (exit code 1).
TEST_F(GameEndsTest, AScriptStuckInsideOneCallCannotHoldTheGame) {
    std::string quest;
    runScript("sums.py", quest);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(waitWellInsideTheScript());
    ASSERT_TRUE(signalGame(SIGTERM));
    EXPECT_EQ(finish(20), 1) << gameErrors();
    EXPECT_NE(gameErrors().find("the script 'warden' does not stop for the end of the game"), std::string::npos)
        << gameErrors();
    EXPECT_EQ(readFile(dir_ + "/savegame/AB1"), quest) << "the quest was saved";
}

// A script that ignored and blocked SIGTERM and SIGINT: the game keeps its
// own handling of them, and either ends it.
TEST_F(GameEndsTest, AScriptCannotMakeTheGameDeafToSignals) {
    for (const char* how : {"SIGTERM", "SIGINT"}) {
        SCOPED_TRACE(how);
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started'"), 0);
        std::string quest;
        runScript("nosignals.py", quest);
        ASSERT_FALSE(HasFatalFailure());
        Shot shot;
        ASSERT_TRUE(waitSettled([](const Shot& s) { return questView(s, kParty); }, 20, shot)) << gameErrors();
        endBy(how);
        EXPECT_EQ(finish(15), 0) << gameErrors();
        EXPECT_EQ(readFile(dir_ + "/savegame/AB1"), quest) << "the quest was saved";
    }
}

// The town reached by another spelling of its path (through /proc/self/cwd,
// through a symbolic link) is the town in play, with every flag set since
// the last save: a square's flag set on the first visit reads 1 on the
// second.
TEST_F(GameEndsTest, TheSameMapByAnotherPathKeepsItsFlags) {
    for (const char* path : {"/proc/self/cwd/maps/renibister.cfg", "maps/alias.cfg"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started' '" + dir_ + "/flags' '" +
                        dir_ + "/maps/alias.cfg'"),
                  0);
        ASSERT_EQ(::symlink("renibister.cfg", (dir_ + "/maps/alias.cfg").c_str()), 0);
        testfiles::writeFile(dir_ + "/exit-path", path);
        std::string quest;
        runScript("samemap.py", quest);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(shell("rm -f '" + dir_ + "/script-started'"), 0);
        Shot shot;
        ASSERT_TRUE(waitSettled([](const Shot& s) { return questView(s, kParty); }, 20, shot)) << gameErrors();
        keys("Up");
        ASSERT_TRUE(waitForFile("script-started", 20)) << "no second visit; game said:\n" << gameErrors();
        EXPECT_EQ(readFile(dir_ + "/flags"), "01") << gameErrors();
        ASSERT_TRUE(signalGame(SIGTERM));
        EXPECT_EQ(finish(15), 0) << gameErrors();
    }
}

} // namespace
