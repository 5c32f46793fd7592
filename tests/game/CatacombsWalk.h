// Whole-program walks under the ground, shared by the tests that walk the
// catacombs: steps and turns confirmed by their effect (a step along a
// passage whose look repeats may change nothing on the screen, but the game
// drew it), what the road may meet on the way (wandering monsters, run
// from; the random squares' texts), a scripted square's text and the keys
// that answer it, and saves. Every helper fails the test saying where the
// road went wrong, and keeps the screen beside the game folder
// (catacombs-<what>.ppm).
#pragma once
#include "RunGame.h"

namespace rungame {

class CatacombsWalk : public RunGameTest {
protected:
    // The roster as the walk expects it: by default the ready-made party,
    // every name in white (a poisoned, blind or withered member's name is
    // drawn in another colour, a dead one's in grey).
    std::function<bool(const Shot&)> roster = [](const Shot& s) { return rosterRows(s) == kParty; };
    // The main view with the party and nothing in the text pane: the frame
    // in the corner, the parchment pane, the roster. (Not the view's
    // brightness: a darkness trap may black it out.)
    const std::function<bool(const Shot&)> mainScreen = [this](const Shot& s) { return frameAndPane(s) && roster(s); };
    const std::function<bool(const Shot&)> calm = [this](const Shot& s) { return mainScreen(s) && paneText(s) < 50; };

    // The screen now, kept beside the game folder for whoever reads the failure.
    void keep(const std::string& what)
    {
        Shot now;
        if (now.take(dpy_))
            now.savePPM(std::string(VELL_GAME_DIR) + "/../catacombs-" + what + ".ppm");
    }

    // Keys on the main view where nothing should happen but a turn or a
    // step: after each the screen comes to rest on the main view with an
    // empty pane. A step along a passage whose look repeats may change
    // nothing on the screen: the game drew it all the same, which costs it
    // a tenth of a second of CPU and more (its walk is drawn frame by
    // frame), where at rest it spends a few milliseconds a second. (Should
    // neither show, the view must only come to rest.)
    void walk(Shot& shot, const std::vector<std::string>& keyNames, const std::string& where)
    {
        for (size_t i = 0; i < keyNames.size(); ++i) {
            const Shot last = shot;
            const double cpuBefore = gameCpuSeconds();
            keys(keyNames[i]);
            const bool changed = waitSettled(
                [&](const Shot& s) {
                    return differing(last, s, 0, 0, s.width, s.height) > 0 ||
                           (cpuBefore >= 0 && gameCpuSeconds() - cpuBefore >= kDrawnStepCpu);
                },
                8, shot);
            if (!changed && !waitSettled([](const Shot&) { return true; }, 30, shot)) {
                keep("stuck");
                FAIL() << where << ", key " << i + 1 << " (" << keyNames[i]
                       << "): the screen never came to rest; game said:\n"
                       << gameErrors();
            }
            meetTheUnexpected(shot, where + ", key " + std::to_string(i + 1) + " (" + keyNames[i] + ")");
            if (HasFatalFailure())
                return;
        }
    }

    // The CPU time (seconds) that shows a step or turn drawn.
    static constexpr double kDrawnStepCpu = 0.1;

    // Where only the view should have changed, something else may come:
    // wandering monsters (the party runs: 'r'), whispers ('w': it walks
    // on) or a draught of cold air (SPACE). Each key is tried in turn until
    // the main view is back; a key the screen ignores changes nothing. A
    // fight the party cannot run from fails the test.
    void meetTheUnexpected(Shot& shot, const std::string& where)
    {
        for (const char* key : {"r", "w", "space"}) {
            if (calm(shot))
                return;
            if (key == std::string("r"))
                std::printf("[ road ] %s: met something on the road\n", where.c_str());
            const Shot last = shot;
            keys(key);
            if (waitSettled([&](const Shot& s) { return differing(last, s, 0, 0, s.width, s.height) > 0; }, 10,
                            shot))
                std::printf("[ road ] %s: answered with '%s'\n", where.c_str(), key);
            else
                // A busy machine may answer late: the next key is chosen on
                // the screen as it stands once the game rests, never on the
                // old one (a 'w' on the main view would be a step).
                waitSettled([](const Shot&) { return true; }, 30, shot);
        }
        if (!calm(shot)) {
            keep("unexpected");
            FAIL() << where << ": a text or another screen where only the view should change, and neither running "
                   << "(r), walking on (w) nor SPACE led back to the main view (a fight the party could not run "
                   << "from?); the screen is in catacombs-unexpected.ppm; game said:\n"
                   << gameErrors();
        }
    }

    // Waits until the text pane holds text and stays the same over three
    // shots (the view beside it may move: a fountain, a fire).
    bool paneAtRest(const std::function<bool(const Shot&)>& pred, double seconds, Shot& shot)
    {
        const auto deadline = testslowness::deadlineAfter(seconds);
        Shot prev;
        int same = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            Shot cur;
            if (cur.take(dpy_) && pred(cur)) {
                same = !prev.rgb.empty() && differing(prev, cur, 730, 70, 250, 380) == 0.0 ? same + 1 : 0;
                prev = cur;
                if (same >= 2) {
                    shot = cur;
                    return true;
                }
            } else {
                same = 0;
                prev = Shot();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    // A key answered by a new text in the pane (a script's next words, the
    // chest's next state).
    void answer(Shot& shot, const std::string& key, const std::string& what)
    {
        const Shot last = shot;
        keys(key);
        if (!paneAtRest([&](const Shot& s) { return paneText(s) > 100 && differing(last, s, 730, 70, 250, 380) > 0; },
                        40, shot)) {
            keep("no-answer");
            FAIL() << what << " (" << key << "): the pane did not show the next text; the screen is in "
                   << "catacombs-no-answer.ppm; game said:\n"
                   << gameErrors();
        }
    }

    // A step onto a scripted square, or a turn on it (which sets it off
    // again): its text (at least `text` dark pixels) comes into the pane.
    void arrive(Shot& shot, int text, const std::string& what, const std::string& key = "Up")
    {
        keys(key);
        if (!paneAtRest([&](const Shot& s) { return paneText(s) > text; }, 40, shot)) {
            keep("no-text");
            FAIL() << what << "; the screen is in catacombs-no-text.ppm; game said:\n" << gameErrors();
        }
    }

    // A key on a story square that has nothing more to say (its story is
    // done, or the party only turns on it): the view moves, and the screen
    // comes to rest on the main view with an empty pane. (Nothing else can
    // come there: no random event or wandering monster on a square with an
    // event of its own.)
    void quietly(Shot& shot, const std::string& key, const std::string& what)
    {
        const Shot last = shot;
        keys(key);
        if (!waitSettled([&](const Shot& s) { return differing(last, s, 0, 0, s.width, s.height) > 0; }, 20, shot) ||
            !calm(shot)) {
            keep("spoke");
            FAIL() << what << " (" << key << "): the square spoke, or the screen did not come to rest; the screen "
                   << "is in catacombs-spoke.ppm; game said:\n"
                   << gameErrors();
        }
    }

    // ESC to the title menu and (C)ontinue: the square the party stands on
    // runs its script again, and says nothing when its story is done.
    void backFromTheTitle(Shot& shot, const std::string& where)
    {
        keys("Escape");
        ASSERT_TRUE(waitSettled(menuVisible, 30, shot)) << where << ": no title menu; game said:\n" << gameErrors();
        keys("c");
        if (!waitSettled(mainScreen, 40, shot) || !calm(shot)) {
            keep("spoke");
            FAIL() << where << ", back from the title menu: the square spoke, or the quest did not come back; the "
                   << "screen is in catacombs-spoke.ppm; game said:\n"
                   << gameErrors();
        }
    }

    // The last key of a scripted square: its text goes, the main view is back.
    void leaveText(Shot& shot, const std::string& key, const std::string& what)
    {
        keys(key);
        if (!waitSettled(calm, 40, shot)) {
            keep("not-back");
            FAIL() << what << " (" << key << "): the main view did not come back; game said:\n" << gameErrors();
        }
    }

    // From (5, 11) facing west, a step onto the shrine (4, 11), the
    // prayer, and the main view back.
    void prayAtTheShrine(Shot& shot)
    {
        arrive(shot, 300, "no shrine at (4, 11)");
        if (HasFatalFailure())
            return;
        answer(shot, "p", "the shrine: (P)ray");
        if (HasFatalFailure())
            return;
        leaveText(shot, "space", "the shrine's warmth");
    }

    // The quest saved and shown again.
    void saveHere(Shot& shot, const std::string& where)
    {
        save(shot, mainScreen, where);
        if (HasFatalFailure())
            return;
        // Back in the quest, time goes on: the road may meet something.
        meetTheUnexpected(shot, where + ", back from saving");
    }

    // The time report ('/'), and SPACE back: the report's picture.
    void timeReport(Shot& shot, Shot& report, const std::string& where)
    {
        keys("slash");
        ASSERT_TRUE(waitSettled([](const Shot& s) { return paneText(s) > 300; }, 30, report))
            << where << ": no time report; game said:\n" << gameErrors();
        keys("space");
        ASSERT_TRUE(waitSettled(calm, 30, shot)) << where << ": the report did not close; game said:\n"
                                                 << gameErrors();
    }
};

} // namespace rungame
