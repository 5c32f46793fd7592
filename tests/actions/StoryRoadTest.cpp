// A new party of six recruits on the story's road through the catacombs,
// over many seeds, without a screen: the venom needle (7, 12), the walk to
// the rats' nest (12, 8), the nest's fight and its bite, the walk to the
// shrine (4, 11) and the prayer there, then an hour. The squares are the
// shipped scripts (support/StoryRoad.h), the fight the encounter
// simulation's, the poison the game's rules on the clock (a step is two
// ticks). The story's poisons must leave most of the party alive whatever
// the dice: the needle kills nobody, the poison takes at most one member on
// the whole road, and the prayer ends every poison.
#include "support/StoryRoad.h"

#include "platform/Random.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int SEEDS = 2000;
// The way on the catacombs' map, a square a step: from the needle (7, 12)
// east to (8, 12), north to (8, 14), east to (14, 14), south to (14, 8) and
// west to the nest (12, 8).
constexpr int TRAP_TO_NEST = 1 + 2 + 6 + 6 + 2;
// From the nest back the way the party came to (8, 14), south into the
// mossy hall at (8, 11) and west to the shrine (4, 11); the vault's secret
// door would save ten steps, but a new party does not know it.
constexpr int NEST_TO_SHRINE = 2 + 6 + 6 + 3 + 4;
// The time after the prayer in which a poison that the shrine left would
// still hurt: the story's poisons run out within the hour.
constexpr int HOUR = 240;
constexpr int PARTY = 6;

// The party that the README's new user recruits in the Hall.
const std::vector<Recruit_S> kRecruits = {
    {"Brok", 4, 0x1, true},      // a Dwarf Land Reaver
    {"Maren", 1, 0x20, false},   // a Human Protector
    {"Tobble", 6, 0x80, true},   // a Beggen Delver
    {"Pell", 5, 0x2, true},      // a Gnome Harper
    {"Selva", 2, 0x100, false},  // an Elf Magician
    {"Nimmi", 3, 0x400, false},  // a Half-Elf Hydromancer
};

int living()
{
    int n = 0;
    for (int i = 0; i < party->getCount(); ++i)
        n += party->getMember(i)->getCurHP() > 0 ? 1 : 0;
    return n;
}

int poisoned()
{
    int n = 0;
    for (int i = 0; i < party->getCount(); ++i)
        n += party->getMember(i)->isPoisoned() ? 1 : 0;
    return n;
}

// One seed's road: who was poisoned and who stood, at each point of it.
struct Road {
    int hpLeast = 0;   // the fewest hit points of a recruit
    int byNeedle = 0, atNest = 0;
    bool won = false;
    int afterFight = 0, bitten = 0;
    int atShrine = 0, poisonedAfterPrayer = 0, hourLater = 0;
    int killedByPoison = 0;
};

std::string describe(const Road& r)
{
    char line[300];
    std::snprintf(line, sizeof line,
                  "least HP %d; the needle poisoned %d, %d alive at the nest; the nest %s, %d standing, %d bitten; "
                  "%d alive at the shrine, %d poisoned after the prayer, %d alive an hour later; the poison killed %d",
                  r.hpLeast, r.byNeedle, r.atNest, r.won ? "won" : "not won", r.afterFight, r.bitten, r.atShrine,
                  r.poisonedAfterPrayer, r.hourLater, r.killedByPoison);
    return line;
}

Road walkTheRoad(StoryRoad_C& road)
{
    Road r;
    r.hpLeast = party->getMember(0)->getMaxHP();
    for (int i = 0; i < party->getCount(); ++i)
        r.hpLeast = std::min<int>(r.hpLeast, party->getMember(i)->getMaxHP());
    EXPECT_EQ(road.step("trap0002"), 1) << road.error();
    r.byNeedle = road.poisonings();
    road.walk(TRAP_TO_NEST);
    r.atNest = living();
    road.step("ratnest");
    EXPECT_EQ(road.fights(), 1) << road.error();
    r.won = road.lastFight().won;
    r.afterFight = living();
    r.bitten = road.poisonings() - r.byNeedle;
    road.walk(NEST_TO_SHRINE);
    EXPECT_EQ(road.step("shrine"), 1) << road.error();
    r.atShrine = living();
    r.poisonedAfterPrayer = poisoned();
    road.wait(HOUR);
    r.hourLater = living();
    r.killedByPoison = road.fellOnTheClock();
    return r;
}

// The figures over the seeds: how many stood at the shrine, how many the
// poison killed, the nest's fights won.
struct Figures {
    std::vector<int> alive = std::vector<int>(PARTY + 1, 0), killed = std::vector<int>(PARTY + 1, 0);
    int sum = 0, worst = PARTY, worstSeed = 0, won = 0;

    void add(unsigned seed, const Road& r)
    {
        ++alive[static_cast<size_t>(r.atShrine)];
        ++killed[static_cast<size_t>(r.killedByPoison)];
        sum += r.atShrine;
        won += r.won ? 1 : 0;
        if (r.atShrine < worst) {
            worst = r.atShrine;
            worstSeed = static_cast<int>(seed);
        }
    }
    void print() const
    {
        std::printf("[ figures ] %d seeds (1..%d): alive at the shrine mean %.2f of %d, worst %d (seed %d), "
                    "seeds with 0..%d alive:",
                    SEEDS, SEEDS, double(sum) / SEEDS, PARTY, worst, worstSeed, PARTY);
        for (int n : alive)
            std::printf(" %d", n);
        std::printf("; the nest won %d times; seeds in which the poison killed 0..%d:", won, PARTY);
        for (int n : killed)
            std::printf(" %d", n);
        std::printf("\n");
    }
};

TEST(StoryRoadTest, ANewPartyOfSixFromTheNeedleThroughTheNestToTheShrineLosesAtMostOneToPoison)
{
    testing::internal::CaptureStderr();   // the maps' script squares have no class here
    EncounterSim_C sim(VELL_GAME_DIR);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sim.ok()) << sim.error() << "\n" << said;
    StoryRoad_C road(sim);
    ASSERT_TRUE(road.ok()) << road.error();

    Figures figures;
    for (unsigned seed = 1; seed <= SEEDS; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        vell::gameSrand(seed);
        road.newQuest();
        ASSERT_TRUE(sim.recruit(kRecruits)) << sim.error();
        ASSERT_EQ(party->getCount(), PARTY);
        const Road r = walkTheRoad(road);
        ASSERT_FALSE(HasFatalFailure());
        figures.add(seed, r);
        if (seed <= 3)
            std::printf("[ road ] seed %u: %s\n", seed, describe(r).c_str());
        // The needle alone kills nobody; on the whole road the poison takes
        // at most one member (one that the fight left with next to nothing),
        // so most of those whom the fight leaves standing reach the shrine;
        // the prayer ends every poison.
        EXPECT_EQ(r.atNest, PARTY) << describe(r);
        EXPECT_LE(r.killedByPoison, 1) << describe(r);
        EXPECT_EQ(r.poisonedAfterPrayer, 0) << describe(r);
        EXPECT_EQ(r.hourLater, r.atShrine) << describe(r);
    }
    figures.print();
}

} // namespace
