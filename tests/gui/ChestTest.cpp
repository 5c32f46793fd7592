// The treasure chest: each trap with scripted dice, picking, bashing, Trip
// Trap, a full pack, loose loot, a trap kind beyond the six, a chest nobody
// can face; the key rules driven directly, the screen by pushed keys.
#include "PartyScreenFixture.h"

#include "actions/Attributes.h"
#include "core/ScrollList.h"
#include "events/Chest.h"
#include "events/Event_4001.h"
#include "app/GameEvents.h"
#include "rules/Item.h"
#include "rules/ItemType.h"
#include "rules/TagKeys.h"

#include <gtest/gtest.h>

using namespace partyscreens;

namespace {

// Function keys choose a member by rank: F1 the first one joined, F2 the second, SDLK_F3 the
// third. SDLK_F8 names a slot no test fills.
constexpr int F1 = SDLK_F1;
constexpr int F2 = SDLK_F2;

class ChestTest : public PartyScreenFixture {
protected:
    // The lock is stored in a byte, so values above 255 wrap; the tests stay within 0 to 255. Each
    // item is pushed to the front, so the chest lists them in reverse: {sword, helm} shows Helm
    // first.
    Chest_S* makeChest(int32_t trap, int lock, int32_t gold, std::initializer_list<bl3dItemType*> items = {})
    {
        auto* c = new Chest_S;
        c->trap = trap;
        c->lock = static_cast<uint8_t>(lock);
        c->gold = gold;
        std::snprintf(c->description, sizeof c->description, "%s", "a small chest");
        for (bl3dItemType* t : items)
            c->items.pushFront(t->newInstance());
        return c;
    }
    // Builds the event from a parameter block holding only the chest. Nothing is run yet: a test
    // can call begin() to drive the bare rules, or invoke() to drive the screen.
    std::unique_ptr<Event_4001_C> event(Chest_S* c)
    {
        EventParams_S p;
        p.chest = c;
        return std::make_unique<Event_4001_C>(&p);
    }
    // The key rules alone, no screen.
    std::unique_ptr<Event_4001_C> begun(Chest_S* c)
    {
        // begin(nullptr) must return true. After that, key() alone moves the event from the
        // chest's menu, with nothing drawn.
        auto ev = event(c);
        EXPECT_TRUE(ev->begin(nullptr));
        return ev;
    }
};

// One row per trap kind: the scripted rolls, the HP Ann loses from 100, and whether she ends
// poisoned.
struct TrapCase {
    int trap;
    std::vector<int> rolls;   // dice, the halving roll, then poison rolls
    int damage;
    bool poisoned;
};

TEST_F(ChestTest, EachTrapHurtsAsItsDiceSay)
{
    // Dice show 4 (3 % 4 + 1) or 6 (5 % 6 + 1); a halving roll of 20 is no
    // match for stats of 12, one of 0 is.
    const TrapCase cases[] = {
        {1, {3, 3, 3, 3, 3, 3, 20}, 24, false},
        {1, {3, 3, 3, 3, 3, 3, 0}, 12, false},
        {2, {5, 5, 5, 5, 5, 5, 20}, 36, false},
        {3, {3, 3, 3, 20}, 12, false},
        {5, {3, 3, 3, 0, 0, 0}, 6, true},       // halved, then poisoned (0 < 50 - 12)
        {5, {3, 3, 3, 20, 99}, 12, false},      // 99 is not below 38
        {6, {3, 3, 3, 3, 3, 3, 20, 0, 0}, 24, true},
    };
    // Each case empties the party, so Ann is the only member and F1 always names her, starting at
    // 100 HP.
    for (const TrapCase& c : cases) {
        while (party->getCount() > 0)
            party->removeAt(0);
        bl3dPartyChar& ann = join("Ann", 0x4);
        ann.setMaxHP(100);
        ann.setCurHP(100);
        auto ev = begun(makeChest(c.trap, 0, 10));
        ev->key('o');
        // The rolls feed the dice only while F1 springs the trap. Trap 1 rolls six 4s for 24; a
        // halving roll of 0 cuts that to 12. Trap 2 rolls six 6s for 36.
        vell::scriptGameRand(c.rolls);
        ev->key(F1);
        // Clearing the script keeps leftover rolls out of the next case.
        vell::clearScriptedGameRand();
        // Each trap kind has its own state, offset from TRAP_SPRUNG by the trap number.
        EXPECT_EQ(ev->getState(), Event_4001_C::TRAP_SPRUNG + c.trap) << "trap " << c.trap;
        EXPECT_EQ(ann.getCurHP(), 100 - c.damage) << "trap " << c.trap;
        EXPECT_EQ(ann.isPoisoned(), c.poisoned) << "trap " << c.trap;
        // Other keys leave the message; SPACE opens the chest.
        ev->key('t');
        EXPECT_EQ(ev->getState(), Event_4001_C::TRAP_SPRUNG + c.trap);
        // The opener is paid the chest's 10 gold when SPACE leads to FOUND.
        ev->key(SDLK_SPACE);
        EXPECT_EQ(ev->getState(), Event_4001_C::FOUND);
        EXPECT_EQ(ann.getGold(), 10);
    }
}

TEST_F(ChestTest, TheExplosionHurtsEveryoneAndDestroysTheTreasure)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bob = join("Bob", 0x1);
    for (bl3dPartyChar* m : {&ann, &bob}) {
        m->setMaxHP(100);
        m->setCurHP(100);
    }
    auto ev = begun(makeChest(4, 0, 500, {kit().sword, kit().helm}));
    ev->key('o');
    ev->key(F2);
    EXPECT_EQ(ev->getState(), Event_4001_C::TRAP_SPRUNG + 4);
    // Each member losing more than 4 HP shows that the blast reached both of them, not only Bob,
    // who opened it with F2.
    EXPECT_LT(ann.getCurHP(), 100 - 4);
    EXPECT_LT(bob.getCurHP(), 100 - 4);
    EXPECT_EQ(ev->getChest()->items.count(), 0);
    // With the treasure destroyed, SPACE skips FOUND and ends the event, so the 500 gold reaches
    // nobody.
    ev->key(SDLK_SPACE);
    EXPECT_EQ(ev->getState(), Event_4001_C::DONE);
    EXPECT_EQ(ann.getGold() + bob.getGold(), 0);
}

TEST_F(ChestTest, PickingTheLock)
{
    bl3dPartyChar& ann = join("Ann", 0x2);
    bl3dPartyChar& bob = join("Bob", 0x4);
    // Ann's class (0x2) is the one that may pick. Bob (0x4) is refused below.
    setIntAttribute(&ann, tagkey::LockPick, 30);
    // Lock 0 and a pick of 30: rand() % 25 + 1 never beats it.
    for (int seed = 1; seed <= 20; ++seed) {
        vell::gameSrand(static_cast<unsigned>(seed));
        auto ev = begun(makeChest(1, 0, 0, {kit().rope}));
        ev->key('p');
        ev->key(F1);
        EXPECT_EQ(ev->getState(), Event_4001_C::FOUND);
        // 20 is the HP a joined member starts with; a sprung trap 1 would lower it.
        EXPECT_EQ(ann.getCurHP(), 20);
    }
    // Not a picker's class.
    auto ev = begun(makeChest(1, 0, 0));
    ev->key('p');
    ev->key(F2);
    EXPECT_EQ(ev->getState(), Event_4001_C::NO_SKILL);
    ev->key(SDLK_SPACE);
    EXPECT_EQ(ev->getState(), Event_4001_C::MENU);
    (void)bob;

    // A hard lock: the roll fails, then the trap goes off only when the
    // second roll falls below (lock + 25 - pick) / 5 = 13.
    setIntAttribute(&ann, tagkey::LockPick, 30);
    ev = begun(makeChest(3, 70, 0));
    ev->key('p');
    // 94 fails the pick, and 50 is not below 13, so the trap holds.
    vell::scriptGameRand({94, 50});
    ev->key(F1);
    EXPECT_EQ(ev->getState(), Event_4001_C::PICK_FAILED);
    ev->key(SDLK_SPACE);
    ev->key('p');
    // 10 is below 13, so trap 3 springs. Its three rolls of 3 each show 4, for 12 damage, and the
    // 20 spares Ann the halving, leaving her 8 HP.
    vell::scriptGameRand({94, 10, 3, 3, 3, 20});
    ev->key(F1);
    EXPECT_EQ(ev->getState(), Event_4001_C::TRAP_SPRUNG + 3);
    EXPECT_EQ(ann.getCurHP(), 20 - 12);

    // No trap: it opens at once, whatever the lock.
    ev = begun(makeChest(0, 255, 0));
    // With trap 0 the lock of 255 is never rolled against.
    ev->key('p');
    ev->key(F1);
    EXPECT_EQ(ev->getState(), Event_4001_C::FOUND);
}

TEST_F(ChestTest, BashingAndWhoMayChoose)
{
    bl3dPartyChar& ann = join("Ann", 0x1);
    bl3dPartyChar& bob = join("Bob", 0x2);
    bl3dPartyChar& cid = join("Cid", 0x1);
    setIntAttribute(&ann, tagkey::Bashing, 0);
    auto ev = begun(makeChest(2, 100, 0));
    ev->key('b');
    // F2 names Bob, whose class (0x2) is refused for bashing.
    ev->key(F2);
    EXPECT_EQ(ev->getState(), Event_4001_C::NO_SKILL);
    ev->key(SDLK_SPACE);
    ev->key('b');
    // Ann bashes with a skill of 0 against lock 100. The scripted 100 and 90 fail, and trap 2 does
    // not spring.
    vell::scriptGameRand({100, 90});
    ev->key(F1);
    EXPECT_EQ(ev->getState(), Event_4001_C::BASH_FAILED);
    ev->key(SDLK_SPACE);

    // A dead member, a stoned picker and an empty slot are not chosen.
    cid.setCurHP(0);
    ev->key('b');
    // F3 names the dead Cid and F8 an empty slot. Neither key is taken, so the question stays
    // open.
    ev->key(SDLK_F3);
    ev->key(SDLK_F8);
    EXPECT_EQ(ev->getState(), Event_4001_C::WHO_BASHES);
    ev->key(SDLK_ESCAPE);
    bob.addBaseConditions(COND_STONE);
    ev->key('p');
    // Stoned, Bob cannot be chosen to pick, even though his class may.
    ev->key(F2);
    EXPECT_EQ(ev->getState(), Event_4001_C::WHO_PICKS);
    // ESC backs out of the question to the chest's menu.
    ev->key(SDLK_ESCAPE);
    EXPECT_EQ(ev->getState(), Event_4001_C::MENU);
    ev->key('l');
    EXPECT_EQ(ev->getState(), Event_4001_C::LEFT_UNOPENED);
}

TEST_F(ChestTest, TripTrapOpensWithoutTheTrap)
{
    FakeSpell trip(0x90003, "Trip Trap", "TRTR", 0x100, 1, 1, 4);
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bea = join("Bea", 0x100);
    bl3dPartyChar& cal = join("Cal", 0x100);
    cal.actions2()->add(&trip, 0);
    cal.setMaxSP(10);
    cal.setCurSP(3);
    auto ev = begun(makeChest(1, 200, 40));
    // F1 names Ann, who is of no casting class. F2 names Bea, who is of the class but lacks the
    // spell. F3 names Cal, who knows it but has only 3 SP.
    const std::pair<int, int> steps[] = {{F1, Event_4001_C::NOT_A_CASTER},
                                         {F2, Event_4001_C::NO_TRIP_TRAP},
                                         {SDLK_F3, Event_4001_C::NO_ENERGY}};
    for (const auto& [key, state] : steps) {
        ev->key('c');
        ev->key(key);
        EXPECT_EQ(ev->getState(), state);
        ev->key(SDLK_SPACE);
    }
    // Cal's SP falling from 5 to 1 shows the cast costs 4, which is why 3 was refused.
    cal.setCurSP(5);
    ev->key('c');
    ev->key(SDLK_F3);
    EXPECT_EQ(ev->getState(), Event_4001_C::FOUND);
    EXPECT_EQ(cal.getCurSP(), 1);
    // The trap never sprang, so Cal keeps her 20 HP and, as the opener, takes all 40 gold.
    EXPECT_EQ(cal.getCurHP(), 20);
    EXPECT_EQ(cal.getGold(), 40);
    EXPECT_EQ(ann.getGold() + bea.getGold(), 0);
}

TEST_F(ChestTest, TakingItemsWithinThePacksLimits)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bob = join("Bob", 0x4);
    // Eight ropes fill Ann's pack, so her first 't' finds no room.
    for (int i = 0; i < 8; ++i)
        kit().carry(ann, kit().rope);
    auto ev = begun(makeChest(0, 0, 25, {kit().sword, kit().helm}));
    ev->key('o');
    ev->key(F1);
    ASSERT_EQ(ev->getState(), Event_4001_C::FOUND);
    ASSERT_EQ(ev->getItemList()->getNumLines(), 2);
    EXPECT_EQ(ann.getGold(), 25);
    ev->key('t');
    EXPECT_EQ(ev->getState(), Event_4001_C::PACK_FULL);
    ev->key(SDLK_SPACE);
    EXPECT_EQ(ev->getState(), Event_4001_C::REMAIN);
    // F2 makes Bob the taker without reopening the chest.
    ev->key(F2);
    EXPECT_EQ(ev->getTaker(), &bob);
    // DOWN moves to the second line, the Sword, because makeChest listed the Helm first.
    ev->key(SDLK_DOWN);
    ev->key('t');
    EXPECT_EQ(ev->getState(), Event_4001_C::REMAIN);
    EXPECT_EQ(partykit::holdings(bob).pack, (std::vector<std::string>{"Sword"}));
    ev->key('t');
    EXPECT_EQ(ev->getState(), Event_4001_C::NONE_REMAIN);
    EXPECT_EQ(partykit::holdings(bob).pack, (std::vector<std::string>{"Helm", "Sword"}));
    EXPECT_EQ(ev->getChest()->items.count(), 0);
    // The gold went once, to the one who opened it.
    EXPECT_EQ(ann.getGold(), 25);
    EXPECT_EQ(bob.getGold(), 0);
    ev->key(SDLK_SPACE);
    EXPECT_EQ(ev->getState(), Event_4001_C::DONE);
}

// Opening pays the chest's gold as it stands to the taker (the party's
// pool when gold is shared): nothing for 0, never beyond what a purse
// holds, and a negative amount, which would take gold away, is refused.
TEST_F(ChestTest, OpeningPaysTheGoldAsItStands)
{
    const struct {
        int32_t gold;
        bool shared;
        int32_t annBefore;
        int64_t partyAfter;
    } cases[] = {
        {25, false, 40, 65},
        {0, false, 40, 40},
        {-10, false, 40, 40},
        {25, false, INT32_MAX - 5, INT32_MAX},
        {25, true, 40, 65},
        {0, true, 40, 40},
        {-10, true, 40, 40},
    };
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bob = join("Bob", 0x4);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gold " << c.gold << (c.shared ? ", shared" : ""));
        // Both purses are emptied with sharing off, so each member's own gold is cleared. Ann then
        // gets the starting amount before sharing is set to the case's value.
        gameConfig.partyGold = false;
        ann.rawSpendGold(ann.rawGold());
        bob.rawSpendGold(bob.rawGold());
        ann.rawAddGold(c.annBefore);
        gameConfig.partyGold = c.shared;
        auto ev = begun(makeChest(0, 0, c.gold));
        ev->key('o');
        ev->key(F1);
        ASSERT_EQ(ev->getState(), Event_4001_C::FOUND);
        // The sum is taken in 64 bits so that Ann's capped INT32_MAX plus Bob's gold cannot
        // overflow. For example, INT32_MAX - 5 + 25 stops at INT32_MAX.
        EXPECT_EQ(int64_t(ann.rawGold()) + bob.rawGold(), c.partyAfter);
        EXPECT_GE(ann.rawGold(), 0);
        EXPECT_GE(bob.rawGold(), 0);
    }
}

TEST_F(ChestTest, ATrapBeyondTheSixKindsIsNoTrap)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    auto ev = begun(makeChest(9, 0, 5));
    // trap() reports 0 for kind 9, so opening hurts nobody and Ann keeps her 20 HP.
    EXPECT_EQ(ev->trap(), 0);
    ev->key('o');
    ev->key(F1);
    EXPECT_EQ(ev->getState(), Event_4001_C::FOUND);
    EXPECT_EQ(ann.getCurHP(), 20);
}

TEST_F(ChestTest, AChestNobodyCanFaceIsRefused)
{
    // No member: nothing shown, the chest and its items go with the event.
    auto ev = event(makeChest(-1, 0, 50, {kit().sword}));
    // -999 is the result when nobody can face the chest. A chest left at the menu gives 1, and one
    // dealt with gives 0.
    EXPECT_EQ(ev->invoke(&iface), -999);
    EXPECT_EQ(ev->getState(), Event_4001_C::DONE);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ChestTest, LooseLootOnTheScreen)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    join("Bob", 0x4);
    // A trap of -1 with no gold skips the menu: the first display is already FOUND.
    auto ev = event(makeChest(-1, 0, 0, {kit().sword, kit().helm, kit().rope}));
    // Records the event's state at each display, so shown() and lastIn() can pick displays by
    // state.
    watch([&] { return ev->getState(); });
    const uint32_t before = gameworld->getClock().getTicks();
    // 't' takes the first line, the Rope, which was given last. ESC asks whether to leave the
    // rest; 'n' declines, the second ESC asks again, and 'y' leaves the Sword and Helm.
    script({SDLK_t, SDLK_ESCAPE, SDLK_n, SDLK_ESCAPE, SDLK_y});
    EXPECT_EQ(ev->invoke(&iface), 0);
    EXPECT_EQ(shown(0).state, Event_4001_C::FOUND);
    EXPECT_TRUE(shown(0).has("Ann, you find the following items!"));
    EXPECT_TRUE(shown(0).has("(T)ake an Item"));
    EXPECT_TRUE(lastIn(Event_4001_C::REMAIN).has("Ann, the following items remain:"));
    EXPECT_TRUE(lastIn(Event_4001_C::LEAVE_ITEMS)
                    .mentions("Items left in the open often disappear very quickly.  Are you sure"));
    EXPECT_EQ(partykit::holdings(ann).pack, (std::vector<std::string>{"Rope"}));
    // The whole event advanced the world clock by exactly 60 ticks.
    EXPECT_EQ(gameworld->getClock().getTicks(), before + 60);
}

TEST_F(ChestTest, ATrappedChestOnTheScreen)
{
    bl3dPartyChar* she = kit().member("Ann", 0x4, 1, false);
    ASSERT_TRUE(party->addMember(she));
    bl3dPartyChar& ann = *she;
    ann.setMaxHP(100);
    ann.setCurHP(100);
    auto ev = event(makeChest(1, 0, 75, {kit().helm}));
    watch([&] { return ev->getState(); });
    // 'o' then F1 has Ann open the chest, and SPACE passes the spikes' message. 't' takes the
    // Helm, and SPACE ends the event with nothing left.
    script({SDLK_o, SDLK_F1, SDLK_SPACE, SDLK_t, SDLK_SPACE});
    EXPECT_EQ(ev->invoke(&iface), 0);
    const Shown menu = shown(0);
    EXPECT_TRUE(menu.has("Before you is a small chest.  What will you do?"));
    for (const char* option : {"(P)ick Lock", "(C)ast Trip Trap", "(O)pen it", "(B)ash it", "(L)eave"})
        EXPECT_TRUE(menu.has(option)) << option;
    EXPECT_TRUE(lastIn(Event_4001_C::WHO_OPENS).has("(F1-F8) for Character"));
    EXPECT_TRUE(lastIn(Event_4001_C::TRAP_SPRUNG + 1).has("Large spikes leap out at Ann, hurting her severely!"));
    EXPECT_TRUE(lastIn(Event_4001_C::FOUND).has("Ann, you find 75 pieces of gold, and the following items!"));
    EXPECT_TRUE(lastIn(Event_4001_C::NONE_REMAIN).has("No items remain."));
    EXPECT_EQ(partykit::holdings(ann).pack, (std::vector<std::string>{"Helm"}));
    EXPECT_EQ(ann.getGold(), 75);
    EXPECT_LT(ann.getCurHP(), 100);

    // Left at the menu: result 1, nothing taken.
    auto left = event(makeChest(2, 0, 75, {kit().sword}));
    watch([&] { return left->getState(); });
    script({SDLK_l});
    // The event is left at the menu, so trap 2 never springs and Ann's gold stays at 75.
    EXPECT_EQ(left->invoke(&iface), 1);
    EXPECT_EQ(ann.getGold(), 75);
}

} // namespace
