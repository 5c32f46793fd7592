// Level gains: when one is due, the hit and spell points it brings, and each
// class's rules at its milestone levels.
#include "MonsterTestEnv.h"

#include "rules/LevelUp.h"
#include "rules/PartyChar.h"
#include "rules/TagKeys.h"

#include <map>
#include <memory>
#include <string>

namespace {

class LevelUpTest : public MonsterRulesTest {
protected:
    // Sets up fifteen classes, one per bit 0..14, each with a d8 hit die and no spell die, every
    // other field at its default. The 0x8000 bit has no class.
    void SetUp() override {
        MonsterRulesTest::SetUp();
        // One level per experience point: any large XP makes a level due.
        LevelTable_S t;
        t.step = 1;
        levelTables.push_back(t);
        for (int bit = 0; bit < 15; ++bit) {
            ClassDef_S c;
            c.classId = 1 << bit;
            c.hpDie = 8;
            c.spDie = 0;
            classDef.push_back(c);
        }
    }

    // Makes a fresh member at the given level with 1000000 XP, enough under step 1 for a level to
    // be due.
    std::unique_ptr<bl3dPartyChar> character(int32_t classId, int level) {
        auto pc = std::make_unique<bl3dPartyChar>("Hero", classId, RACE_HUMAN, true, ALIGN_GOOD, nullptr, nullptr);
        pc->setLevel(level);
        pc->addXP(1000000);
        return pc;
    }

    // An absent attribute reads as 0, since v starts at 0.
    static int32_t attr(bl3dPartyChar& pc, const char* key) {
        int32_t v = 0;
        pc.getTagList()->getInt(key, v);
        return v;
    }

    static bool knows(bl3dPartyChar& pc, int32_t id, bool second = false) {
        // second picks the spell list actions2 rather than the skills in actions.
        ActionList* list = second ? pc.actions2() : pc.actions();
        for (const ActionNode_S* n = list->head(); n; n = n->next)
            if (n->action->actionID() == id)
                return true;
        return false;
    }

    // Registers a master action for each id a milestone may teach.
    void addMasterActions(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            owned.push_back(std::make_unique<FakeAction>(id, "learned"));
            masterActionList.add(owned.back().get(), 0);
        }
    }

    // Keeps the registered actions alive for as long as the fixture, because the master list holds
    // their pointers.
    std::vector<std::unique_ptr<bl3dAction>> owned;
};

TEST_F(LevelUpTest, DueOnlyWhenExperiencePassesTheThreshold) {
    // One threshold of 1000 with step 0: a level 1 member needs more than 1000 XP, and past the
    // table no further level follows.
    levelTables[0].thresholds = {1000};
    levelTables[0].step = 0;
    struct Case {
        int32_t xp;
        int level;
        bool due;
    } cases[] = {
        {1000, 1, false}, {1001, 1, true}, {-5, 1, false}, {-2147483647 - 1, 1, false},
        {2147483647, 2, false}, // a table with step 0 ends: no level beyond it
    };
    for (const Case& c : cases) {
        auto pc = std::make_unique<bl3dPartyChar>("Hero", 0x1, RACE_HUMAN, true, ALIGN_GOOD, nullptr, nullptr);
        pc->setLevel(c.level);
        pc->addXP(c.xp);
        // With false, levelUp only answers whether a level is due and changes nothing. With true,
        // it applies exactly one level.
        EXPECT_EQ(levelUp(pc.get(), false), c.due) << c.xp;
        EXPECT_EQ(pc->getLevel(), c.level) << "asking changes nothing";
        EXPECT_EQ(levelUp(pc.get(), true), c.due);
        EXPECT_EQ(pc->getLevel(), c.level + (c.due ? 1 : 0));
    }
}

TEST_F(LevelUpTest, NoClassOrNoTableMeansNoLevel) {
    auto pc = character(0x8000, 1);
    EXPECT_FALSE(levelUp(pc.get(), true));
    // Table 5 does not exist, since levelTables holds only one table, and table -1 does not exist
    // either. In both cases no level is gained.
    classDef[0].levelTable = 5;
    auto fighter = character(0x1, 1);
    EXPECT_FALSE(levelUp(fighter.get(), true));
    classDef[0].levelTable = -1;
    EXPECT_FALSE(levelUp(fighter.get(), true));
    EXPECT_EQ(fighter->getLevel(), 1);
    EXPECT_FALSE(levelUp(nullptr, true));
}

TEST_F(LevelUpTest, TheLastClassOfAnIdIsUsed) {
    ClassDef_S later = classDef[0];
    later.hpDie = 0;
    // There are now two definitions for class 0x1. The later one, with no hit die, is the one
    // used, so max HP stays 10.
    classDef.push_back(later);
    auto pc = character(0x1, 1);
    pc->setMaxHP(10);
    levelUp(pc.get(), true);
    EXPECT_EQ(pc->getMaxHP(), 10) << "the later class has no hit die";
}

TEST_F(LevelUpTest, HitAndSpellPoints) {
    struct Case {
        int32_t hpDie, hpBonus, cn, spDie;
        std::vector<int> draws;
        int32_t hpGain, spGain;
    } cases[] = {
        {8, 1, 16, 0, {0}, 3, 0},  {8, 1, 16, 0, {7}, 10, 0}, {8, 1, 14, 0, {7}, 8, 0},
        {0, 1, 16, 0, {}, 2, 0},   {8, 3, 15, 6, {2, 0}, 6, 7}, {8, 0, 18, 6, {0, 5}, 1, 12},
    };
    // A hit die of 0 takes no draw, and so does a spell die of 0; any other die takes one draw.
    // Each gain goes to both the maximum and the present points.
    for (const Case& c : cases) {
        classDef[0].hpDie = c.hpDie;
        classDef[0].hpBonus = c.hpBonus;
        classDef[0].spDie = c.spDie;
        auto pc = character(0x1, 1);
        pc->getStatBlock()->setBase(STAT_CN, c.cn);
        pc->setMaxHP(20);
        pc->setCurHP(5);
        pc->setMaxSP(4);
        pc->setCurSP(4);
        vell::scriptGameRand(c.draws);
        ASSERT_TRUE(levelUp(pc.get(), true));
        // Every scripted draw must be used, so the number of draws listed is the number of dice
        // rolled.
        EXPECT_EQ(vell::scriptedGameRandLeft(), 0u);
        EXPECT_EQ(pc->getMaxHP(), 20 + c.hpGain) << c.hpDie << " " << c.cn;
        EXPECT_EQ(pc->getCurHP(), 5 + c.hpGain);
        EXPECT_EQ(pc->getMaxSP(), 4 + c.spGain);
        EXPECT_EQ(pc->getCurSP(), 4 + c.spGain);
    }
}

// Every sum of a level gain is held to the 32-bit range: a member at the top
// of it stays there, where a wrapped sum would leave it with negative points,
// dead; a class's die at the top of the range (not from a file, whose reader
// refuses it) gives the most there is.
TEST_F(LevelUpTest, SumsHoldToThe32BitRange) {
    constexpr int32_t MAX = 2147483647, MIN = -MAX - 1;
    struct Case {
        const char* what;
        int32_t hpDie, spDie, hp, sp; // hp and sp: both the most and the present
        int32_t wantHp, wantSp;
    } cases[] = {
        {"hit points at the top", 8, 0, MAX, 4, MAX, 4},
        {"spell points at the top", 8, 6, 20, MAX, 25, MAX},
        {"the largest spell-point die", 8, MAX, 20, 4, 25, MAX},
    };
    for (const Case& c : cases) {
        classDef[0].hpDie = c.hpDie;
        classDef[0].spDie = c.spDie;
        auto pc = character(0x1, 1);
        pc->setMaxHP(c.hp);
        pc->setCurHP(c.hp);
        pc->setMaxSP(c.sp);
        pc->setCurSP(c.sp);
        vell::scriptGameRand({4, 4});
        ASSERT_TRUE(levelUp(pc.get(), true)) << c.what;
        EXPECT_EQ(pc->getMaxHP(), c.wantHp) << c.what;
        EXPECT_EQ(pc->getCurHP(), c.wantHp) << c.what;
        EXPECT_EQ(pc->getMaxSP(), c.wantSp) << c.what;
        EXPECT_EQ(pc->getCurSP(), c.wantSp) << c.what;
        // The first case's spell die is 0, which leaves one draw unused. Clearing keeps it out of
        // the next case.
        vell::clearScriptedGameRand();
    }

    // The class rules' steps of stats and attributes.
    auto fighter = character(0x1, 12);
    fighter->getStatBlock()->setBase(STAT_AC, MIN);
    fighter->getStatBlock()->setBase(STAT_DAMAGE, MAX);
    ASSERT_TRUE(levelUp(fighter.get(), true)); // 13: AC -1, Damage +2
    EXPECT_EQ(fighter->getStatBlock()->getBase(STAT_AC), MIN);
    EXPECT_EQ(fighter->getStatBlock()->getBase(STAT_DAMAGE), MAX);
    auto harper = character(0x2, 13);
    // Both attributes start at the top and must stay there after the gain's song and lock-pick
    // point.
    harper->getTagList()->setInt(tagkey::MaxSongs, MAX);
    harper->getTagList()->setInt(tagkey::LockPick, MAX);
    ASSERT_TRUE(levelUp(harper.get(), true)); // 14: a song, a point of lock picking
    EXPECT_EQ(attr(*harper, tagkey::MaxSongs), MAX);
    EXPECT_EQ(attr(*harper, tagkey::LockPick), MAX);
}

// One gain from level L - 1 to L on a fresh character of a class.
struct Milestone {
    int32_t classId;
    int level;
    std::map<std::string, int32_t> attrs; // attributes (0 for absent)
    std::map<int, int32_t> stats;         // base stats that changed from 0
    std::vector<int32_t> learned;
};

TEST_F(LevelUpTest, ClassMilestones) {
    // These ten ids are registered; 0x882058, taught at bard level 37, is not among them. A
    // counter is keyed by the action id written as 0x and eight lowercase hex digits, e.g.
    // "0x001a2036", with a twin that has MAX appended.
    addMasterActions({0x1A2036, 0x1E2037, 0xE203F, 0x882038, 0x1A204C, 0x1E204D, 0xD1012, 0x1E2054, 0xA2042, 0xA2057});
    const int AC = STAT_AC, DMG = STAT_DAMAGE, ATT = STAT_ATTACK, N = STAT_EXTRA_ATTACKS;
    const Milestone cases[] = {
        {0x1, 5, {}, {{N, 2}}, {}},
        {0x1, 13, {{"0x001a2036", 2}, {"0x001a2036MAX", 2}, {"0x001e2037", 3}, {"0x001e2037MAX", 3}},
         {{AC, -1}, {DMG, 2}}, {0x1A2036, 0x1E2037}},
        {0x1, 25, {{tagkey::berserkLvl, 1}, {tagkey::berserkMax, 3}, {tagkey::CreateAbility, 0x1000}, {"0x000e203f", 3}},
         {{N, 6}, {AC, -1}, {DMG, 2}}, {0xE203F}},
        {0x1, 50, {{tagkey::berserkLvl, 3}, {tagkey::berserkMax, 9}, {tagkey::CreateAbility, 0x6000}}, {{N, 10}, {AC, -1}, {DMG, 2}},
         {0xA2042}},
        {0x1, 60, {{tagkey::CreateAbility, 0x8000}}, {{N, 11}}, {}},
        {0x2, 13, {{tagkey::MaxSongs, 1}, {tagkey::SongLvl, 2}, {tagkey::LockPick, 10}, {tagkey::CreateAbility, 0x1}}, {{N, 3}}, {}},
        {0x2, 14, {{tagkey::MaxSongs, 1}, {tagkey::LockPick, 1}, {tagkey::CreateAbility, 0x1}}, {}, {}},
        {0x2, 25, {{tagkey::MaxSongs, 1}, {tagkey::LockPick, 1}, {tagkey::SongLvl, 3}, {tagkey::CreateAbility, 0x1000005}, {"0x000a2057", 3}},
         {{N, 4}}, {0xA2057}},
        // A gain whose action the game lacks: nothing learned, no counter.
        {0x2, 37, {{tagkey::MaxSongs, 1}, {tagkey::LockPick, 1}, {tagkey::SongLvl, 4}, {"0x00882058", 0}, {"0x00882058MAX", 0}},
         {{N, 5}}, {}},
        {0x4, 19, {{tagkey::CreateAbility, 1}}, {{N, 4}}, {}},
        {0x4, 23, {{tagkey::CreateAbility, 2}}, {}, {}},
        {0x4, 13, {}, {{N, 3}, {ATT, 1}, {DMG, 1}}, {}},
        {0x8, 13, {{tagkey::h2hExp, 4}, {tagkey::CreateAbility, 0x10}}, {{N, 3}, {AC, -1}}, {0x882038}},
        {0x8, 14, {{tagkey::CreateAbility, 0x10}}, {}, {}},
        {0x10, 25, {{tagkey::Expert, 3}, {tagkey::CreateAbility, 0x10122}, {"0x001a204c", 3}, {"0x001e204d", 4}},
         {{N, 5}, {AC, -1}}, {0x1A204C, 0x1E204D}},
        {0x40, 26, {{tagkey::LockPick, 2}, {tagkey::CreateAbility, 0x25}}, {}, {}},
        {0x80, 13, {{tagkey::LockPick, 2}, {tagkey::InitBonus, 4}, {tagkey::Expert, 4}, {tagkey::Prof, 3}, {tagkey::LocateTrap, 4}, {tagkey::Defuse, 4},
                    {tagkey::CreateAbility, 0x10}},
         {{N, 3}}, {}},
        {0x80, 25, {{tagkey::LockPick, 2}, {tagkey::InitBonus, 10}, {tagkey::CreateAbility, 0x52}}, {{N, 4}}, {0xD1012}},
        {0x100, 13, {{tagkey::PtLv, 1}, {tagkey::SPlv, 1}, {tagkey::CreateAbility, 0x1010100}}, {}, {}},
        {0x800, 17, {{tagkey::PtLv, 1}, {tagkey::SPlv, 1}, {tagkey::CreateAbility, 0x1102000}}, {}, {}},
        {0x2000, 5, {{tagkey::PtLv, 1}, {tagkey::SPlv, 1}}, {{N, 2}}, {}},
        {0x4000, 50, {{tagkey::Claw, 5}, {"0x001e2054", 6}, {"0x001e2054MAX", 6}, {tagkey::CreateAbility, 0x6000}},
         {{N, 5}, {DMG, 2}}, {0x1E2054}},
    };
    for (const Milestone& m : cases) {
        // Starts a fresh member one level below, so the single gain must bring exactly the listed
        // attributes, stats and actions.
        auto pc = character(m.classId, m.level - 1);
        ASSERT_TRUE(levelUp(pc.get(), true));
        ASSERT_EQ(pc->getLevel(), m.level);
        const std::string where = "class " + std::to_string(m.classId) + " L" + std::to_string(m.level);
        for (const auto& [key, value] : m.attrs)
            EXPECT_EQ(attr(*pc, key.c_str()), value) << where << " " << key;
        // Every base stat not listed must still be 0, so a gain that touched any other stat would
        // fail here.
        for (int s = 0; s < STAT_COUNT; ++s) {
            const auto it = m.stats.find(s);
            EXPECT_EQ(pc->getStatBlock()->getBase(s), it == m.stats.end() ? 0 : it->second) << where << " stat " << s;
        }
        // The skill count must equal the list's length, so nothing beyond the listed actions may
        // be learned.
        int known = 0;
        for (const ActionNode_S* n = pc->actions()->head(); n; n = n->next)
            ++known;
        EXPECT_EQ(known, static_cast<int>(m.learned.size())) << where;
        for (int32_t id : m.learned)
            EXPECT_TRUE(knows(*pc, id)) << where << " learns " << std::hex << id;
    }
}

TEST_F(LevelUpTest, MagiciansRaiseTheirPathLevelAndSpellLevelOnOddSteps) {
    auto pc = character(0x200, 1);
    // After reaching levels 2..6, PtLv reads 1..5 and SPlv reads 1, 1, 2, 2, 3. SPlv rises on the
    // first, third and fifth gain.
    const int32_t expected[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
    for (const auto& e : expected) {
        ASSERT_TRUE(levelUp(pc.get(), true));
        EXPECT_EQ(attr(*pc, tagkey::PtLv), e[0]);
        EXPECT_EQ(attr(*pc, tagkey::SPlv), e[1]);
    }
}

TEST_F(LevelUpTest, GainsAddToWhatACharacterHas) {
    auto delver = character(0x80, 12);
    delver->getTagList()->setInt(tagkey::LockPick, 5);
    ASSERT_TRUE(levelUp(delver.get(), true));
    // The 5 already held plus 2 from level 13 gives 7.
    EXPECT_EQ(attr(*delver, tagkey::LockPick), 7);
    EXPECT_EQ(delver->getStatBlock()->getBase(STAT_EXTRA_ATTACKS), 3);
    EXPECT_EQ(attr(*delver, tagkey::InitBonus), 4);

    // The monk-like class steps its armour on odd levels only down to -11.
    auto acolyte = character(0x8, 2);
    // The odd-level AC step takes -10 to -11 at level 3. At level 5 it stays at -11.
    acolyte->getStatBlock()->setBase(STAT_AC, -10);
    levelUp(acolyte.get(), true); // 3
    EXPECT_EQ(acolyte->getStatBlock()->getBase(STAT_AC), -11);
    levelUp(acolyte.get(), true); // 4
    levelUp(acolyte.get(), true); // 5
    EXPECT_EQ(acolyte->getStatBlock()->getBase(STAT_AC), -11);

    // Every bard level adds a song; from 14 a point of lock picking.
    auto harper = character(0x2, 12);
    for (int i = 0; i < 4; ++i)
        levelUp(harper.get(), true); // 13..16
    EXPECT_EQ(attr(*harper, tagkey::MaxSongs), 4);
    // MaxSongs is 4 after four gains. LockPick gets 10 at level 13, then one each at 14, 15 and
    // 16, making 13.
    EXPECT_EQ(attr(*harper, tagkey::LockPick), 13);
}

TEST_F(LevelUpTest, ProtectorsLearnTheirSpellsUpToALevel) {
    // own1..own3 carry 0x20 or 0x21 and the numbers 1..3. other carries 0x100 and is never learned
    // by this class 0x20 member.
    FakeSpell own1(0x00090101, "OWN1", 0x20, 1), own2(0x00090102, "OWN2", 0x21, 2), own3(0x00090103, "OWN3", 0x20, 3);
    FakeSpell other(0x00090104, "OTHR", 0x100, 1);
    FakeAction skill(0x000a2039, "skill");
    for (bl3dAction* a : std::initializer_list<bl3dAction*>{&own1, &own2, &own3, &other, &skill})
        masterActionList.add(a, 0);
    auto pc = character(0x20, 6);
    ASSERT_TRUE(levelUp(pc.get(), true)); // 7: up to level 1
    EXPECT_TRUE(knows(*pc, 0x00090101, true));
    EXPECT_FALSE(knows(*pc, 0x00090102, true));
    EXPECT_FALSE(knows(*pc, 0x00090104, true));
    // Jumps to level 12 so the next gain reaches 13.
    pc->setLevel(12);
    ASSERT_TRUE(levelUp(pc.get(), true)); // 13: up to level 2
    int spells = 0;
    for (const ActionNode_S* n = pc->actions2()->head(); n; n = n->next)
        ++spells;
    // own1 is not learned a second time. own3, with 3, is past the limit of level 2.
    EXPECT_EQ(spells, 2) << "each spell once";
    EXPECT_TRUE(knows(*pc, 0x00090102, true));
    EXPECT_TRUE(knows(*pc, 0x000a2039)) << "the skill of level 13";
    EXPECT_EQ(pc->getStatBlock()->getBase(STAT_ATTACK), 1);
}

// What a level gain teaches goes to the end of the member's lists, in the
// order the gain names it: the skills and spells known before keep their
// places.
TEST_F(LevelUpTest, LearnedActionsAreAppendedInTheirOrder) {
    addMasterActions({0x1A2036, 0x1E2037});
    FakeAction attack(0x000e0001, "Attack"), defend(0x00320003, "Defend");
    auto fighter = character(0x1, 12);
    // add puts each action at the front, so the list starts with Defend and then Attack.
    fighter->actions()->add(&attack, 0);
    fighter->actions()->add(&defend, 0);
    ASSERT_TRUE(levelUp(fighter.get(), true)); // 13
    std::vector<int32_t> ids;
    for (const ActionNode_S* n = fighter->actions()->head(); n; n = n->next)
        ids.push_back(n->action->actionID());
    EXPECT_EQ(ids, (std::vector<int32_t>{0x00320003, 0x000e0001, 0x1A2036, 0x1E2037}));

    // Spells up to a level: the new ones after the known one, in the
    // master list's order.
    FakeSpell known(0x00090109, "KNWN", 0x20, 1), low(0x00090101, "LOWW", 0x20, 1), high(0x00090102, "HIGH", 0x20, 2);
    // Added as high, low, known, the master list reads known, low, high.
    masterActionList.add(&high, 0);
    masterActionList.add(&low, 0);
    masterActionList.add(&known, 0);
    auto protector = character(0x20, 12);
    protector->actions2()->add(&known, 0);
    ASSERT_TRUE(levelUp(protector.get(), true)); // 13: up to level 2
    ids.clear();
    for (const ActionNode_S* n = protector->actions2()->head(); n; n = n->next)
        ids.push_back(n->action->actionID());
    // known keeps its place, and low and high follow it in master-list order.
    EXPECT_EQ(ids, (std::vector<int32_t>{0x00090109, 0x00090101, 0x00090102}));
}

} // namespace
