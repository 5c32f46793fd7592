// A monster leaving the party for good (dismissed, dead, its time up):
// nothing a member holds goes with it. Its gold comes back to the party, its
// items go to the members with room, what finds none is named beforehand
// and then left behind or carried past the limits, and its record in the
// hall goes so that its name is free again. And the hold under which
// nobody leaves on the hour.
#include "RulesTestEnv.h"
#include "support/PartyKit.h"

#include "rules/Money.h"
#include "rules/PartyChar.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using partykit::holdings;

// A hall that keeps the class of each record stored (all that a departure
// asks of it).
struct MemoryHall : PartyHall_C {
    std::map<std::string, int32_t> classes;
    bool storeMember(const bl3dPartyChar& m) override
    {
        classes[m.getName()] = m.getClassId();
        return true;
    }
    std::unique_ptr<bl3dPartyChar> loadMember(const char* name) override
    {
        auto it = classes.find(name);
        if (it == classes.end())
            return nullptr;
        const bool monster = (it->second & (CLASS_JOINED | CLASS_SUMMONED)) != 0;
        return std::make_unique<bl3dPartyChar>(name, it->second, monster ? RACE_MONSTER : RACE_HUMAN, true,
                                               ALIGN_GOOD, nullptr, nullptr);
    }
    bool removeMember(const char* name) override { return classes.erase(name) > 0; }
};

class PartyDepartureTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        party = &members;
        bl3dParty::setHall(&hall);
    }
    void TearDown() override
    {
        bl3dParty::setHall(nullptr);
        while (members.getCount() > 0)
            members.removeAt(0);
        RulesTest::TearDown();
    }

    bl3dPartyChar& adventurer(const char* name, int32_t gold = 0)
    {
        bl3dPartyChar* m = kit.member(name, 0x4);
        m->rawAddGold(gold);
        EXPECT_TRUE(members.addMember(m));
        return *m;
    }
    bl3dPartyChar& monster(const char* name, int32_t classId = CLASS_SUMMONED, int32_t gold = 0)
    {
        auto* m = new bl3dPartyChar(name, classId, RACE_MONSTER, true, ALIGN_NONE, nullptr, nullptr);
        m->rawAddGold(gold);
        EXPECT_TRUE(members.addMonster(m));
        return *m;
    }
    // Fills the pack with ropes up to n items.
    void packTo(bl3dPartyChar& m, int n)
    {
        while (m.getPack()->count() < n)
            kit.carry(m, kit.rope);
    }
    int indexOf(const bl3dPartyChar& m) const
    {
        for (int i = 0; i < members.getCount(); ++i)
            if (members.getMember(i) == &m)
                return i;
        return -1;
    }

    partykit::PartyKit kit;
    bl3dParty members{RefStr_C("party.dat")};
    MemoryHall hall;
};

// The shared pool is paid from and shared out over every purse, a monster's
// too: its share comes back when it leaves. With purses of their own the
// monster's gold is shared out among those who stay.
TEST_F(PartyDepartureTest, ItsGoldComesBackToTheParty)
{
    for (const auto how : {bl3dParty::Overflow::LeaveBehind, bl3dParty::Overflow::CarryAnyway}) {
        SCOPED_TRACE(how == bl3dParty::Overflow::LeaveBehind ? "left behind" : "carried anyway");
        gameConfig.partyGold = true;
        bl3dPartyChar& ann = adventurer("Ann", 500);
        adventurer("Bob", 500);
        bl3dPartyChar& wolf = monster("Wolf");
        ASSERT_TRUE(money::pay(ann, 1)) << "a drink";
        EXPECT_GT(wolf.rawGold(), 300) << "the pool was shared out over the wolf too";
        EXPECT_TRUE(members.leftBehind(2).empty());
        members.letMonsterGo(2, how);
        EXPECT_EQ(members.getCount(), 2);
        EXPECT_EQ(ann.getGold(), 999);
        while (members.getCount() > 0)
            members.removeAt(0);
    }

    gameConfig.partyGold = false;
    bl3dPartyChar& ann = adventurer("Ann", 500);
    bl3dPartyChar& bob = adventurer("Bob", 500);
    monster("Wolf", CLASS_JOINED, 41);
    members.letMonsterGo(2, bl3dParty::Overflow::LeaveBehind);
    EXPECT_EQ(ann.rawGold(), 520);
    EXPECT_EQ(bob.rawGold(), 521) << "the last takes the rest";
}

// Its items go in its order to the first member with room in the pack and
// in all: the adventurers in party order first, then the other monsters.
TEST_F(PartyDepartureTest, ItsItemsGoToTheMembersWithRoomAdventurersFirst)
{
    bl3dPartyChar& ann = adventurer("Ann");
    bl3dPartyChar& owl = monster("Owl", CLASS_JOINED);
    bl3dPartyChar& wolf = monster("Wolf");
    bl3dPartyChar& bob = adventurer("Bob");
    packTo(ann, 8);
    packTo(bob, 7);
    for (bl3dItemType* t : {kit.helm, kit.moss, kit.root, kit.rope})
        kit.carry(wolf, t);   // pack: Rope, Root, Moss, Helm
    EXPECT_TRUE(members.leftBehind(indexOf(wolf)).empty());

    members.letMonsterGo(indexOf(wolf), bl3dParty::Overflow::LeaveBehind);
    ASSERT_EQ(members.getCount(), 3);
    EXPECT_EQ(ann.getPack()->count(), 8) << "a full pack takes nothing";
    EXPECT_EQ(bob.getPack()->count(), 8);
    EXPECT_EQ(holdings(bob).pack.front(), "Rope") << "the first item to the first adventurer with room";
    EXPECT_EQ(holdings(owl).pack, (std::vector<std::string>{"Root", "Moss", "Helm"})) << "then the other monster";
}

// What no one has room for is named beforehand (in the leaver's order, and
// its gold when no purse stays); then it is left behind, or carried past the
// limits by whoever carries the least.
TEST_F(PartyDepartureTest, WhatFindsNoRoomIsNamedThenLeftOrCarriedAnyway)
{
    struct Case {
        bl3dParty::Overflow how;
        std::vector<std::string> ann, bob;
    };
    for (const Case& c : {Case{bl3dParty::Overflow::LeaveBehind, {"Helm"}, {}},
                          Case{bl3dParty::Overflow::CarryAnyway, {"Helm", "Root"}, {"Moss"}}}) {
        SCOPED_TRACE(c.how == bl3dParty::Overflow::LeaveBehind ? "left behind" : "carried anyway");
        bl3dPartyChar& ann = adventurer("Ann");
        bl3dPartyChar& bob = adventurer("Bob");
        bl3dPartyChar& wolf = monster("Wolf");
        packTo(ann, 7);
        packTo(bob, 8);
        for (bl3dItemType* t : {kit.moss, kit.root, kit.helm})
            kit.carry(wolf, t);   // pack: Helm, Root, Moss
        const Leftovers_S left = members.leftBehind(2);
        ASSERT_EQ(left.items.size(), 2u);
        EXPECT_EQ(partykit::itemName(left.items[0]), "Root");
        EXPECT_EQ(partykit::itemName(left.items[1]), "Moss");
        EXPECT_EQ(left.gold, 0);

        members.letMonsterGo(2, c.how);
        const std::vector<std::string> annPack = holdings(ann).pack, bobPack = holdings(bob).pack;
        const std::vector<std::string> annNew(annPack.begin(), annPack.end() - 7);
        const std::vector<std::string> bobNew(bobPack.begin(), bobPack.end() - 8);
        EXPECT_EQ(annNew, c.ann);
        EXPECT_EQ(bobNew, c.bob);
        while (members.getCount() > 0)
            members.removeAt(0);
    }

    // Alone, a monster leaves all it has behind, its gold too.
    bl3dPartyChar& wolf = monster("Wolf", CLASS_SUMMONED, 35);
    kit.carry(wolf, kit.rope);
    const Leftovers_S left = members.leftBehind(0);
    EXPECT_EQ(left.gold, 35);
    ASSERT_EQ(left.items.size(), 1u);
    members.letMonsterGo(0, bl3dParty::Overflow::CarryAnyway);
    EXPECT_EQ(members.getCount(), 0);
    EXPECT_TRUE(members.leftBehind(0).empty()) << "nobody at that place";
}

// A monster's record in the hall leaves with it: the next of its kind takes
// its name. An adventurer's record of the same name stays.
TEST_F(PartyDepartureTest, ItsRecordInTheHallGoesAndFreesItsName)
{
    adventurer("Ann");
    monster("Wolf");
    MemStream_C saved;
    members.write(saved);
    ASSERT_EQ(hall.classes.count("Wolf"), 1u) << "saved once: the hall keeps the wolf";
    members.letMonsterGo(1, bl3dParty::Overflow::CarryAnyway);
    EXPECT_EQ(hall.classes.count("Wolf"), 0u);
    EXPECT_EQ(hall.classes.count("Ann"), 1u);
    EXPECT_STREQ(monster("Wolf").getName(), "Wolf") << "not Wolf 2";

    // An adventurer Grue rests in the hall; a monster of that name (as an
    // old quest may hold one) leaves without touching the adventurer.
    hall.classes["Grue"] = 0x4;
    auto* grue = new bl3dPartyChar("Grue", CLASS_JOINED, RACE_MONSTER, true, ALIGN_NONE, nullptr, nullptr);
    ASSERT_TRUE(members.addMember(grue));
    members.letMonsterGo(indexOf(*grue), bl3dParty::Overflow::LeaveBehind);
    EXPECT_EQ(hall.classes.count("Grue"), 1u);
}

TEST_F(PartyDepartureTest, HoldsNest)
{
    EXPECT_FALSE(bl3dParty::membersHeld());
    {
        const bl3dParty::Hold_C outer;
        {
            const bl3dParty::Hold_C inner;
            EXPECT_TRUE(bl3dParty::membersHeld());
        }
        EXPECT_TRUE(bl3dParty::membersHeld());
    }
    EXPECT_FALSE(bl3dParty::membersHeld());
}

} // namespace
