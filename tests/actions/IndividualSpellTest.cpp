// The spells with rules of their own, each with its main path and its
// refusals.
#include "SpellTest.h"

#include "actions/Attributes.h"
#include "actions/IndividualSpells.h"
#include "rules/Party.h"
#include "rules/TagKeys.h"

namespace {

// Fixture that adds two helpers to SpellTest: one places a monster group at a given distance in
// enemyList, the other reads back where a group stands.
class IndividualSpellTest : public SpellTest {
protected:
    // Builds n copies of the named beast with 20 as the second argument to beast(), which is the
    // hit-point figure later checks start from (a gnoll reads 20, or 13 after a 7-point drain).
    // sp, kind and illusion pass straight through, and insertGroup places the new group at the
    // given distance.
    bl3dMonsterList* group(const char* name, int n, int distance, int32_t sp = 0, int32_t kind = 0, int illusion = 0) {
        return enemyList.insertGroup(new bl3dMonsterList(n, beast(name, 20, sp, kind), illusion), distance);
    }
    // Asks enemyList directly, so Push Foes and Draw Foes are checked against the list's own
    // record of each group's distance.
    int distanceOf(const bl3dMonsterList* g) const { return enemyList.distanceOf(g); }
};

// Mind Phazing covers three cases: a hit sets the target's Fizzle tag and queues one reset five
// ticks on, a target at 40 feet is refused, and a member whose mind is clouded is stopped before
// paying anything.
TEST_F(IndividualSpellTest, MindPhazingCloudsAMindUntilTheReset) {
    bl3dPartyChar* mira = mage("Mira", 100);
    bl3dMonsterList* g = group("Gnoll", 1, 20, 30);
    EXPECT_EQ(castOk("MIPH", mira, g, {0, 0, 0}), 0); // the pick, two saves
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Phazing at a #4Gnoll#0, phazing his mind!\n");
    EXPECT_EQ(intAttribute(g->getMonster(0), tagkey::Fizzle), 1);
    // The reset is queued exactly once, at now() + 5; a second entry or a different time fails the
    // comparison.
    EXPECT_EQ(queuedAt(EVENT_ID_FIZZLE_RESET), std::vector<uint32_t>{now() + 5});
    // Beyond 30 feet.
    bl3dMonsterList* far = group("Imp", 1, 40, 30);
    // At 40 feet the cast is out of range, so the Imp's Fizzle tag stays 0.
    castOk("MIPH", mira, far);
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Phazing at an #4Imp#0, but it is out of range!\n");
    EXPECT_EQ(intAttribute(far->getMonster(0), tagkey::Fizzle), 0);

    // A monster clouds a member's mind: the member casts nothing.
    bl3dPartyChar* bo = mage("Bo", 50, NEVER_SAVES, 10, true);
    bl3dMonster* gnoll = g->getMonster(0);
    // The Gnoll was phazed by the first cast, so its Fizzle tag is cleared and it is given spell
    // points before it can cast in turn.
    gnoll->getTagList()->setInt(tagkey::Fizzle, 0);
    gnoll->setMaxSP(30);
    gnoll->setCurSP(30);
    // The trailing 20 is the distance handed to the cast, within the 30-foot reach; Bo never
    // saves, so the phazing lands.
    castOk("MIPH", gnoll, bo, {0, 0}, 20);
    EXPECT_EQ(said(), "A #4Gnoll#0 casts Mind Phazing at #2Bo#0, phazing his mind!\n");
    castOk("CASP", bo);
    EXPECT_EQ(said(), "#2Bo#0 tries to cast Call Sprite, but his mind is clouded!\n");
    // Bo still has his 50 points: a clouded caster's attempt costs nothing.
    EXPECT_EQ(bo->getCurSP(), 50);
}

TEST_F(IndividualSpellTest, MindDrainAndSpiritFistTakeSpellPoints) {
    bl3dPartyChar* mira = mage("Mira", 100, 0x100, 3);
    mira->setMaxSP(105);
    bl3dMonsterList* g = group("Gnoll", 1, 20, 2);
    bl3dMonster* gnoll = g->getMonster(0);
    // Whatever the roll, there are only 2 to drain.
    castOk("MIND", mira, g, {0, 0, 3, 3, 3});
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Drain at a #4Gnoll#0, draining 2 spell points!\n");
    EXPECT_EQ(gnoll->getCurSP(), 0);
    // 100 - 9 for the cast + 2 drained = 93.
    EXPECT_EQ(mira->getCurSP(), 100 - 9 + 2);
    // A target already below 0 gives nothing and takes nothing.
    gnoll->setCurSP(-5);
    castOk("MIND", mira, g);
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Drain at a #4Gnoll#0, but it has no effect!\n");
    EXPECT_EQ(gnoll->getCurSP(), -5);
    // The drained points stop at the caster's maximum.
    gnoll->setMaxSP(40);
    gnoll->setCurSP(40);
    mira->setCurSP(100);
    // 15 is drained, so the Gnoll goes 40 → 25. Mira has 100 - 9 = 91, and 91 + 15 = 106 is capped
    // at her maximum of 105.
    castOk("MIND", mira, g, {0, 0, 3, 3, 3}); // 4 + 4 + 4 + level 3
    EXPECT_EQ(gnoll->getCurSP(), 25);
    EXPECT_EQ(mira->getCurSP(), 105);
    // Spirit Fist takes everything and gives nothing.
    castOk("SPFI", mira, g);
    EXPECT_EQ(said(), "#2Mira#0 casts Spirit Fist at a #4Gnoll#0, draining 25 spell points!\n");
    EXPECT_EQ(gnoll->getCurSP(), 0);
    // Spirit Fist takes all 25 of the Gnoll's points and gives Mira none back: 105 - 25 = 80.
    EXPECT_EQ(mira->getCurSP(), 80);
}

// Mira is level 1. Rolls of 1 give 2 + 2 + 2 + 1 = 7, which takes the Gnoll from 20 to 13.
TEST_F(IndividualSpellTest, VampireSuctionDrainsHitPoints) {
    bl3dPartyChar* mira = mage("Mira", 100, 0x100, 1);
    bl3dMonsterList* g = group("Gnoll", 1, 20);
    bl3dMonster* gnoll = g->getMonster(0);
    castOk("VAMP", mira, g, {0, 0, 1, 1, 1}); // 2 + 2 + 2 + level 1
    EXPECT_EQ(said(), "#2Mira#0 casts Vampire Suction at a #4Gnoll#0, draining 7 hit points!\n");
    EXPECT_EQ(gnoll->getCurHP(), 13);
    EXPECT_EQ(mira->getCurHP(), 30) << "already at full health";
    gnoll->setCurHP(3);
    mira->setCurHP(10);
    // Rolls of 7 give 8 + 8 + 8 + 1 = 25, but the Gnoll has only 3 hit points. So 3 are drained,
    // the Gnoll drops to 0 and Mira rises from 10 to 13.
    castOk("VAMP", mira, g, {0, 0, 7, 7, 7});
    EXPECT_EQ(gnoll->getCurHP(), 0);
    EXPECT_EQ(mira->getCurHP(), 13);
}

// Bo is set to 0 hit points before any cast, so every spell in the table lands on a dead target.
TEST_F(IndividualSpellTest, AMonstersSpellAtOneMemberGoesWhereItWasAimedAliveOrDead) {
    bl3dPartyChar* ada = mage("Ada", 40, NEVER_SAVES);
    bl3dPartyChar* bo = mage("Bo", 40, NEVER_SAVES, 10, true);
    bl3dMonster* gnoll = group("Gnoll", 1, 10, 500)->getMonster(0);
    gnoll->setMaxSP(500);
    bo->setCurHP(0);
    // Each spell reaches dead Bo, never Ada in his place (saves, then
    // dice). The drains take only what Bo has: spell points, but no hit
    // points.
    struct Case {
        const char* code;
        std::vector<int> rolls;
        const char* said;
        int32_t boSP;
    };
    // The cases run in order and share Bo's state. Mind Drain leaves 36 of his 40 points, Spirit
    // Fist then takes those 36, and Vampire Suction finds no hit points to take.
    const Case cases[] = {
        {"MIPH", {0, 0}, "A #4Gnoll#0 casts Mind Phazing at #2Bo#0, phazing his mind!\n", 40},
        {"MIND", {0, 0, 0, 0}, "A #4Gnoll#0 casts Mind Drain at #2Bo#0, draining 4 spell points!\n", 36},
        {"SPFI", {0}, "A #4Gnoll#0 casts Spirit Fist at #2Bo#0, draining 36 spell points!\n", 0},
        {"VAMP", {0, 0, 0, 0}, "A #4Gnoll#0 casts Vampire Suction at #2Bo#0, but it has no effect!\n", 0},
    };
    for (const Case& c : cases) {
        // The trailing 10 is the distance handed to the cast. castOk returns 0 on a cast that went
        // ahead.
        EXPECT_EQ(castOk(c.code, gnoll, bo, c.rolls, 10), 0) << c.code;
        EXPECT_EQ(said(), c.said);
        EXPECT_EQ(bo->getCurSP(), c.boSP) << c.code;
        EXPECT_EQ(bo->getCurHP(), 0) << c.code;
        EXPECT_EQ(ada->getCurSP(), 40) << c.code;
        EXPECT_EQ(ada->getCurHP(), 30) << c.code;
        EXPECT_EQ(intAttribute(ada, tagkey::Fizzle), 0) << c.code;
        // No member at the place it chose: nothing to strike, nothing paid.
        const int32_t sp = gnoll->getCurSP();
        // With no target the cast returns -1, and the gnoll's points are compared with what it
        // held just before to show nothing was paid.
        EXPECT_EQ(castOk(c.code, gnoll, nullptr, {}, 10), -1) << c.code;
        EXPECT_EQ(gnoll->getCurSP(), sp) << c.code;
        EXPECT_EQ(ada->getCurSP(), 40) << c.code;
        EXPECT_EQ(ada->getCurHP(), 30) << c.code;
    }
    // Bo is checked once, after the loop: the Mind Phazing case left his Fizzle tag set, and the
    // later cases did not clear it.
    EXPECT_EQ(intAttribute(bo, tagkey::Fizzle), 1);
}

// The three Gnolls stand at 40 feet and count as in range; the Imp at 50 feet does not.
TEST_F(IndividualSpellTest, SpiritHammerEmptiesAGroupsSpellPoints) {
    bl3dPartyChar* mira = mage("Mira", 200);
    bl3dMonsterList* g = group("Gnoll", 3, 40, 10);
    // One of the three starts with no points, so the message counts only the 2 that had points to
    // lose.
    g->getMonster(1)->setCurSP(0);
    castOk("SPHA", mira, g);
    EXPECT_EQ(said(), "#2Mira#0 casts Spirit Hammer at some #4Gnolls#0, draining 2 of them\n");
    EXPECT_EQ(g->getMonster(0)->getCurSP(), 0);
    // All three are now at 0, so the second cast reports no effect.
    castOk("SPHA", mira, g);
    EXPECT_EQ(said(), "#2Mira#0 casts Spirit Hammer at some #4Gnolls#0, but it has no effect!\n");
    bl3dMonsterList* far = group("Imp", 1, 50, 10);
    castOk("SPHA", mira, far);
    EXPECT_EQ(said(), "#2Mira#0 casts Spirit Hammer at some #4Imps#0, but they are out of range!\n");
    // A group that left: refused before paying.
    const int32_t sp = mira->getCurSP();
    // This list is never inserted into enemyList, so the spell sees its target as gone. Mira's
    // points are compared with their value before the cast to show she paid nothing.
    bl3dMonsterList gone(1, beast("Bat"), 0);
    castOk("SPHA", mira, &gone);
    EXPECT_EQ(said(), "#2Mira#0 casts Spirit Hammer, but her target is gone!\n");
    EXPECT_EQ(mira->getCurSP(), sp);
}

// The 30 and 40 passed to castOk decide range: the Gnolls placed at 90 feet are hit and the Imps
// placed at 10 feet are refused.
TEST_F(IndividualSpellTest, MindBlowReachesThirtyFeetByTheDistanceItWasGivenAt) {
    bl3dPartyChar* mira = mage("Mira", 200);
    // Where the groups stand when it comes does not count.
    bl3dMonsterList* near = group("Gnoll", 2, 90);
    bl3dMonsterList* far = group("Imp", 2, 10);
    // The dead are not passed over: they roll their saves and count.
    near->getMonster(1)->setCurHP(0);
    // Both Gnolls are phazed, the dead one included.
    castOk("MIBL", mira, near, {}, 30);
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Blow at some #4Gnolls#0, phazing 2 of them!\n");
    EXPECT_EQ(intAttribute(near->getMonster(1), tagkey::Fizzle), 1);
    // One cast queues a single reset, however many targets it phazed.
    EXPECT_EQ(queuedAt(EVENT_ID_FIZZLE_RESET).size(), 1u);
    castOk("MIBL", mira, far, {}, 40);
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Blow at some #4Imps#0, but they are out of range!\n");
    // A monster casts it at the party, the dead included.
    bl3dPartyChar* bo = mage("Bo", 10, NEVER_SAVES);
    bl3dPartyChar* cy = mage("Cy", 10, NEVER_SAVES);
    cy->setCurHP(0);
    bl3dMonster* caster = near->getMonster(0);
    caster->getTagList()->setInt(tagkey::Fizzle, 0);
    caster->setMaxSP(100);
    caster->setCurSP(100);
    castOk("MIBL", caster, nullptr, {}, 50);
    // At 50 feet the party is out of reach; at 20 feet all three members, dead Cy included, are
    // phazed.
    EXPECT_EQ(said(), "#4A#0 Gnoll casts Mind Blow at the party, but they are out of range!\n");
    castOk("MIBL", caster, nullptr, {0, 0, 0, 0, 0, 0}, 20);
    EXPECT_EQ(said(), "A #4Gnoll#0 casts Mind Blow at the party, phazing 3 of them!\n");
    EXPECT_EQ(intAttribute(bo, tagkey::Fizzle), 1);
    EXPECT_EQ(intAttribute(cy, tagkey::Fizzle), 1);
}

// Mira's IQ is set to 20, which is added to each foe's roll; the comment below traces the rolls
// foe by foe.
TEST_F(IndividualSpellTest, MindVortexKillsAffectsOrSparesEachFoe) {
    bl3dPartyChar* mira = mage("Mira", 100);
    mira->getStatBlock()->setBase(STAT_IQ, 20);
    bl3dMonsterList* g = group("Gnoll", 2, 20);
    bl3dMonsterList* u = group("Wraith", 1, 30, 0, 21);
    // Gnoll 1: 4 + 20 = 24, dies. Gnoll 2: 0 + 20 = 20, k = 1: stunned
    // (its save never succeeds). The wraith cannot die outright: k = 0.
    castOk("MIVO", mira, nullptr, {4, 0, 1, 0, 7, 0});
    // Killing one Gnoll and stunning the other gives 1 affected and 1 killed. The Wraith keeps all
    // 20 hit points.
    EXPECT_EQ(said(), "#2Mira#0 casts Mind Vortex, affecting 1 enemies and killing 1 others");
    EXPECT_LT(g->getMonster(0)->getCurHP(), 1);
    EXPECT_TRUE(g->getMonster(1)->isStunned());
    EXPECT_FALSE(g->getMonster(1)->isBlind());
    EXPECT_EQ(u->getMonster(0)->getCurHP(), 20);
    // The stun lasts four ticks and has worn off after the fourth.
    kit->tick();
    kit->tick();
    kit->tick();
    kit->tick();
    EXPECT_FALSE(g->getMonster(1)->isStunned()) << "four ticks";
}

// Holy Spirit makes no narration. It sets five MagState1 bits, gives each matching expiry tag and
// event 9012 a time of now() + 15, and kills the Wraith, the Imp and the illusion Shade while the
// Gnoll keeps 20 hit points.
TEST_F(IndividualSpellTest, HolySpiritPrecludesBanishesAndShieldsForFifteenTicks) {
    bl3dPartyChar* paladin = mage("Pia", 200, 0x20);
    bl3dPartyChar* bo = mage("Bo");
    bl3dMonsterList* undead = group("Wraith", 1, 20, 0, 21);
    bl3dMonsterList* demons = group("Imp", 1, 20, 0, 22);
    bl3dMonsterList* ghosts = group("Shade", 1, 30, 0, 0, 1);
    bl3dMonsterList* gnolls = group("Gnoll", 1, 30);
    text.set("old words");
    EXPECT_EQ(castOk("HOSP", paladin), 0);
    EXPECT_EQ(said(), "") << "the spell tells nothing";
    EXPECT_EQ(world(tagkey::MagState1), 0x04 | 0x08 | 0x10 | 0x40 | 0x80);
    for (const char* key : {tagkey::MagExp33, tagkey::MagExp34, tagkey::MagExp35, tagkey::MagExp37, tagkey::MagExp38})
        EXPECT_EQ(static_cast<uint32_t>(world(key)), now() + 15) << key;
    EXPECT_EQ(queuedAt(9012), std::vector<uint32_t>{now() + 15});
    for (bl3dMonsterList* g : {undead, demons, ghosts})
        EXPECT_LT(g->getMonster(0)->getCurHP(), 1);
    EXPECT_EQ(gnolls->getMonster(0)->getCurHP(), 20);
    // The armour class counts the blessing from the clock's next tick, the
    // caster's as everyone's.
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 10);
    EXPECT_EQ(paladin->getStatBlock()->getCur(STAT_AC), 10);
    // Neither armour class changes until the clock ticks; after one tick both read 2.
    kit->tick();
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 2);
    EXPECT_EQ(paladin->getStatBlock()->getCur(STAT_AC), 2);
    for (int i = 1; i < 15; ++i)
        kit->tick();
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 10);
    // Without a narration buffer's worth of context nothing is queued.
    EXPECT_EQ(spell("HOSP")->makeEntry(new bl3dActor(paladin), nullptr, 0, nullptr), nullptr);
}

// Spell Compiler does two things. It sets three Percep1 bits that expire in 500 ticks, through
// MagExp21 and event 9011. It also sets MagExp32 to now() + FOR_GOOD, which queues no 9012 event
// and leaves MagState1 untouched.
TEST_F(IndividualSpellTest, SpellCompilerRaisesOneShieldForGood) {
    constexpr uint32_t FOR_GOOD = 1073741823;
    bl3dPartyChar* mira = mage("Mira", 200);
    bl3dPartyChar* bo = mage("Bo");
    castOk("SPCO", mira, nullptr, {20}); // 500 ticks of sight
    EXPECT_EQ(said(), "#2Mira#0 casts Spell Compiler...\n");
    EXPECT_EQ(world(tagkey::Percep1), 0x01 | 0x08 | 0x10);
    EXPECT_EQ(static_cast<uint32_t>(world(tagkey::MagExp21)), now() + 500);
    EXPECT_EQ(queuedAt(9011), std::vector<uint32_t>{now() + 500});
    EXPECT_EQ(world(tagkey::MagState1), 0) << "the shield's bit is left alone";
    EXPECT_EQ(static_cast<uint32_t>(world(tagkey::MagExp32)), now() + FOR_GOOD);
    EXPECT_TRUE(queuedAt(9012).empty());
    // The caster's armour class counts the shield at once, the others' from
    // the clock's next tick.
    EXPECT_EQ(mira->getStatBlock()->getCur(STAT_AC), 7);
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 10);
    kit->tick();
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 7);
    // A second cast does not stack: the one shield is replaced.
    castOk("SPCO", mira, nullptr, {100});
    kit->tick();
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 7);
    // 1000 ticks outlast both sights, but the shield stays, since its expiry was set FOR_GOOD
    // ticks ahead.
    for (int i = 0; i < 1000; ++i)
        kit->tick();
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 7) << "long after the sight has gone";
    // Cast by a monster, it shields the party all the same, and its line
    // names the caster in a party member's words.
    bl3dMonster* gnoll = enemyList.insertGroup(new bl3dMonsterList(1, beast(), 0), 20)->getMonster(0);
    gnoll->setMaxSP(100);
    gnoll->setCurSP(100);
    castOk("SPCO", gnoll, nullptr, {100});
    EXPECT_EQ(said(), "#2Gnoll#0 casts Spell Compiler...\n");
    kit->tick();
    EXPECT_EQ(bo->getStatBlock()->getCur(STAT_AC), 7);
}

// The last two arguments to castOk are the destination. Only the visited square (3,4) on the 10 ×
// 8 map works: the unvisited (5,5) and the off-map (12,-3) both fizzle.
TEST_F(IndividualSpellTest, MagiciansPortalGoesOnlyWhereThePartyHasBeen) {
    bl3dPartyChar* mira = mage("Mira", 100);
    FakeActionEnv_C& env = kit->actionEnv;
    env.hasMap = true;
    env.width = 10;
    env.height = 8;
    env.visited = {{3, 4}};
    castOk("MAPO", mira, nullptr, {}, 3, 4);
    EXPECT_EQ(said(), "Mira casts Magician's Portal...\n");
    EXPECT_EQ(std::make_pair(env.partyX, env.partyY), std::make_pair(3, 4));
    castOk("MAPO", mira, nullptr, {}, 5, 5);
    EXPECT_EQ(said(), "Mira casts Magician's Portal, but it fizzles!\n");
    castOk("MAPO", mira, nullptr, {}, 12, -3);
    EXPECT_EQ(said(), "Mira casts Magician's Portal, but it fizzles!\n");
    EXPECT_EQ(std::make_pair(env.partyX, env.partyY), std::make_pair(3, 4));
    // Each of the three casts cost 15, the two that fizzled included.
    EXPECT_EQ(mira->getCurSP(), 100 - 3 * 15);
}

TEST_F(IndividualSpellTest, PushAndDrawFoesMoveTheChosenGroup) {
    bl3dPartyChar* mira = mage("Mira", 200);
    bl3dMonsterList* gnolls = group("Gnoll", 1, 30);
    bl3dMonsterList* imps = group("Imp", 1, 120);
    // Push Foes moves the Gnolls from 30 to 90 feet, but the Imps at 120 do not move. Draw Foes
    // then brings the Gnolls from 90 to 10 feet.
    castOk("PUFO", mira, gnolls);
    EXPECT_EQ(said(), "#2Mira#0 casts Push Foes at some #4Gnolls#0, pushing them back!");
    EXPECT_EQ(distanceOf(gnolls), 90);
    castOk("PUFO", mira, imps);
    EXPECT_EQ(distanceOf(imps), 120);
    castOk("DRFO", mira, gnolls);
    EXPECT_EQ(said(), "#2Mira#0 casts Draw Foes at some #4Gnolls#0, drawing them forward!");
    EXPECT_EQ(distanceOf(gnolls), 10);
    // A monster's target is a party member, so its spell moves the first
    // group of the fight, whichever group the caster stands in.
    bl3dMonster* imp = imps->getMonster(0);
    imp->setMaxSP(100);
    imp->setCurSP(100);
    // The Imp aims at Mira, yet the Gnolls move both times and the Imps stay at 120 feet.
    castOk("PUFO", imp, mira, {}, 120);
    EXPECT_EQ(said(), "#2Imp#0 casts Push Foes at some #4Gnolls#0, pushing them back!");
    EXPECT_EQ(distanceOf(gnolls), 90);
    EXPECT_EQ(distanceOf(imps), 120);
    castOk("DRFO", imp, mira, {}, 120);
    EXPECT_EQ(said(), "#2Imp#0 casts Draw Foes at some #4Gnolls#0, drawing them forward!");
    EXPECT_EQ(distanceOf(gnolls), 10);
    EXPECT_EQ(distanceOf(imps), 120);
    // No group left at all.
    enemyList.clear();
    castOk("DRFO", mira, nullptr);
    EXPECT_EQ(said(), "#2Mira#0 casts Draw Foes ...");
}

TEST_F(IndividualSpellTest, GhostWallOpensOnlyARealWallInsideTheMap) {
    // On the 5 × 5 map the party stands at (2,2) facing 0. The listed wall, at (2,3) and facing
    // 180, is the one directly ahead.
    bl3dPartyChar* mira = mage("Mira", 200, 0x300);
    FakeActionEnv_C& env = kit->actionEnv;
    env.hasMap = true;
    env.width = 5;
    env.height = 5;
    env.partyX = 2;
    env.partyY = 2;
    env.facing = 0;
    env.walls = {{2, 3, 180}}; // the wall is the northern neighbour's
    // Both spell codes give the same three results, and SCOPED_TRACE tags each failure with the
    // code that caused it.
    for (const char* code : {"GHWA", "OPWA"}) {
        SCOPED_TRACE(code);
        setWorld(tagkey::WalkThrough, 0);
        env.partyY = 2;
        castOk(code, mira);
        EXPECT_EQ(said(), std::string("#2Mira#0 casts ") + spell(code)->name().c_str() +
                              ", and the wall begins to flicker out of existence!\n");
        // WalkThrough is set to 1 only after the wall opens.
        EXPECT_EQ(world(tagkey::WalkThrough), 1);
        // From row 4, the square ahead lies off the map, so the message says the wall cannot be
        // opened.
        env.partyY = 4; // the last row: north leaves the map
        setWorld(tagkey::WalkThrough, 0);
        castOk(code, mira);
        EXPECT_EQ(said(), std::string("#2Mira#0 casts ") + spell(code)->name().c_str() +
                              ", but the mystical energies cannot open this wall\n");
        env.partyY = 1; // nothing ahead
        castOk(code, mira);
        EXPECT_EQ(said(), std::string("#2Mira#0 casts ") + spell(code)->name().c_str() + ", but it fizzles!\n");
        EXPECT_EQ(world(tagkey::WalkThrough), 0);
    }
}

} // namespace
