// The casting frame that every spell shares: what a cast costs and when,
// the fizzles, an item as the actor, usable without side effects, the pick
// of a target, dice, how uses are queued, and the sounds.
#include "SpellTest.h"

#include "actions/Attributes.h"
#include "rules/Item.h"
#include "rules/ItemType.h"
#include "rules/TagKeys.h"

namespace {

// Adds nothing to SpellTest; gtest builds a fresh fixture for each TEST_F, so no test sees
// another's caster, world values or scripted rolls.
class SpellFrameTest : public SpellTest {};

// Call Sprite costs 2 and draws one duration roll after the fizzle roll.
TEST_F(SpellFrameTest, ACastCostsItsPointsOnlyWhenItGoesAheadOrFizzles) {
    // One row per way a cast of Call Sprite can end: the caster's points, the Fizzle attribute,
    // the world's magic state and the scripted fizzle roll, then the points, message and sound
    // that should follow.
    struct Case {
        const char* what;
        int32_t sp;
        int32_t fizzleAttr;
        int32_t magState;
        int fizzleRoll;
        int32_t spAfter;
        const char* said;
        const char* sound;
    };
    const Case cases[] = {
        {"exactly enough", 2, 0, 0, NO_FIZZLE, 0, "#2Mira#0 casts Call Sprite...\n", "S_Perception_Cast"},
        {"one point short", 1, 0, 0, NO_FIZZLE, 1,
         "#2Mira#0 tries to cast Call Sprite, but has not the necessary energy!\n", "S_Perception_Fizz"},
        {"clouded mind", 9, 1, 0, NO_FIZZLE, 9, "#2Mira#0 tries to cast Call Sprite, but her mind is clouded!\n",
         "S_Perception_Fizz"},
        {"the 5% roll", 9, 0, 0, FIZZLES, 7, "#2Mira#0 tries to cast Call Sprite, but the spell fizzles!\n",
         "S_Perception_Fizz"},
        {"anti-magic", 9, 0, MAGSTATE_NO_MAGIC, NO_FIZZLE, 7,
         "#2Mira#0 tries to cast Call Sprite, but the spell fizzles!\n", "S_Perception_Fizz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old kit is destroyed before the new one is built, so each case starts from an empty
        // world rather than from the previous case's sounds and lit values.
        kit.reset();
        kit = std::make_unique<FightKit_C>();
        bl3dPartyChar* mira = mage("Mira", c.sp);
        mira->getTagList()->setInt(tagkey::Fizzle, c.fizzleAttr);
        setWorld(tagkey::MagState1, c.magState);
        // The second value feeds the duration roll that the comment above the test names.
        vell::scriptGameRand({c.fizzleRoll, 100});
        // Every row answers 0, including those that fizzle or lack points; only the dead caster
        // below answers -1.
        EXPECT_EQ(cast("CASP", mira), 0);
        // The clouded mind stops the cast before paying (9 stays 9), while the 5% roll and
        // anti-magic still charge 2 (9 becomes 7); one point short pays nothing.
        EXPECT_EQ(mira->getCurSP(), c.spAfter);
        EXPECT_EQ(said(), c.said);
        // An ASSERT, so that sounds[0] is never read from an empty vector.
        ASSERT_EQ(kit->env.sounds.size(), 1u);
        EXPECT_EQ(kit->env.sounds[0], c.sound);
        // Only a cast that went ahead lights anything.
        EXPECT_EQ(world(tagkey::MagLt1), c.spAfter == 0 ? 1 : 0);
    }
}

// A caster at 0 hit points is refused before any cost, sound or light.
TEST_F(SpellFrameTest, ADeadCasterCastsNothingAndPaysNothing) {
    bl3dPartyChar* mira = mage("Mira", 10);
    mira->setCurHP(0);
    EXPECT_EQ(cast("CASP", mira), -1);
    EXPECT_EQ(mira->getCurSP(), 10);
    EXPECT_TRUE(kit->env.sounds.empty());
    EXPECT_EQ(world(tagkey::MagLt1), 0);
}

TEST_F(SpellFrameTest, AnItemPaysWithOneChargeNeverRollsTheFizzleButMeetsAntiMagic) {
    bl3dPartyChar* mira = mage("Mira", 10);
    bl3dItemType* wandType = kit->gearType("Wand", 1 << SLOT_MISC, {});
    // Without this flag the item's charges would not be what pays for the cast.
    wandType->setFlags(ITEMF_CHARGES);
    bl3dItem* wand = kit->give(mira, wandType, SLOT_MISC);
    ASSERT_NE(wand, nullptr);
    wand->setCharges(5);

    // A roll that would fizzle a creature's cast: an item does not roll it.
    vell::scriptGameRand({FIZZLES, 100});
    // FIZZLES would stop a creature; the wand's cast goes ahead, takes one charge (5 to 4) and
    // leaves the wearer's 10 points alone.
    EXPECT_EQ(castBy(new bl3dItemActor(mira, SLOT_MISC), spell("CASP")), 0);
    EXPECT_EQ(said(), "#2Mira#0 casts Call Sprite...\n");
    EXPECT_EQ(wand->getCharges(), 4);
    EXPECT_EQ(mira->getCurSP(), 10);

    // Anti-magic stops it; the charge goes, the wearer's points stay.
    setWorld(tagkey::MagState1, MAGSTATE_NO_MAGIC);
    // Anti-magic still fizzles an item's cast, and the charge is spent anyway (4 to 3).
    EXPECT_EQ(castBy(new bl3dItemActor(mira, SLOT_MISC), spell("CASP")), 0);
    EXPECT_EQ(said(), "#2Mira#0 tries to cast Call Sprite, but the spell fizzles!\n");
    EXPECT_EQ(wand->getCharges(), 3);
    EXPECT_EQ(mira->getCurSP(), 10);

    // The last charge never pays.
    setWorld(tagkey::MagState1, 0);
    wand->setCharges(1);
    // With one charge left the use is refused with the item's own message, and the charge count
    // stays at 1.
    EXPECT_EQ(castBy(new bl3dItemActor(mira, SLOT_MISC), spell("CASP")), 0);
    EXPECT_EQ(said(), "#2Mira#0 tries to use Wand (1), but it has not the necessary energy!\n");
    EXPECT_EQ(wand->getCharges(), 1);
}

TEST_F(SpellFrameTest, UsableChangesNothingAndSaysNoToCastsThatCannotWork) {
    bl3dPartyChar* mira = mage("Mira", 10);
    // Three fizzling rolls are queued and their count is remembered, so any roll that usable draws
    // shows up at the check after the calls.
    vell::scriptGameRand({FIZZLES, FIZZLES, FIZZLES});
    const size_t rollsBefore = vell::scriptedGameRandLeft();
    // A marker text: any message that usable wrote would replace it.
    text.set("untouched");

    EXPECT_TRUE(spell("CASP")->usable(mira, 500)); // range 0: any distance
    // MIPH reaches 30 but not 40, so its range lies somewhere from 30 to 39.
    EXPECT_TRUE(spell("MIPH")->usable(mira, 30));
    EXPECT_FALSE(spell("MIPH")->usable(mira, 40));
    EXPECT_EQ(mira->getCurSP(), 10);
    EXPECT_TRUE(kit->env.sounds.empty());
    EXPECT_EQ(vell::scriptedGameRandLeft(), rollsBefore);
    EXPECT_EQ(said(), "untouched");

    // Mind Drain needs exactly 9 points: 8 is refused, 9 accepted.
    mira->setCurSP(8); // Mind Drain costs 9
    EXPECT_FALSE(spell("MIND")->usable(mira, 10));
    mira->setCurSP(9);
    EXPECT_TRUE(spell("MIND")->usable(mira, 10));
    // Each blocking state is set and then cleared before the next, so each refusal has a single
    // cause.
    setWorld(tagkey::MagState1, MAGSTATE_NO_MAGIC);
    EXPECT_FALSE(spell("CASP")->usable(mira, 0));
    setWorld(tagkey::MagState1, 0);
    mira->getTagList()->setInt(tagkey::Fizzle, 1);
    EXPECT_FALSE(spell("CASP")->usable(mira, 0));
    mira->getTagList()->setInt(tagkey::Fizzle, 0);
    mira->setConditions(COND_POISONED); // poison does not stop a caster
    EXPECT_TRUE(spell("CASP")->usable(mira, 0));
    mira->setConditions(COND_STUNNED);
    EXPECT_FALSE(spell("CASP")->usable(mira, 0));
    // None of the usable calls spent a point: Mira still has the 9 she was given.
    EXPECT_EQ(mira->getCurSP(), 9);
}

TEST_F(SpellFrameTest, PickTargetFindsALivingMonsterWithinRange) {
    bl3dMonsterType* gnoll = beast();
    // Groups at distances 10, 50 and 20; range 40 then splits the reachable near and dead groups
    // from the far one.
    bl3dMonsterList* near = kit->addGroup(gnoll, 3, 10);
    bl3dMonsterList* far = kit->addGroup(beast("Troll"), 2, 50);
    bl3dMonsterList* dead = kit->addGroup(beast("Bat"), 2, 20);
    for (uint32_t i = 0; i < dead->getSize(); ++i)
        dead->getMonster(static_cast<int>(i))->setCurHP(0);
    // A list built with a count of 0, which pickTarget reports as PICK_GONE, the same as a null
    // list.
    bl3dMonsterList gone(1, gnoll, 0);
    int status = -1;

    // Roll 1 picks monster 1 of the near group directly.
    vell::scriptGameRand({1});
    EXPECT_EQ(bl3dSpell::pickTarget(10, near, &status), near->getMonster(1));
    EXPECT_EQ(status, PICK_OK);
    // The drawn one is dead: the first living one.
    near->getMonster(2)->setCurHP(0);
    // Roll 2 draws monster 2, which has just died, so the pick falls back to the first living one,
    // monster 0.
    vell::scriptGameRand({2});
    EXPECT_EQ(bl3dSpell::pickTarget(10, near, &status), near->getMonster(0));
    EXPECT_EQ(bl3dSpell::pickTarget(0, far, &status), far->getMonster(0)) << "range 0 reaches any distance";
    EXPECT_EQ(bl3dSpell::pickTarget(40, far, &status), nullptr);
    EXPECT_EQ(status, PICK_OUT_OF_RANGE);
    EXPECT_EQ(bl3dSpell::pickTarget(40, dead, &status), nullptr);
    EXPECT_EQ(status, PICK_NONE_ALIVE);
    EXPECT_EQ(bl3dSpell::pickTarget(40, &gone, &status), nullptr);
    EXPECT_EQ(status, PICK_GONE);
    EXPECT_EQ(bl3dSpell::pickTarget(40, nullptr, &status), nullptr);
    EXPECT_EQ(status, PICK_GONE);
}

TEST_F(SpellFrameTest, RollDiceAddsItsRollsAndRollsNothingForNoDice) {
    vell::scriptGameRand({0, 5, 11});
    // The scripted values 0, 5 and 11 come out as faces 1, 6 and 6, for a total of 13.
    EXPECT_EQ(bl3dSpell::rollDice(3, 6), 1 + 6 + 6);
    // One value is queued; zero and negative dice counts leave it unread, so exactly one remains
    // at the end.
    vell::scriptGameRand({7});
    EXPECT_EQ(bl3dSpell::rollDice(0, 6), 0);
    EXPECT_EQ(bl3dSpell::rollDice(-2, 6), 0);
    EXPECT_EQ(vell::scriptedGameRandLeft(), 1u);
}

TEST_F(SpellFrameTest, EnqueueResolvesTargetsByPositionAndWantsItsContextValues) {
    bl3dPartyChar* mira = mage("Mira");
    bl3dPartyChar* bo = mage("Bo");
    bl3dMonsterList* first = kit->addGroup(beast(), 1, 10);
    bl3dMonsterList* second = kit->addGroup(beast("Troll"), 1, 30);
    bl3dMonster* orc = first->getMonster(0);
    int32_t x = 4, y = 7;
    // Slot 0 must reach each entry's text, slots 1 and 2 the portal's square, and slot 1 alone the
    // summon's extra.
    void* context[3] = {&text, &x, &y};
    // The dynamic_cast yields null both when enqueue builds nothing and when it builds something
    // other than a SpellUse_S.
    auto use = [&](const char* code, bl3dCharacter* who, int index, int n) {
        return dynamic_cast<SpellUse_S*>(spell(code)->enqueue(new bl3dActor(who), index, n, context));
    };
    struct Case {
        const char* code;
        bl3dCharacter* who;
        int index;
        int n;
        bool built;
        void* target;
    };
    // n is how many context values are offered; each spell refuses to build an entry when given
    // fewer than it wants.
    const Case cases[] = {
        {"SIST", mira, 1, 1, true, second},   // targeted: the group at the position
        {"SIST", mira, 5, 1, true, nullptr},  // past the end: no group
        {"SIST", orc, 1, 1, true, bo},        // a monster aims at a member
        {"SIST", mira, 0, 0, false, nullptr}, // no context value
        {"PUFO", mira, 0, 2, false, nullptr}, // targeted-3 wants three
        {"PUFO", mira, 0, 3, true, first},
        {"MAPO", mira, 0, 2, false, nullptr}, // the portal wants three
        {"SPCO", mira, 0, 1, false, nullptr}, // no target-2 wants two
        {"SPCO", mira, 0, 2, true, nullptr},
        {"HOSP", mira, 0, 0, false, nullptr},
        {"CASP", nullptr, 0, 1, false, nullptr}, // nobody casts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " n=" + std::to_string(c.n));
        SpellUse_S* u = use(c.code, c.who, c.index, c.n);
        EXPECT_EQ(u != nullptr, c.built);
        if (u) {
            EXPECT_EQ(u->target, c.target);
            EXPECT_EQ(u->text, &text);
            // These entries are never cast, so each is freed through its spell.
            spell(c.code)->freeEntry(u);
        }
    }
    // The portal keeps the square; a summon keeps the distance.
    SpellUse_S* portal = use("MAPO", mira, 0, 3);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->x, 4);
    EXPECT_EQ(portal->y, 7);
    spell("MAPO")->freeEntry(portal);
    // With two values the summon keeps x (4) as its extra.
    SpellUse_S* summon = use("WOLF", orc, 0, 2);
    ASSERT_NE(summon, nullptr);
    EXPECT_EQ(summon->extra, 4);
    spell("WOLF")->freeEntry(summon);
}

TEST_F(SpellFrameTest, ATargetThatCannotBeResolvedCostsNothing) {
    bl3dPartyChar* mira = mage("Mira", 100);
    bl3dMonsterList gone(1, beast(), 0);
    for (const char* code : {"SIST", "MIPH", "MIND", "SPFI", "VAMP"}) {
        SCOPED_TRACE(code);
        // Two clean rolls per spell, one for each cast, so neither cast could fail on a fizzle.
        vell::scriptGameRand({NO_FIZZLE, NO_FIZZLE});
        EXPECT_EQ(cast(code, mira, &gone), -1);
        EXPECT_EQ(cast(code, mira, nullptr), -1);
        // Neither unresolvable target cost any of Mira's 100 points.
        EXPECT_EQ(mira->getCurSP(), 100);
    }
    // A monster's record naming a member who left: nobody is struck in
    // that member's place, and nothing is paid.
    bl3dMonster* gnoll = kit->addGroup(beast("Gnoll", 20, 50), 1, 10)->getMonster(0);
    bl3dPartyChar stranger("Stranger");
    // Mira can never save, so the Fizzle checks below would show it if the stranger's spell landed
    // on her in his place.
    mira->setClassId(NEVER_SAVES);
    vell::scriptGameRand({NO_FIZZLE, 5, 5});
    EXPECT_EQ(cast("MIPH", gnoll, &stranger, 10), -1);
    // The gnoll keeps all 50 of its points.
    EXPECT_EQ(gnoll->getCurSP(), 50);
    EXPECT_EQ(intAttribute(mira, tagkey::Fizzle), 0);
    EXPECT_EQ(intAttribute(&stranger, tagkey::Fizzle), 0);
}

TEST_F(SpellFrameTest, TheSoundFollowsTheSpellsFamily) {
    const std::pair<const char*, const char*> cases[] = {
        {"CASP", "S_Perception_Cast"}, {"WOLF", "S_Summoning_Cast"}, {"SIST", "S_Damage_Cast"},
        {"MIND", "S_Damage_Cast"},     {"TRTR", "S_Misc_Cast"},      {"MAPO", "S_Misc_Cast"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(spell(c.first)->castSound(), c.second) << c.first;
        std::string fizz = c.second;
        // The fizzle sound is the cast sound's name with its last four letters swapped:
        // S_Damage_Cast becomes S_Damage_Fizz.
        fizz.replace(fizz.size() - 4, 4, "Fizz");
        EXPECT_EQ(spell(c.first)->fizzleSound(), fizz) << c.first;
    }
}

} // namespace
