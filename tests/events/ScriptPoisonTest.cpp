// Whom a script poisons is told by name: with the script's next options,
// else on a page of its own before what the script starts next or when it
// ends; the catacombs' needle trap names exactly those it poisoned.
#include "ScriptFixture.h"

#include "rules/PoisonNews.h"

#include <gtest/gtest.h>

namespace scripted {
namespace {

using partyscreens::Shown;

const char* const kPoisonAnn = "api.poison(h, 0, 1, 3, 0, 20, 0, 240)";
const char* const kPoisonBo = "api.poison(h, 1, 1, 3, 0, 20, 0, 240)";
const char* const kPoisonCy = "api.poison(h, 2, 1, 3, 0, 20, 0, 240)";

// A display's texts in the order printed, one space between (a wrapped
// sentence comes together again).
std::string joined(const Shown& s)
{
    std::string out;
    for (const std::string& t : s.texts)
        out += t + " ";
    return out;
}

bool says(const Shown& s, const std::string& sentence)
{
    return joined(s).find(sentence) != std::string::npos;
}

// The displays that name a poisoning.
size_t poisonPages(const std::vector<Shown>& shown)
{
    size_t n = 0;
    for (const Shown& s : shown)
        n += says(s, "poisoned!") ? 1 : 0;
    return n;
}

TEST_F(ScriptedEvent, ThePoisonedAreNamedWithTheScriptsNextOptions)
{
    join("Ann", 0x4);
    join("Bo", 0x4);
    join("Cy", 0x4);
    script({SDLK_SPACE, SDLK_SPACE});
    probe({kPoisonAnn, kPoisonCy, kPoisonAnn,
           "api.optionInput(h, ['A needle snaps out of the wall!'], ['(SPACE) to Continue'], [32])",
           "api.optionInput(h, ['Onwards.'], ['(SPACE) to Continue'], [32])"});
    EXPECT_EQ(stepsLeft(), 0u) << "no page of its own";
    ASSERT_FALSE(shown().empty());
    bool together = false;
    for (const Shown& s : shown())
        together |= says(s, "A needle snaps out of the wall!") && says(s, "Ann and Cy are poisoned!");
    EXPECT_TRUE(together) << "the needle's text and whom it poisoned (Ann once, Bo not)";
    EXPECT_FALSE(says(lastIn(0), "poisoned")) << "told once: the next options say nothing of it";
}

TEST_F(ScriptedEvent, ThePoisonedAreNamedBeforeWhatTheScriptStartsOrWhenItEnds)
{
    join("Ann", 0x4);
    join("Bo", 0x4);
    join("Cy", 0x4);

    // Nothing after the poison: a page of its own when the script ends.
    script({SDLK_SPACE});
    probe({kPoisonBo});
    EXPECT_EQ(stepsLeft(), 0u);
    EXPECT_TRUE(says(lastIn(0), "Bo is poisoned!"));
    EXPECT_TRUE(lastIn(0).has("(SPACE) to Continue"));

    // A chest after the poison: the party hears of it before the chest opens.
    forget();
    bool toldBeforeChest = false;
    duringStandIn() = [&] {
        for (const Shown& s : shown())
            toldBeforeChest |= says(s, "Ann, Bo and Cy are poisoned!");
    };
    script({SDLK_SPACE});
    probe({kPoisonAnn, kPoisonBo, kPoisonCy, "api.chest(h, 0, 0, 5, [], 0, 'a box')"});
    EXPECT_TRUE(toldBeforeChest);
    EXPECT_EQ(poisonPages(shown()), 1u) << "and not again when the script ends";

    // A poison call refused (no such member) names nobody.
    forget();
    probe({"api.poison(h, 7, 1, 3, 0, 20, 0, 240)"});
    EXPECT_EQ(poisonPages(shown()), 0u);
}

// A call that is refused opens no screen, so it tells nothing either: the
// news of the poisoned waits for the next screen that really opens.
TEST_F(ScriptedEvent, ARefusedCallKeepsTheNewsForTheNextScreen)
{
    join("Ann", 0x4);
    script({SDLK_SPACE, SDLK_SPACE});
    const Results r = probe({kPoisonAnn, "api.chest(h, 0, 0, 5, ['No Such Thing'], 0, 'a box')",
                             "api.giveItems(h, ['No Such Thing'])", "api.combat(h, [('No Such Beast', 1, 0, 10)])",
                             "api.callEvent(h, 4000, [])",
                             "api.optionInput(h, ['Onwards.'], ['(SPACE) to Continue'], [32])"});
    EXPECT_EQ(r, (Results{"None", "-100", "None", "-100", "0", "32"}));
    EXPECT_TRUE(started().empty()) << "nothing was started";
    EXPECT_EQ(stepsLeft(), 1u) << "one page, ended by one key";
    EXPECT_EQ(poisonPages(shown()), 1u);
    EXPECT_TRUE(says(lastIn(0), "Onwards.") && says(lastIn(0), "Ann is poisoned!")) << joined(lastIn(0));
}

// A poison that is over before the party hears of it (a save at its first
// tick, its end; a cure, which is a poison over at once) names nobody: "is
// poisoned!" is said of the poisoned only.
TEST_F(ScriptedEvent, APoisonOverBeforeThePartyIsToldNamesNobody)
{
    join("Ann", 0x4);
    join("Bo", 0x4);
    script({SDLK_SPACE});
    probe({"api.poison(h, 0, 0, 0, 0, 1, 0, 0)", kPoisonBo, "api.tickGame(h, 1)",
           "api.optionInput(h, ['Onwards.'], ['(SPACE) to Continue'], [32])"});
    EXPECT_EQ(stepsLeft(), 0u);
    EXPECT_FALSE(party->getMember(0)->isPoisoned());
    EXPECT_TRUE(party->getMember(1)->isPoisoned());
    EXPECT_TRUE(says(lastIn(0), "Bo is poisoned!")) << joined(lastIn(0));
    EXPECT_FALSE(says(lastIn(0), "Ann is")) << joined(lastIn(0));
    EXPECT_FALSE(says(lastIn(0), "Ann and")) << joined(lastIn(0));

    // Nobody left to name: no page of its own when the script ends.
    forget();
    script({});
    probe({"api.poison(h, 0, 0, 0, 0, 1, 0, 0)", "api.tickGame(h, 1)"});
    EXPECT_EQ(poisonPages(shown()), 0u);
}

// The news names the living only: one who lay dead when the script poisoned
// him (a member the fight before had killed) and one killed after the poison
// and before the party was told are not named; with nobody living left to
// name, nothing is said at all.
TEST_F(ScriptedEvent, ThePoisonNewsNamesTheLivingOnly)
{
    join("Ann", 0x4);
    join("Bo", 0x4);
    join("Cy", 0x4);
    const char* const onwards = "api.optionInput(h, ['Onwards.'], ['(SPACE) to Continue'], [32])";
    const char* const killBo = "api.modifyHP(h, 1, -1000)";
    const struct Row {
        const char* what;
        std::vector<int> deadBefore;    // members dead before the script runs
        std::vector<std::string> steps;
        const char* says;               // nullptr: no poison news
    } rows[] = {
        {"Cy lay dead when poisoned", {2}, {kPoisonAnn, kPoisonBo, kPoisonCy, onwards}, "Ann and Bo are poisoned!"},
        {"Bo killed after the poison", {}, {kPoisonAnn, kPoisonBo, kPoisonCy, killBo, onwards},
         "Ann and Cy are poisoned!"},
        {"Bo killed, and the news on a page of its own", {}, {kPoisonBo, kPoisonCy, killBo}, "Cy is poisoned!"},
        {"only the dead poisoned", {0, 2}, {kPoisonAnn, kPoisonCy, onwards}, nullptr},
        {"only the dead poisoned, and no page of its own", {0}, {kPoisonAnn, kPoisonBo, killBo}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < 3; ++i)
            member(i).setCurHP(member(i).getMaxHP());
        for (int i : row.deadBefore)
            member(i).setCurHP(0);
        forget();
        // One page to read (the script's options, or the news's own), or none.
        const bool aPage = row.steps.back() == onwards || row.says;
        if (aPage)
            script({SDLK_SPACE});
        else
            script({});
        probe(row.steps);
        EXPECT_EQ(stepsLeft(), 0u);
        EXPECT_EQ(shown().empty(), !aPage);
        if (row.says) {
            EXPECT_EQ(poisonPages(shown()), 1u);
            EXPECT_TRUE(says(lastIn(0), row.says)) << joined(lastIn(0));
        } else {
            EXPECT_EQ(poisonPages(shown()), 0u) << joined(lastIn(0));
        }
    }
}

// The shrine's prayer ends every poison, the trap's and the bites' alike,
// and names nobody: the venom does no more harm.
TEST_F(ScriptedEvent, TheShrinesPrayerCuresPoison)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bo = join("Bo", 0x8);
    ann.poison(160, 1, 1, 0, 40, true);
    ann.poison(30, 1, 1, 0, 15, false);
    bo.poison(240, 3, 1, 0, 20, false);
    script({SDLK_p, SDLK_SPACE});
    runScript("shrine");
    EXPECT_EQ(stepsLeft(), 0u);
    EXPECT_FALSE(ann.isPoisoned());
    EXPECT_FALSE(bo.isPoisoned());
    EXPECT_EQ(poisonPages(shown()), 0u) << "the cure names nobody";
    EXPECT_TRUE(anyMentions("the venom leaves your blood"));
    const int32_t annHP = ann.getCurHP(), boHP = bo.getCurHP();
    gameworld->getClock().advance(240, &iface);
    EXPECT_EQ(ann.getCurHP(), annHP) << "no more poison damage";
    EXPECT_EQ(bo.getCurHP(), boHP);
}

// A party that the poison kills to the last while a script runs (its chest
// lets time pass) is told whom it killed before it is carried to the Hall.
TEST_F(ScriptedEvent, ThePoisonsLastVictimsAreNamedBeforeTheHall)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    ann.setCurHP(2);
    ann.poison(100, 1, 1, 4, 10, false);
    std::string toldBeforeTheHall;
    duringStandIn() = [&] {
        if (started().back().type == EVENT_CHEST)
            gameworld->getClock().advance(60, &iface);   // as the chest's screen does
        else
            toldBeforeTheHall = iface.lastMessage();
    };
    script({SDLK_SPACE});
    probe({"api.chest(h, 0, 0, 5, [], 0, 'a box')"});
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(started()[1].type, 1000) << "carried to the Hall";
    EXPECT_EQ(toldBeforeTheHall, "The poison kills Ann!");
}

// The shipped needle trap: the members who missed their save are named, and
// only they.
TEST_F(ScriptedEvent, TheNeedleTrapNamesThoseItPoisoned)
{
    const char* const names[] = {"Ann", "Bo", "Cy", "Dag", "Eda", "Fen"};
    for (const char* n : names)
        join(n, 0x4);
    script({SDLK_SPACE});
    runScript("trap0002");
    EXPECT_EQ(stepsLeft(), 0u);
    std::vector<std::string> poisoned;
    for (int i = 0; i < party->getCount(); ++i)
        if (party->getMember(i)->isPoisoned())
            poisoned.push_back(party->getMember(i)->getName());
    ASSERT_FALSE(poisoned.empty()) << "the seeded saves poison someone";
    ASSERT_LT(poisoned.size(), 6u) << "and spare someone";
    const Shown page = lastIn(0);
    EXPECT_TRUE(says(page, "A needle snaps out of the wall!"));
    EXPECT_TRUE(says(page, poisonnews::poisoned(poisoned))) << joined(page);
}

} // namespace
} // namespace scripted
