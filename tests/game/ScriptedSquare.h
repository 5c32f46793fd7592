// The fixture of the whole-program runs of a scripted square: the script of
// the Warden's square (two steps south of the Hall's door) is replaced, in
// the test's copy of the game, by one of the scripts of tests/fixtures/game.
#pragma once
#include "RunGame.h"

namespace rungame {

class ScriptedSquareTest : public RunGameTest {
protected:
    // With the fixture script standing in for the Warden's (and beside it
    // wholefile.py, by which it leaves files for the test): a new quest, and
    // the street before the Hall in `street`.
    void newQuestOnTheStreet(const char* fixture, Shot& street) {
        const std::string fixtures = VELL_TEST_FIXTURES "/game/";
        const std::string scripts = dir_ + "/data/scripts/";
        ASSERT_EQ(shell("cp '" + fixtures + fixture + "' '" + scripts + "warden.py' && cp '" + fixtures +
                        "wholefile.py' '" + scripts + "'"),
                  0);
        newQuest("a b 1");
        if (HasFatalFailure())
            return;
        ventureForth(kParty, street);
    }

    // From the street before the Hall (`street`, facing east): a turn to the
    // south and two steps, the second onto the Warden's square.
    void walkToTheWardensSquare(const Shot& street) {
        auto inQuest = [&](const Shot& s) { return questView(s, kParty); };
        keys("Right");
        Shot south;
        ASSERT_TRUE(waitSettled([&](const Shot& s) { return inQuest(s) && differing(street, s, kCompass) > 0.05; }, 20,
                                south))
            << "no turn to the south; game said:\n" << gameErrors();
        keys("Up");
        Shot step;
        ASSERT_TRUE(waitSettled([&](const Shot& s) { return inQuest(s) && differing(south, s, kView) > 0.05; }, 20,
                                step))
            << "no step south; game said:\n" << gameErrors();
        keys("Up");
    }

    // The next game loads the quest: no longer held by the one that ended.
    void nextGameLoads(const std::string& where) {
        Shot shot;
        load(shot, [](const Shot& s) { return hallShown(s) || streetAtAnyHour(s); }, where);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(gameErrors().find("in use by another game"), std::string::npos) << gameErrors();
        ASSERT_TRUE(signalGame(SIGTERM));
        EXPECT_EQ(finish(15), 0) << gameErrors();
    }

    // A run of the fixture script on the Warden's square, until it left
    // "script-started"; the quest as saved before in `quest`.
    void runScript(const char* fixture, std::string& quest) {
        Shot street;
        newQuestOnTheStreet(fixture, street);
        if (HasFatalFailure())
            return;
        quest = readFile(dir_ + "/savegame/AB1");
        walkToTheWardensSquare(street);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitForFile("script-started", 20)) << "the script does not run; game said:\n" << gameErrors();
    }

    // Ends the game by "close" (the window manager's close), "SIGINT" or
    // "SIGTERM".
    void endBy(const std::string& how) {
        if (how == "close")
            ASSERT_TRUE(closeWindow());
        else
            ASSERT_TRUE(signalGame(how == "SIGINT" ? SIGINT : SIGTERM));
    }

    // Once the script has begun: waits until the game has spent a good part
    // of a second of CPU on it, so that it stands well inside its loop or
    // call, however slowly the machine runs it.
    void waitWellInsideTheScript() {
        const double begun = gameCpuSeconds();
        ASSERT_GE(begun, 0) << "the game is gone";
        const auto deadline = testslowness::deadlineAfter(20);
        while (gameCpuSeconds() < begun + 0.3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_GE(gameCpuSeconds(), begun + 0.3) << "the script does not run on; game said:\n" << gameErrors();
    }

    // Until the file `name` of the game's folder exists. A fixture script
    // writes it whole before it appears (wholefile.py): once there, it can
    // be read.
    bool waitForFile(const std::string& name, double seconds) {
        const auto deadline = testslowness::deadlineAfter(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (exists(dir_ + "/" + name))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

} // namespace rungame
