// Whole-program run of a rest at night in town that wandering monsters
// break into: once their fight is over the rest has ended, and the player's
// next keys reach the main view.
#include "RunGame.h"

#include "world/GameClock.h"

using namespace rungame;

namespace {

class RunRestTest : public RunGameTest {};

// From the lane at dusk (the prepared quest tests/game/quests/dusk.txt,
// half a minute before the night), the party rests seven hours: 'r', '7',
// RETURN. Monsters come in the first minutes of the night; the fight is
// played (RunGameTest::winFight, which ends each of its screens with the
// keys they answer, SPACE among them) until the street stands calm. The
// rest ended with the fight: no further fight came, ESC reaches the main
// view (the title menu, where the quest is saved, far short of the seven
// hours), and 'r' asks afresh for the hours of a new rest, which ESC
// cancels.
//
// VELL_SEED fixes the dice: with seed 7, monsters break in within the first
// minutes of the night and the party wins; the quest is saved at 20:18.
// (A rest that went on brought fight after fight, until the party died.)
TEST_F(RunRestTest, AFightBreaksIntoARestAtNightAndTheRestEndsWithIt) {
    guardSeconds_ = 10 * kGuardSeconds;
    seed_ = 7;
    Shot shot;
    std::string quest;
    SavedQuest before;
    startPrepared("dusk", shot, calmStreet, quest, before);
    ASSERT_FALSE(HasFatalFailure());

    pressAllUntilChanged(shot, {"r", "7"}, "asking for a rest");
    ASSERT_FALSE(HasFatalFailure());
    keys("Return");
    // The rest's screen changes at every step: the game comes to rest only
    // when the fight waits for the player.
    ASSERT_TRUE(waitSettled([](const Shot& s) { return paneText(s) > 100 && !calmStreet(s); }, 120, shot))
        << "no fight in seven hours of the night; game said:\n" << gameErrors();
    const int answered = winFight(shot);
    ASSERT_FALSE(HasFailure());
    std::printf("[ outcome ] seed %lld: the fight that broke into the rest took %d keys\n", seed_, answered);

    // ESC reaches the main view: the title menu, and the quest saved.
    save(shot, calmStreet, "after the fight");
    ASSERT_FALSE(HasFatalFailure());
    const SavedQuest after = savedQuest(quest, dir_);
    ASSERT_TRUE(after.world.ok);
    std::printf("[ outcome ] the rest ended on %s at %u:%02u\n", describe(after.world).c_str(), after.world.hour,
                after.world.minute);
    EXPECT_EQ(describe(after.world), describe(before.world)) << "the party rested where it stood";
    EXPECT_GT(after.world.ticks, before.world.ticks);
    EXPECT_LT(after.world.ticks, before.world.ticks + 7 * GameClock_C::TICKS_PER_HOUR)
        << "the rest went on after the fight";

    // 'r' asks for the hours of a new rest; ESC cancels it.
    const Shot street = shot;
    ASSERT_TRUE(pressFor("r", street, [](const Shot& s) { return paneText(s) > 100 && !calmStreet(s); }, 20, shot))
        << "no new rest asked for; game said:\n" << gameErrors();
    const Shot newRest = shot;
    ASSERT_TRUE(pressFor("Escape", newRest, calmStreet, 20, shot)) << gameErrors();
    quit();
    EXPECT_EQ(gameErrors().find("ERROR"), std::string::npos) << gameErrors();
    masterITL.clear();
}

} // namespace
