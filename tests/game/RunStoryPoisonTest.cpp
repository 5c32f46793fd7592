// The story's poisons met by a party of new recruits, as the whole program
// runs: the venom needle of the catacombs, the rats' nest's fight and its
// bite, the way to the shrine and its prayer, which cures. The built vellrun
// is driven by real key presses from a prepared quest (tests/game/quests/
// needle.txt, six recruits of parties/needle.txt east of the needle).
#include "CatacombsWalk.h"

#include "PreparedQuest.h"
#include "rules/StatBlock.h"

using namespace rungame;

namespace {

constexpr int kRecruits = 6;

bool poisoned(const SavedMember& m) { return (m.stats.at(STAT_CONDITIONS) & COND_POISONED) != 0; }

std::string describe(const std::vector<SavedMember>& party)
{
    std::string out;
    for (const SavedMember& m : party)
        out += m.name + " " + std::to_string(m.hp) + "/" + std::to_string(m.maxHp) + (poisoned(m) ? " poisoned" : "") +
               "; ";
    return out;
}

// Every name of the roster in white: the six alive and none of them
// poisoned (a poisoned member's name is drawn in another colour).
bool allWell(const Shot& s) { return rosterRows(s) == kRecruits; }

// The round's menu in the text pane: the foes it names at the top, its
// first choice five lines above the foot, and the foot itself empty. A
// member's orders end with "(F1-F8) to View" on the foot, the choice of a
// group and (Y)es/(N)o too, and the narration runs down to it from an
// empty top.
bool roundMenu(const Shot& s)
{
    constexpr int kTop = 78, kFirstChoice = 318, kFoot = 418, kLine = 14;
    return paneBand(s, kTop, kLine) > 50 && paneBand(s, kFirstChoice, kLine) > 50 && paneBand(s, kFoot, kLine) < 10;
}

class RunStoryPoisonTest : public CatacombsWalk {};

// East of the needle (8, 12), facing it: one step west springs it (no
// recruit finds traps) and poisons whoever misses the save (the roster
// draws a poisoned member's name in olive, not white). The party turns
// back east, north to the northern passage (8, 14), east to (14, 14),
// south down to (14, 8) and west into the rats' nest (12, 8): the wolves
// come at once and are fought; the spider waits where it can spit, and the
// party closes in on it; the rats bite, and the nest's chest is left shut.
// Then the way to the shrine, 21 steps (east, north, west along the
// northern passage, south into the mossy hall at (8, 11), west over its
// darkness), while the venom works; the prayer (P) cures, and the roster
// shows every name in white again. A save on the shrine's square: all six
// alive, none poisoned, the nest won, the shrine prayed at.
//
// VELL_SEED fixes the dice, so the road is the same every run: with this
// seed the needle and the rats poison some, the party wins the nest's fight
// with all six standing, and runs from the wandering monsters it meets on
// the way to the nest. (With another seed a member may fall in the fight,
// or the road meet a fight the party cannot run from: the walk then fails
// saying where.)
TEST_F(RunStoryPoisonTest, SixRecruitsFromTheNeedleThroughTheNestToTheShrineAreCured)
{
    seed_ = 13;
    guardSeconds_ = 10 * kGuardSeconds;
    // A poisoned member's name is not white: the main view is known by its
    // frame and its empty pane alone.
    roster = [](const Shot&) { return true; };
    Shot shot;
    const std::string quest = installPreparedQuest(dir_, "needle");
    ASSERT_FALSE(quest.empty());
    load(shot, [](const Shot& s) { return frameAndPane(s) && paneText(s) < 50 && allWell(s); },
         "the prepared quest east of the needle");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<SavedMember> recruits = savedParty(quest, dir_);
    ASSERT_EQ(recruits.size(), size_t(kRecruits)) << "the prepared quest's recruits";
    std::printf("[ road ] the recruits: %s\n", describe(recruits).c_str());

    // --- the needle ---------------------------------------------------------
    arrive(shot, 100, "the needle (7, 12) does not spring");
    ASSERT_FALSE(HasFatalFailure());
    leaveText(shot, "space", "the needle");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LT(rosterRows(shot), kRecruits) << "the needle poisoned nobody";

    // --- to the nest, its fight, its bite -----------------------------------
    std::vector<std::string> road = {"Down", "Up", "Left", "Up", "Up", "Right"};
    road.insert(road.end(), 6, "Up");
    road.push_back("Right");
    road.insert(road.end(), 6, "Up");
    road.insert(road.end(), {"Right", "Up"});
    walk(shot, road, "from the needle to (8, 14), east to (14, 14), south to (14, 8) and west to (13, 8)");
    ASSERT_FALSE(HasFatalFailure());
    arrive(shot, 300, "the nest (12, 8) does not rise");
    ASSERT_FALSE(HasFatalFailure());
    // The fight with valor, the front attacking, the back defending; the
    // nest's chest left shut. The wolves come at once; the spider stops
    // where it can spit (20 feet) and waits there: once it alone is left
    // (its picture stands for the foe: four red eyes, some 500 red pixels,
    // where the nest's picture has some 180), the party closes in from the
    // round's menu.
    // A pause of the round's narration looks like a screen that waits, and
    // gets the first key of the order; on a busy machine that key may come
    // only as the narration ends, and be taken by the round's menu. So the
    // order begins with keys that no screen after a narration takes
    // ((A)ttack, (D)efend, (Y)es), and (F)ight comes after them: a late
    // (F)ight on the spider's menu would fight a round without closing in,
    // and the dice of the rest of the road would not be this seed's.
    const std::vector<std::string> order = {"a", "d", "y", "f", "space", "l"};
    const auto over = [this](const Shot& s) { return calm(s) && wholePaneEmpty(s); };
    const auto spiderLeft = [](const Shot& s) {
        return s.count(kView.x, kView.y, kView.w, kView.h, [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; }) >
               350;
    };
    playFight(shot, 300, order, {}, nullptr,
              [&](const Shot& s) { return over(s) || (spiderLeft(s) && roundMenu(s)); });
    ASSERT_FALSE(HasFailure()) << "the fight's first part";
    if (!over(shot)) {
        // The menu waits for its key: (V) changes the page; a key the game
        // never saw (a busy machine) is pressed again.
        const Shot menu = shot;
        keepShot(menu, "spider-left");
        ASSERT_TRUE(pressFor(
            "v", menu, [&](const Shot& s) { return differing(menu, s, 0, 0, s.width, s.height) > 0; }, 30, shot))
            << "the party does not advance on the spider; game said:\n" << gameErrors();
        playFight(shot, 300, order, {}, nullptr, over);
        ASSERT_FALSE(HasFailure()) << "the fight with the spider";
    }
    EXPECT_LT(rosterRows(shot), kRecruits) << "nobody poisoned after the nest";

    // --- to the shrine, and the prayer --------------------------------------
    road = {"Down", "Up", "Up", "Left"};
    road.insert(road.end(), 6, "Up");
    road.push_back("Left");
    road.insert(road.end(), 6, "Up");
    road.insert(road.end(), {"Left", "Up", "Up", "Up", "Right", "Up", "Up", "Up"});
    walk(shot, road, "from the nest back to (14, 14), west to (8, 14), south to (8, 11) and west to (5, 11)");
    ASSERT_FALSE(HasFatalFailure());
    prayAtTheShrine(shot);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(allWell(shot)) << "a name of the roster is not white after the prayer";

    saveHere(shot, "at the shrine");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<SavedMember> atShrine = savedParty(quest, dir_);
    std::printf("[ road ] at the shrine: %s\n", describe(atShrine).c_str());
    ASSERT_EQ(namesOf(atShrine), namesOf(recruits));
    for (const SavedMember& m : atShrine) {
        EXPECT_GT(m.hp, 0) << m.name << " died on the road";
        EXPECT_FALSE(poisoned(m)) << m.name << " is still poisoned after the prayer";
    }
    const SavedWorld world = savedWorld(quest, {"RatNest", "WardenQuest", "ShrineDay"});
    EXPECT_EQ(describe(world), "maps/catacombs.cfg (4, 11) facing 90");
    EXPECT_EQ(world.vars.at("RatNest"), 1) << "the nest won, its chest left shut";
    EXPECT_EQ(world.vars.at("WardenQuest"), 2) << "back to the Warden";
    EXPECT_GT(world.vars.at("ShrineDay"), 0) << "the shrine prayed at";
    EXPECT_EQ(gameErrors().find("ERROR"), std::string::npos) << gameErrors();
    masterITL.clear();
}

} // namespace
