// Stat block: recompute under the conditions, the armour floor, modifier
// expiry, cures, changeMods, the creation roll and the stored form.
#include "RulesTestEnv.h"
#include "rules/StatBlock.h"

namespace {

class StatBlockTest : public RulesTest {
protected:
    // Gives every stat the same base so each penalty can be read off one number, then zeroes the
    // condition stat, which the loop also filled and which would otherwise be read as condition
    // bits.
    void base(int32_t v) {
        for (int i = 0; i < STAT_COUNT; ++i)
            b.setBase(i, v);
        b.setBase(STAT_CONDITIONS, 0);
    }
    bl3dStatBlock b;
};

// One row per mix of conditions, holding the current values that recompute should leave on a base
// of 15.
struct CondCase {
    const char* what;
    int32_t conditions;
    // expected current ST, DX, CN, ATTACK, DAMAGE, EXTRA, IQ
    int32_t st, dx, cn, attack, damage, extra, iq;
};

// From the rows, poison takes 6 from ST and DX and 8 from CN (15 gives 9, 9 and 7) and zeroes
// ATTACK and DAMAGE, and sleep sets DX to 1. Age or withering sets the listed stats to 1 and
// ATTACK and DAMAGE to 0, and wins over poison when both are set.
TEST_F(StatBlockTest, RecomputeAppliesConditionPenalties) {
    const CondCase cases[] = {
        {"none", 0, 15, 15, 15, 15, 15, 15, 15},
        {"stunned (no penalty)", COND_STUNNED, 15, 15, 15, 15, 15, 15, 15},
        {"aged", COND_AGED, 1, 1, 1, 0, 0, 1, 1},
        {"withered", COND_WITHERED, 1, 1, 1, 0, 0, 1, 1},
        {"sleeping", COND_SLEEPING, 15, 1, 15, 15, 15, 15, 15},
        {"poisoned", COND_POISONED, 9, 9, 7, 0, 0, 15, 15},
        {"poisoned and sleeping", COND_POISONED | COND_SLEEPING, 9, 1, 7, 0, 0, 15, 15},
        {"aged and poisoned", COND_AGED | COND_POISONED, 1, 1, 1, 0, 0, 1, 1},
        {"blind, song, hidden, stone", COND_BLIND | COND_SONG | COND_HIDDEN | COND_STONE, 15, 15, 15, 15, 15, 15,
         15},
    };
    for (const CondCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing first keeps the bases and modifiers of one row out of the next.
        b.clear();
        base(15);
        b.setBase(STAT_CONDITIONS, c.conditions);
        b.recompute();
        EXPECT_EQ(b.getCur(STAT_ST), c.st);
        EXPECT_EQ(b.getCur(STAT_DX), c.dx);
        EXPECT_EQ(b.getCur(STAT_CN), c.cn);
        EXPECT_EQ(b.getCur(STAT_ATTACK), c.attack);
        EXPECT_EQ(b.getCur(STAT_DAMAGE), c.damage);
        EXPECT_EQ(b.getCur(STAT_EXTRA_ATTACKS), c.extra);
        EXPECT_EQ(b.getCur(STAT_IQ), c.iq);
        EXPECT_EQ(b.getBase(STAT_ST), 15) << "penalties never touch the base";
    }
}

// Both 4 - 6 and 8 - 8 fall below one and are raised to 1.
TEST_F(StatBlockTest, PoisonNeverTakesAStatBelowOne) {
    b.setBase(STAT_ST, 4);
    b.setBase(STAT_CN, 8);
    b.setBase(STAT_CONDITIONS, COND_POISONED);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 1);
    EXPECT_EQ(b.getCur(STAT_CN), 1);
}

// 10 - 55 gives -45, which is floored to -40.
TEST_F(StatBlockTest, ArmourClassFloorsAtMinusForty) {
    b.setBase(STAT_AC, 10);
    b.addModifier(STAT_AC, -55, 0, MOD_ITEM, 7, 0);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_AC), -40);
    // The second modifier takes the sum to -65, which still shows as -40.
    b.addModifier(STAT_AC, -20, 0, MOD_ITEM, 8, 0);
    b.setBase(STAT_AC, 10); // setBase alone does not clamp; getCur still does
    EXPECT_EQ(b.getCur(STAT_AC), -40);
    b.removeModsByKey(7, 0);
    b.removeModsByKey(8, 0);
    // With both keys removed, the base of 10 shows again, above the floor.
    EXPECT_EQ(b.getCur(STAT_AC), 10);
}

// The +3 is added at tick 1000 for 20 ticks, so it counts through 1019 and is gone from 1020: 10 +
// 3 + 1 = 14, then 10 + 1 = 11.
TEST_F(StatBlockTest, TimedModifierExpiresAtItsEdgeTick) {
    env.now = 1000;
    b.setBase(STAT_ST, 10);
    b.addModifier(STAT_ST, 3, 20, MOD_DEFEND, 0, 0);
    b.addModifier(STAT_ST, 1, 0, MOD_DEFEND, 0, 0); // permanent
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 14);
    env.now = 1019;
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 14) << "one tick before the end";
    env.now = 1020;
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 11) << "gone at tick + duration";
    env.now = 4000000000u;
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 11) << "duration 0 never expires";
}

// The condition values of all modifiers are OR-ed. A cure removes only modifiers whose value is
// exactly its bit, so both SLEEPING ones go and the plain STUNNED one goes, but STUNNED|POISONED
// stays as the one modifier left.
TEST_F(StatBlockTest, ConditionModifiersAreOredAndCuredOnlyWhenExact) {
    b.addModifier(STAT_CONDITIONS, COND_STUNNED | COND_POISONED, 0, MOD_DEFEND, 0, 0);
    b.addModifier(STAT_CONDITIONS, COND_STUNNED, 0, MOD_DEFEND, 0, 0);
    b.addModifier(STAT_CONDITIONS, COND_SLEEPING, 0, MOD_DEFEND, 0, 0);
    b.addModifier(STAT_CONDITIONS, COND_SLEEPING, 0, MOD_DEFEND, 0, 0);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_CONDITIONS), COND_STUNNED | COND_POISONED | COND_SLEEPING);
    b.cureStun();
    b.cureSleep();
    EXPECT_EQ(b.getCur(STAT_CONDITIONS), COND_STUNNED | COND_POISONED) << "0x03 survives the stun cure";
    EXPECT_EQ(b.modsOf(STAT_CONDITIONS).count(), 1);
}

// Base and modifier bits are OR-ed, so the same bit from both shows once. Dropping either source
// alone leaves the bit from the other, and getCur reflects setBase without a fresh recompute.
TEST_F(StatBlockTest, ConditionInBaseAndModifierIsOneBit) {
    b.setBase(STAT_CONDITIONS, COND_BLIND);
    b.addModifier(STAT_CONDITIONS, COND_BLIND, 0, MOD_DEFEND, 0, 0);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_CONDITIONS), COND_BLIND);
    b.setBase(STAT_CONDITIONS, 0);
    EXPECT_EQ(b.getCur(STAT_CONDITIONS), COND_BLIND) << "the modifier's bit stays";
    b.setBase(STAT_CONDITIONS, COND_BLIND);
    b.cureBlind();
    EXPECT_EQ(b.getCur(STAT_CONDITIONS), COND_BLIND) << "the base's bit stays";
}

// 10 + 1 + 10 + 100 = 121. Mode 0 leaves 20 = 10 + 10, with the item suspended and the song
// removed for good. Mode 3 brings the item back for 120, mode 2 then drops the 10 for 110, and
// mode 9 changes nothing.
TEST_F(StatBlockTest, ChangeModsSuspendsResumesAndDrops) {
    b.setBase(STAT_ST, 10);
    b.addModifier(STAT_ST, 1, 0, MOD_SONG, 0, 0);
    b.addModifier(STAT_ST, 10, 0, MOD_TYPE2, 0, 0);
    b.addModifier(STAT_ST, 100, 0, MOD_ITEM, 5, 0);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 121);
    b.changeMods(0);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 20) << "items suspended, song dropped";
    b.changeMods(3);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 120);
    b.changeMods(2);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 110);
    b.changeMods(9);
    b.recompute();
    EXPECT_EQ(b.getCur(STAT_ST), 110);
}

// Valid indices run 0 to 21. Out-of-range setters return -1 and getters return 0, while a valid
// setBase returns its index.
TEST_F(StatBlockTest, IndicesOutOfRangeAreRefused) {
    EXPECT_EQ(b.setBase(22, 5), -1);
    EXPECT_EQ(b.setBase(-1, 5), -1);
    EXPECT_EQ(b.addModifier(22, 1, 0, MOD_ITEM, 0, 0), -1);
    EXPECT_EQ(b.getCur(100), 0);
    EXPECT_EQ(b.getBase(-3), 0);
    EXPECT_EQ(b.setBase(21, 5), 21);
}

TEST_F(StatBlockTest, CreationRollFollowsTheDice) {
    // Two draws per stat for stats 0..5.
    vell::scriptGameRand({0, 0, 5, 5, 1, 2, 3, 4, 0, 5, 2, 2});
    creationStats.clear();
    creationStats.addModifier(STAT_ST, 4, 0, MOD_DEFEND, KEY_CREATION, 0);
    creationStats.addModifier(STAT_IQ, 2, 0, MOD_DEFEND, KEY_RACE, 0);
    // Each pair of draws (a, b) gives 6 + (a + 1) + (b + 1): 0,0 gives 8, 5,5 gives 18 and 3,4
    // gives 15. The roll removes the KEY_CREATION modifier on ST but keeps the KEY_RACE one on IQ,
    // so current IQ is 20.
    creationStats.rollCreation(3);
    EXPECT_EQ(creationStats.getBase(STAT_ST), 8);
    EXPECT_EQ(creationStats.getBase(STAT_IQ), 18);
    EXPECT_EQ(creationStats.getBase(STAT_WI), 11);
    EXPECT_EQ(creationStats.getBase(STAT_DX), 15);
    EXPECT_EQ(creationStats.getBase(STAT_CN), 13);
    EXPECT_EQ(creationStats.getBase(STAT_CH), 12);
    // CO = (IQ + WI + CN + CH + bonus) / 5.0 + 0.5 from current values (IQ 20)
    EXPECT_EQ(creationStats.getBase(STAT_CO), static_cast<int>((20 + 11 + 13 + 12 + 3) / 5.0 + 0.5));
    // CO works out to 59 / 5.0 + 0.5 = 12.3, truncated to 12. LK averages WI, DX, CN and CH: 51 /
    // 4 = 12 by integer division.
    EXPECT_EQ(creationStats.getBase(STAT_LK), (11 + 15 + 13 + 12) / 4);
    EXPECT_EQ(creationStats.getBase(STAT_AC), 10);
    EXPECT_EQ(creationStats.getBase(STAT_EXTRA_ATTACKS), 1);
    // Stats 13, 15, 17 and 19 start at 10, and the other stats listed below start at 0.
    for (int i : {13, 15, 17, 19})
        EXPECT_EQ(creationStats.getBase(i), 10);
    for (int i : {9, 10, 12, 14, 16, 18, 20, 21})
        EXPECT_EQ(creationStats.getBase(i), 0);
    EXPECT_EQ(creationStats.getCur(STAT_ST), 8) << "the (1,0) modifiers are gone";
    EXPECT_EQ(creationStats.getCur(STAT_IQ), 20) << "other keys stay";
    EXPECT_EQ(creationStats.getCur(STAT_AC), 9) << "a DX of 15 gives an armour bonus of 1";
    // A re-roll replaces the armour bonus rather than adding another.
    vell::scriptGameRand({0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0});
    // DX becomes 6 + 6 + 6 = 18, whose armour bonus of 4 replaces the earlier 1, giving AC 6. An
    // all-zero roll then gives DX 8, no bonus and AC 10.
    creationStats.rollCreation(3);
    EXPECT_EQ(creationStats.getCur(STAT_DX), 18);
    EXPECT_EQ(creationStats.getCur(STAT_AC), 6);
    vell::scriptGameRand({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    creationStats.rollCreation(3);
    EXPECT_EQ(creationStats.getCur(STAT_AC), 10);
    // The race's factor counts in halves: IQ 14, WI, CN and Ch 10 give
    // (44 + 18.0) / 5 + 0.5 = 12.9 for a Human, 12, and
    // (44 + 18.5) / 5 + 0.5 = 13.0 for a Half-Elf, 13.
    creationStats.clear();
    for (int i = STAT_ST; i <= STAT_CH; ++i)
        creationStats.setBase(i, 10);
    creationStats.setBase(STAT_IQ, 14);
    creationStats.deriveCreation(18.0f);
    EXPECT_EQ(creationStats.getBase(STAT_CO), 12);
    EXPECT_EQ(creationStats.getBase(STAT_LK), (10 + 10 + 10 + 12) / 4);
    creationStats.deriveCreation(18.5f);
    EXPECT_EQ(creationStats.getBase(STAT_CO), 13);
    // creationStats is not part of the fixture, so it is cleared at both ends so that other tests
    // don't see these values.
    creationStats.clear();
}

TEST_F(StatBlockTest, StoredFormKeepsModifiersInReverseOrder) {
    env.now = 500;
    b.setBase(STAT_ST, 12);
    b.setBase(STAT_CONDITIONS, COND_POISONED);
    // The +2 is added at tick 500 for 40 ticks, so it runs out at 540.
    b.addModifier(STAT_ST, 2, 40, MOD_DEFEND, 9, 1);
    env.now = 510;
    b.addModifier(STAT_ST, -1, 0, MOD_ITEM, 77, 0);
    b.recompute();
    MemStream_C s;
    b.save(s);
    // The expected size grows with the 22 stat slots and the two saved modifiers.
    ASSERT_EQ(s.size(), 88u + 22 * 4 + 2 * 24);
    bl3dStatBlock c;
    ASSERT_TRUE(c.load(s));
    EXPECT_EQ(c.getBase(STAT_ST), 12);
    // 12 + 2 - 1 = 13, less poison's 6, gives 7. load recomputes by itself, with no call needed.
    EXPECT_EQ(c.getCur(STAT_ST), 13 - 6) << "combined, and the poison's penalty at once";
    EXPECT_EQ(c.getCur(STAT_ATTACK), 0);
    const auto& mods = c.modsOf(STAT_ST).mods();
    ASSERT_EQ(c.modsOf(STAT_ST).count(), 2);
    EXPECT_EQ(mods.front().value, 2) << "reversed: the oldest is now first";
    EXPECT_EQ(mods.front().timeAdded, 500u);
    env.now = 540;
    c.recompute();
    // At tick 540 only the permanent -1 and the poison remain: 12 - 1 - 6 = 5.
    EXPECT_EQ(c.getCur(STAT_ST), 12 - 1 - 6) << "the timed one ran out at the same tick";
}

TEST_F(StatBlockTest, DamagedStoredFormsAreRefused) {
    b.setBase(STAT_ST, 12);
    b.addModifier(STAT_ST, 2, 40, MOD_DEFEND, 9, 1);
    MemStream_C s;
    b.save(s);
    const std::vector<uint8_t> good = streamBytes(s);
    // Every strict prefix of a good stored form, the empty one included, must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        MemStream_C t;
        fillStream(t, part);
        bl3dStatBlock c;
        EXPECT_FALSE(c.load(t)) << "cut at " << cut;
    }
    // A node count far beyond the bytes left.
    std::vector<uint8_t> bad = good;
    // Bytes 88 to 91 are overwritten with a node count far larger than the bytes after them can
    // hold.
    bad[88] = 0xff;
    bad[89] = 0xff;
    bad[90] = 0xff;
    bad[91] = 0x0f;
    MemStream_C t;
    fillStream(t, bad);
    bl3dStatBlock c;
    EXPECT_FALSE(c.load(t));
    EXPECT_EQ(c.getBase(STAT_ST), 0) << "a refused block is left cleared";
}

} // namespace
