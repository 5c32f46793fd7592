// What a map script starts lives on after the game, and holds nothing of
// it: a program started with os.system and '&', a subprocess that keeps the
// descriptors it could inherit, a forked copy of the game that sleeps. Once
// the game ends, its quest is free at once and the next game loads it; a
// forked copy leaves the game's window to go with the game.
#include "ScriptedSquare.h"

#include "platform/FileIO.h"

using namespace rungame;

namespace {

class ScriptChildrenTest : public ScriptedSquareTest {
protected:
    void TearDown() override {
        for (const pid_t child : children_)
            ::kill(child, SIGKILL);
        ScriptedSquareTest::TearDown();
    }

    // Whether the process runs (a zombie does not).
    static bool running(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }

    bool windowShown() { return shell("xdotool search --name Vellicorn >/dev/null 2>&1") == 0; }

    bool windowGoneWithin(double seconds) {
        const auto deadline = testslowness::deadlineAfter(seconds);
        while (windowShown()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // The fixture script on the Warden's square starts what `kind` says
    // (children.py) and the game is ended as `how` says ("SIGTERM" or
    // "close"); that child still runs, and the quest is free: not held, and
    // the next game loads it. The child is killed at the end.
    void startAChildAndEndTheGame(const std::string& kind, const std::string& how) {
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started' '" + dir_ + "/child-pid'"), 0);
        testfiles::writeFile(dir_ + "/child-kind", kind);
        Shot street;
        newQuestOnTheStreet("children.py", street);
        ASSERT_FALSE(HasFatalFailure());
        walkToTheWardensSquare(street);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitForFile("script-started", 20)) << "the script does not run; game said:\n" << gameErrors();
        const pid_t child = std::atoi(readFile(dir_ + "/script-started").c_str());
        ASSERT_GT(child, 0) << readFile(dir_ + "/script-started");
        children_.push_back(child);
        Shot shot;
        ASSERT_TRUE(waitSettled([](const Shot& s) { return questView(s, kParty); }, 20, shot)) << gameErrors();

        ASSERT_TRUE(how == "close" ? closeWindow() : signalGame(SIGTERM));
        EXPECT_EQ(finish(15), 0) << gameErrors();
        ASSERT_TRUE(running(child)) << "the script's child ended with the game: the test shows nothing";
        if (kind == "fork") {
            EXPECT_TRUE(windowGoneWithin(10)) << "the game's window stays after the game ended";
        }
        const std::string quest = dir_ + "/savegame/AB1";
        ASSERT_FALSE(vell::isHeld(quest.c_str())) << "the quest is held after its game ended";

        load(shot, [](const Shot& s) { return hallShown(s) || streetAtAnyHour(s); }, "the next game");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(gameErrors().find("in use by another game"), std::string::npos) << gameErrors();
        ASSERT_TRUE(signalGame(SIGTERM));
        EXPECT_EQ(finish(15), 0) << gameErrors();
        ::kill(child, SIGKILL);
        children_.pop_back();   // its number may soon be another process's
    }

    std::vector<pid_t> children_;   // still running: killed by the end of the test, whatever happened
};

// What a script starts lives on after the game and holds nothing of it: a
// program started through the shell with '&' (os.system), a subprocess told
// to keep the descriptors it could inherit, and a forked copy of the game
// that sleeps inside the script, which keeps neither the quest nor the
// window.
TEST_F(ScriptChildrenTest, WhatAScriptStartsHoldsNeitherTheQuestNorTheWindow) {
    const struct {
        const char* kind;
        const char* how;
    } rows[] = {{"system", "SIGTERM"}, {"popen", "close"}, {"fork", "SIGTERM"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + ", the game ended by " + row.how);
        startAChildAndEndTheGame(row.kind, row.how);
        ASSERT_FALSE(HasFatalFailure());
    }
}

} // namespace
