// The Temple driven by pushed keys through its states: its hours, healing
// wounds, the whole party and the dead, the five cures, the level gains of
// its two class groups and the tithe; the texts shown, the party's hit
// points, conditions, levels, luck and gold, and the game time spent.
#include "TownFixture.h"

#include "rules/PartyChar.h"
#include "rules/StatBlock.h"
#include "rules/TagKeys.h"
#include "screens/CharView.h"
#include "town/Event_1002.h"

namespace {

using namespace town;

// Game time a visit costs just to leave the building; every expected visit time adds it to the
// service's own ticks, so a visit with no paid service returns exactly this.
constexpr int kLeave = 30;

// Each test seats party members, sets the clock, feeds one visit's keys and then reads back the
// recorded displays and the party's state.
class TempleTest : public TownFixture {
protected:
    // Runs one visit with these keys; returns the game time it took.
    uint32_t visit(const std::vector<Step>& keys)
    {
        // A fresh Temple is built for every visit, so no menu state carries over from one visit to
        // the next.
        Event_1002_C temple(&params_);
        // Clears the displays recorded by earlier visits, so shown(0) is always the first display
        // of this visit; the second visit in the opening-hours test therefore counts 3 displays,
        // not 4.
        forget();
        return visitBuilding(temple, keys);
    }
    // Joins key lists end to end, in order, so literal keys can be mixed with the output of
    // digits() when typing a tithe.
    static std::vector<Step> keys(std::initializer_list<std::vector<Step>> parts)
    {
        std::vector<Step> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

TEST_F(TempleTest, ClosedUntilSixAndOpenFromSixUntilMidnight)
{
    // With the 0x4 class bits the member belongs to neither level-gain group; the third argument
    // of join is the level, as the per-level prices below show.
    join("Ann", 0x4);
    // The building is obtained through the map-event factory, the same way the game would create
    // it for this event type.
    std::unique_ptr<Event_C> made = createMapEvent(1002, &params_);
    ASSERT_NE(dynamic_cast<Event_1002_C*>(made.get()), nullptr) << "the game makes the Temple for type 1002";
    EXPECT_EQ(made->typeId(), 1002);

    // One minute before six is still closed: a single SPACE dismisses the closed notice and the
    // visit ends.
    setTime(5, 59);
    EXPECT_EQ(visit({SDLK_SPACE}), uint32_t(kLeave)) << "leaving a closed Temple still takes the leave time";
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown(0).state, Building_C::kClosed);
    EXPECT_TRUE(shown(0).mentions("the Temple is now closed to the public"));
    // After the closed notice, the party is left on square (15, 14).
    EXPECT_EQ(gameworld->getSquareX(), 15);
    EXPECT_EQ(gameworld->getSquareY(), 14);

    setTime(6, 0);
    std::vector<bool> templePic;
    // Records, at every display, whether the Temple picture is the current one; all three displays
    // of the open visit must show it.
    onDisplay([&] { templePic.push_back(iface.curPicNamed("Temple")); });
    visit({SDLK_h, SDLK_ESCAPE, SDLK_ESCAPE});
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown(0).state, Event_1002_C::MENU);
    for (const char* text : {"Welcome to our humble temple.", "How may we assist you in your valiant quest?\n",
                             "(H)eal an Adventurer", "(V)isit with the Redeemer", "(M)editate on the truths of life",
                             "(T)ithe to the Temple", "(F1-F8) to View", "(ESCAPE) to Exit"})
        EXPECT_TRUE(shown(0).has(text)) << text;
    EXPECT_EQ(shown(1).state, Event_1002_C::HEALING_MENU);
    for (const char* text : {"Which of our healing services do you require?", "(H)eal Party", "Heal (W)ounds",
                             "Cure (P)oison", "Remove (B)lindness", "Restore (L)imbs", "Revert (A)ging",
                             "Reanimate (S)tone", "(R)esurrect the Dead", "(ESCAPE) to Cancel"})
        EXPECT_TRUE(shown(1).has(text)) << text;
    EXPECT_EQ(shown(2).state, Event_1002_C::MENU) << "ESC in the healing services goes back to the menu";
    EXPECT_EQ(templePic, (std::vector<bool>{true, true, true}));
}

// Worked prices: 3 missing points cost 3 × 5 = 15 gold and 3 / 4 = 0 ticks; 40 missing cost 200
// gold and 40 / 4 = 10 ticks.
TEST_F(TempleTest, HealingWoundsCostsFiveGoldAPointAndATickPerFourPoints)
{
    struct Case {
        int missing;
        int32_t price;
        uint32_t ticks;
    };
    bl3dPartyChar& ann = join("Ann", 0x4);
    setTime(9);
    for (const Case& c : {Case{3, 15, 0}, Case{40, 200, 10}}) {
        SCOPED_TRACE(c.missing);
        // Max HP is reset on every loop, so each case starts exactly c.missing points below 60.
        ann.setMaxHP(60);
        ann.setCurHP(60 - c.missing);
        // rawAddGold takes a difference, so adding (price − 1 − current) leaves the member exactly
        // one gold short of the offer.
        ann.rawAddGold(c.price - 1 - gold(ann));
        // Short by one: nothing changes, no time passes.
        EXPECT_EQ(visit({SDLK_h, SDLK_w, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_ESCAPE}), uint32_t(kLeave));
        char offer[80];
        std::snprintf(offer, sizeof offer, "To heal Ann fully will cost %d gold.\nWill you pay?", c.price);
        EXPECT_TRUE(lastIn(Event_1002_C::HEAL_OFFER).has(offer));
        EXPECT_TRUE(lastIn(Event_1002_C::HEAL_OFFER).has("(Y)es"));
        EXPECT_TRUE(lastIn(Event_1002_C::HEAL_SHORT)
                        .has("Ann turns away in embarrassment as he realizes he does not have enough funds!"));
        EXPECT_EQ(ann.getCurHP(), 60 - c.missing);
        EXPECT_EQ(gold(ann), c.price - 1);

        // One more gold makes the purse equal to the price, so a successful heal must leave 0,
        // which shows the whole quoted price was taken.
        ann.rawAddGold(1);
        EXPECT_EQ(visit({SDLK_h, SDLK_w, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_ESCAPE}), kLeave + c.ticks);
        EXPECT_TRUE(lastIn(Event_1002_C::HEALED).has("Ann is miraculously healed!"));
        EXPECT_EQ(ann.getCurHP(), 60);
        EXPECT_EQ(gold(ann), 0);
    }
    // Declining, and a member who is not hurt.
    ann.setCurHP(50);
    ann.rawAddGold(100);
    // In the second round F5 points past the only member, so the healing-menu choice leads nowhere
    // until the two ESCAPEs back out.
    visit({SDLK_h, SDLK_w, SDLK_F1, SDLK_n, SDLK_SPACE, SDLK_h, SDLK_w, quiet(SDLK_F5), SDLK_ESCAPE, SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::DECLINED).has("Very well - may the peace and glory of the Redeemer be with you."));
    EXPECT_EQ(ann.getCurHP(), 50);
    EXPECT_EQ(gold(ann), 100);
    ann.setCurHP(60);
    // At full HP no offer is made; SPACE dismisses the refusal and no Y/N key is needed.
    visit({SDLK_h, SDLK_w, SDLK_F1, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::HEAL_NOT_HURT)
                    .has("Ann does not require our services!  Please make way for those who are truly injured."));
}

TEST_F(TempleTest, TheDeadAreRaisedToOneHitPointAndAnotherMemberPays)
{
    // Ann is level 4, and resurrection is quoted at 2000 gold, i.e. 500 per level; the same rate
    // gives the 5000000000 quote in the next test.
    bl3dPartyChar& ann = join("Ann", 0x4, 4);
    bl3dPartyChar& bob = join("Bob", 0x4);
    ann.setCurHP(-5);
    bob.rawAddGold(2000);
    setTime(9);
    // In the resurrection round, F1 picks Ann as the patient, quiet F1 (the dead patient herself)
    // and quiet F3 (no third member) cannot pay, and F2 makes Bob the payer.
    const uint32_t spent = visit({SDLK_h, SDLK_w, SDLK_F1, SDLK_SPACE,   // the dead are not healed
                                  SDLK_h, SDLK_r, SDLK_F2, SDLK_SPACE,   // the living are not raised
                                  SDLK_h, SDLK_r, SDLK_F1, quiet(SDLK_F1), quiet(SDLK_F3), SDLK_F2, SDLK_SPACE,
                                  SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::HEAL_DEAD)
                    .has("Ann is beyond the abilities of our common healers - perhaps you should pray for "
                         "Resurrection?"));
    EXPECT_TRUE(lastIn(Event_1002_C::RAISE_ALIVE)
                    .has("Bob is already quite animate!  Please make way for those who truly require our services."));
    EXPECT_TRUE(lastIn(Event_1002_C::RAISE_OFFER).has("To revive Ann will cost 2000 gold.\nWho will pay?"));
    EXPECT_TRUE(lastIn(Event_1002_C::RAISE_OFFER).has("(F1-F8) for Character"));
    EXPECT_TRUE(lastIn(Event_1002_C::RAISED)
                    .has("After many prayers and repeated invocation of the forces of Life, Ann is restored!"));
    EXPECT_EQ(ann.getCurHP(), 1);
    EXPECT_EQ(gold(bob), 0);
    // Resurrection takes 30 ticks, while the failed wound-heal and the refused raise before it add
    // no time.
    EXPECT_EQ(spent, uint32_t(30 + kLeave));

    // A payer short of gold; ESC at the offer declines.
    ann.setCurHP(0);
    bob.rawAddGold(100);
    // First round: Bob's 100 gold against the 2000 quote is refused. Second round: ESCAPE at the
    // payer prompt declines, and SPACE returns to the menu before leaving.
    visit({SDLK_h, SDLK_r, SDLK_F1, SDLK_F2, SDLK_SPACE, SDLK_h, SDLK_r, SDLK_F1, SDLK_ESCAPE, SDLK_SPACE,
           SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::PAYER_SHORT)
                    .has("Bob turns away in embarrassment as he realizes he does not have enough funds!"));
    // The last display is the menu after SPACE, so the one before it is the decline shown for
    // ESCAPE.
    EXPECT_EQ(shown(shown().size() - 2).state, Event_1002_C::DECLINED);
    EXPECT_EQ(ann.getCurHP(), 0);
    EXPECT_EQ(gold(bob), 100);
}

TEST_F(TempleTest, PricesBeyondAnyPurseAreShownWholeAndNeverPaid)
{
    // Level 10000000 makes the quote 500 × 10000000 = 5000000000, beyond what an int32_t purse can
    // hold, so even INT32_MAX gold is short.
    bl3dPartyChar& ann = join("Ann", 0x4, 10000000);
    bl3dPartyChar& bob = join("Bob", 0x4);
    ann.setCurHP(0);
    bob.rawAddGold(INT32_MAX);
    setTime(9);
    visit({SDLK_h, SDLK_r, SDLK_F1, SDLK_F2, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::RAISE_OFFER).has("To revive Ann will cost 5000000000 gold.\nWho will pay?"));
    // After the refusal, SPACE brings back the menu; the test then checks that no gold moved and
    // the dead member stayed dead.
    EXPECT_EQ(last().state, Event_1002_C::MENU);
    EXPECT_TRUE(lastIn(Event_1002_C::PAYER_SHORT).mentions("Bob turns away"));
    EXPECT_EQ(gold(bob), INT32_MAX);
    EXPECT_EQ(ann.getCurHP(), 0);
}

TEST_F(TempleTest, HealingThePartyChargesTheLivingOnlyAndAnyLivingMemberPays)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bob = join("Bob", 0x4);
    bl3dPartyChar& cat = join("Cat", 0x4);
    // Max HP here is 20, as the heal result shows, so Ann misses 10 points: 10 × 5 = 50 gold. Cat
    // is dead and Bob is unhurt, so neither adds to the price.
    ann.setCurHP(10);
    cat.setCurHP(0);
    ann.rawAddGold(50);
    // Bob holds 49, one short of the 50 quote, which makes him the refused payer in the first
    // round.
    bob.rawAddGold(49);
    setTime(9);
    const uint32_t spent = visit({SDLK_h, SDLK_h, SDLK_F2, SDLK_SPACE,                          // Bob is short
                                  SDLK_h, SDLK_h, quiet(SDLK_F3), SDLK_F1, SDLK_SPACE,         // the dead cannot pay
                                  SDLK_h, SDLK_h, SDLK_F2, SDLK_SPACE,                          // nobody hurt: free
                                  SDLK_h, SDLK_h, SDLK_ESCAPE, SDLK_ESCAPE, SDLK_ESCAPE});
    // Collects every party-offer display in the order shown; offers[3] is the quote made after Ann
    // was healed, so it costs 0 gold.
    std::vector<const Shown*> offers;
    for (const Shown& s : shown())
        if (s.state == Event_1002_C::PARTY_OFFER)
            offers.push_back(&s);
    ASSERT_EQ(offers.size(), 5u) << "the dead payer's key is quiet: one more display of the offer";
    EXPECT_TRUE(offers[0]->has("To heal the wounds of the entire party will cost 50 gold.\nWho will pay?"));
    EXPECT_TRUE(offers[3]->has("To heal the wounds of the entire party will cost 0 gold.\nWho will pay?"));
    EXPECT_TRUE(lastIn(Event_1002_C::PAYER_SHORT).mentions("Bob turns away"));
    EXPECT_TRUE(lastIn(Event_1002_C::PARTY_HEALED).has("The entire party is healed!"));
    EXPECT_EQ(shown(shown().size() - 2).state, Event_1002_C::HEALING_MENU) << "ESC at the offer";
    EXPECT_EQ(ann.getCurHP(), 20);
    EXPECT_EQ(cat.getCurHP(), 0) << "the dead are neither charged nor healed";
    EXPECT_EQ(gold(ann), 0);
    EXPECT_EQ(gold(bob), 49);
    // Only the leave time passes: unlike the single-member heal, which costs a tick per four
    // points, party healing adds no ticks.
    EXPECT_EQ(spent, uint32_t(kLeave)) << "healing the party takes no time";
}

TEST_F(TempleTest, EachCureClearsItsConditionForItsPriceAndHalfAnHour)
{
    struct Case {
        SDLKey key;
        int32_t bit;
        int32_t perLevel;
        const char* offer;
        const char* done;
        const char* notAfflicted;
        bool payerChosen;
    };
    // Each price is perLevel × Ann's level of 3, e.g. poison 10 × 3 = 30 and stone 50 × 3 = 150;
    // only stone asks who pays instead of yes or no.
    const Case cases[] = {
        {SDLK_p, COND_POISONED, 10, "To cure Ann will cost 30 gold.\nWill you pay?", "Ann is cured!",
         "Bob is not poisoned!", false},
        {SDLK_b, COND_BLIND, 15, "To restore sight to Ann will cost 45 gold.\nWill you pay?", "Ann can see again!",
         "Bob can see well enough!", false},
        {SDLK_l, COND_WITHERED, 25, "To restore Ann will cost 75 gold.\nWill you pay?", "Ann is restored!",
         "Bob has no withered limbs!", false},
        {SDLK_a, COND_AGED, 30, "To revert Ann will cost 90 gold.\nWill you pay?", "Ann is young once more!",
         "Bob has earned all his years!", false},
        {SDLK_s, COND_STONE, 50, "To reanimate Ann will cost 150 gold.\nWho will pay?", "Ann is no longer a statue!",
         "Bob is animate already!", true},
    };
    bl3dPartyChar& ann = join("Ann", 0x4, 3);
    join("Bob", 0x4);
    setTime(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done);
        // Poison is given as an effect, not a base condition, so the cure has to remove the effect
        // too; that is checked after the loop.
        if (c.bit == COND_POISONED)
            ann.poison(1000, 4, 1, 0, 4, false);
        else
            ann.addBaseConditions(c.bit);
        // Ann gets exactly the price, so 0 gold afterwards shows the full price was charged.
        ann.rawAddGold(c.perLevel * 3);
        // Bob is not afflicted; Ann pays her own cure (for stone she is
        // chosen as the payer).
        const uint32_t spent = visit({SDLK_h, c.key, SDLK_F2, SDLK_SPACE, SDLK_h, c.key, SDLK_F1,
                                      c.payerChosen ? SDLK_F1 : SDLK_y, SDLK_SPACE, SDLK_ESCAPE});
        // Display indices in one case: 0 menu, 1 healing menu, 2 who, 3 Bob's refusal, 4 menu, 5
        // healing menu, 6 who, 7 offer, 8 result.
        EXPECT_TRUE(shown(3).has(c.notAfflicted));
        EXPECT_TRUE(shown(3).has("(SPACE) to Continue"));
        EXPECT_TRUE(shown(7).has(c.offer));
        EXPECT_TRUE(shown(7).has(c.payerChosen ? "(F1-F8) for Character" : "(Y)es"));
        EXPECT_TRUE(shown(8).has(c.done));
        EXPECT_EQ(ann.getConditions() & c.bit, 0);
        EXPECT_EQ(gold(ann), 0);
        // Every cure costs 30 ticks on top of the leave time, and the visit to unafflicted Bob
        // costs nothing.
        EXPECT_EQ(spent, uint32_t(30 + kLeave));
    }
    EXPECT_EQ(ann.countEffects(1), 0) << "the poison itself is taken away";

    // Short of gold, declined: the condition stays.
    ann.addBaseConditions(COND_BLIND);
    // Blindness at level 3 costs 15 × 3 = 45, so 44 is one short; the second round answers N, and
    // the visit costs only the leave time.
    ann.rawAddGold(44);
    EXPECT_EQ(visit({SDLK_h, SDLK_b, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_h, SDLK_b, SDLK_F1, SDLK_n, SDLK_SPACE,
                     SDLK_ESCAPE}),
              uint32_t(kLeave));
    // The short-of-gold state of a cure is reached by adding kCureShort to that cure's who-state.
    EXPECT_TRUE(lastIn(Event_1002_C::BLIND_WHO + Event_1002_C::kCureShort)
                    .has("Ann turns away in embarrassment as he realizes he does not have enough funds!"));
    EXPECT_EQ(lastIn(Event_1002_C::DECLINED).state, Event_1002_C::DECLINED);
    EXPECT_TRUE(ann.isBlind());
    EXPECT_EQ(gold(ann), 44);
}

TEST_F(TempleTest, ACureLeavesTimedConditionsTimed)
{
    bl3dPartyChar& ann = join("Ann", 0x4, 1);
    ann.addBaseConditions(COND_BLIND);
    // Asleep for a while, and stone for a while, by timed modifiers.
    ann.getStatBlock()->addModifier(STAT_CONDITIONS, COND_SLEEPING, 500, MOD_TYPE2, 0, 0);
    ann.getStatBlock()->addModifier(STAT_CONDITIONS, COND_STONE, 500, MOD_TYPE2, 0, 0);
    ann.getStatBlock()->recompute();
    // At level 1, blindness costs 15 and stone costs 50, so the party holds exactly enough for
    // both cures.
    ann.rawAddGold(15 + 50);
    setTime(9);
    visit({SDLK_h, SDLK_b, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_h, SDLK_s, SDLK_F1, SDLK_F1, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_FALSE(ann.isBlind());
    EXPECT_FALSE(ann.isStone()) << "a timed condition is cured too";
    EXPECT_TRUE(ann.isSleeping()) << "the sleep lasts its time";
    EXPECT_EQ(ann.getStatBlock()->getBase(STAT_CONDITIONS), 0) << "and is never made the member's own for good";
}

TEST_F(TempleTest, TheDeadCanBeCuredAndTheAgedMessageUsesThePossessive)
{
    // Ann is dead and level 2, so the poison cure costs 10 × 2 = 20, all her gold; death does not
    // stop a cure.
    bl3dPartyChar& ann = join("Ann", 0x4, 2);
    ann.setCurHP(0);
    ann.poison(1000, 4, 1, 0, 4, false);
    ann.rawAddGold(20);
    join("Bea", 0x4).setGender(SEX_FEMALE);
    bl3dPartyChar& it = join("Ogg", 0x4);
    it.setGender(SEX_NONE);
    setTime(9);
    visit({SDLK_h, SDLK_p, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_h, SDLK_a, SDLK_F1, SDLK_SPACE, SDLK_h, SDLK_a, SDLK_F2,
           SDLK_SPACE, SDLK_h, SDLK_a, SDLK_F3, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_FALSE(ann.isPoisoned());
    EXPECT_EQ(gold(ann), 0);
    // Displays 8, 12 and 16 are the refusals for F1, F2 and F3, four displays apart (menu, healing
    // menu, who, refusal), so each gender's possessive is checked.
    EXPECT_TRUE(shown(8).has("Ann has earned all his years!"));
    EXPECT_TRUE(shown(12).has("Bea has earned all her years!"));
    EXPECT_TRUE(shown(16).has("Ogg has earned all its years!"));
}

TEST_F(TempleTest, TheRedeemerAndMeditationGrantLevelsToTheirOwnClasses)
{
    // seasoned takes the class bits, the level and the gold; here the gold equals the donation
    // quoted for that level, 6500 at level 12 and 600 at level 5.
    bl3dPartyChar& pal = seasoned("Pal", 0x20, 12, 6500);
    bl3dPartyChar& aco = seasoned("Aco", 0x08, 5, 600);
    setTime(9);
    // Class 0x20 is served by the Redeemer and 0x08 by meditation; each gain costs 60 ticks.
    uint32_t spent = visit({SDLK_v, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_m, SDLK_F2, SDLK_y, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::REDEEMER_WHO).has("Which of you wishes to commune with the great Redeemer?"));
    EXPECT_TRUE(lastIn(Event_1002_C::REDEEMER_OFFER)
                    .has("Enlightenment comes to those who properly support the temple.  A donation of 6500 gold is "
                         "suggested...\nDo you donate?"));
    EXPECT_TRUE(lastIn(Event_1002_C::REDEEMER_RANK)
                    .has("Your time with the Redeemer grants you great insight, and you advance along your Path!"));
    EXPECT_TRUE(lastIn(Event_1002_C::MEDITATE_OFFER)
                    .has("Just as you're about to obtain wisdom, an acolyte approaches you.\nHe requests a donation, "
                         "suggesting 600 gold...\nDo you donate?"));
    EXPECT_TRUE(lastIn(Event_1002_C::MEDITATE_GAINED)
                    .has("Your time at peace with yourself and the world grants you sapience, and you gain a level!"));
    EXPECT_EQ(pal.getLevel(), 13);
    EXPECT_EQ(aco.getLevel(), 6);
    EXPECT_EQ(gold(pal), 0);
    EXPECT_EQ(gold(aco), 0);
    EXPECT_EQ(spent, uint32_t(60 + 60 + kLeave));

    // The plain Redeemer message and the meditating rank.
    pal.rawAddGold(1400);
    seasoned("Nov", 0x10, 12, 6500);
    visit({SDLK_v, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_m, SDLK_F3, SDLK_y, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::REDEEMER_GAINED)
                    .has("Your time with the Redeemer grants you insight, and you gain a level!"));
    EXPECT_TRUE(lastIn(Event_1002_C::MEDITATE_RANK)
                    .has("Your time at peace with yourself and the world grants you deep knowledge, and you advance "
                         "in your Path!"));
}

TEST_F(TempleTest, LevelGainsRefuseOtherClassesTheUnreadyTheShortAndTheUnwilling)
{
    // seasoned gives the experience a gain needs, while join leaves Pal and Aco unready; Nov holds
    // 399 against the 400 asked at level 3.
    seasoned("Sq", 0x04, 3, 1000);   // neither group
    join("Pal", 0x20, 3);             // not enough experience
    join("Aco", 0x08, 3);
    seasoned("Nov", 0x10, 3, 399);    // short of the 400
    setTime(9);
    visit({SDLK_v, SDLK_F1, SDLK_SPACE, SDLK_m, SDLK_F1, SDLK_SPACE,   // Sq refused by both
           SDLK_m, SDLK_F2, SDLK_SPACE,                                 // Pal is no meditator
           SDLK_v, SDLK_F2, SDLK_SPACE, SDLK_m, SDLK_F3, SDLK_SPACE,   // not ready
           SDLK_m, SDLK_F4, SDLK_y, SDLK_SPACE, SDLK_v, SDLK_F4, SDLK_SPACE, SDLK_m, SDLK_F4, SDLK_n, SDLK_SPACE,
           SDLK_v, SDLK_ESCAPE, SDLK_ESCAPE});
    const char* redeemerNo =
        "The Holy Redeemer does not accept those not of the order.  Please seek enlightenment in your own way.";
    const char* meditateNo = "Though your time in the sanctuary is calming and peaceful, you gain no insight.  Perhaps "
                             "you should seek another method of instruction?";
    // Index trace: 2, 5 and 8 are the refusals for F1 and F2; 11 and 14 are the not-ready texts;
    // 18 is Nov's shortfall after Y; 21 is the Redeemer refusing Nov; 25 follows N; 27 and 28 are
    // the cancelled last round.
    EXPECT_TRUE(shown(2).has(redeemerNo));
    EXPECT_TRUE(shown(5).has(meditateNo));
    EXPECT_TRUE(shown(8).has(meditateNo));
    EXPECT_TRUE(shown(11).has("Your time with the Redeemer leaves you only with the knowledge that you must continue "
                              "your quest before enlightenment will be possible."));
    EXPECT_TRUE(shown(14).has("Your time at peace with the world leaves you with the certain knowledge that further "
                              "exploits are required before advancement will be possible."));
    EXPECT_TRUE(shown(18).has("You find that you do not have the funds you thought.  Your guilt at being unable to "
                              "support the order prevents you from gaining any further insight."));
    EXPECT_TRUE(shown(21).has(redeemerNo)) << "Novices meditate but are not of the Redeemer's order";
    EXPECT_TRUE(shown(25).has("Your guilt at choosing not to support such a respected order prevents you from "
                              "gaining any wisdom."));
    EXPECT_EQ(shown(27).state, Event_1002_C::REDEEMER_WHO);
    EXPECT_EQ(shown(28).state, Event_1002_C::MENU);
    // Member 3 is Nov; after both refusals the level and the 399 gold stay unchanged.
    EXPECT_EQ(member(3).getLevel(), 3);
    EXPECT_EQ(gold(member(3)), 399);
}

TEST_F(TempleTest, TithesAreTypedPaidAndGiveLuckForSevenDays)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bob = join("Bob", 0x4);
    // Bob is dead at 0 HP, so his F2 at the tithe prompt is a quiet key and Ann tithes instead.
    bob.setCurHP(0);
    // 1600 − 499 − 1000 = 101 is left, which is less than the 123456 asked for in the third round,
    // so that tithe is refused.
    ann.rawAddGold(1600);
    setTime(9);
    const uint32_t t0 = now();
    // The third round tries RETURN with an empty input and a ninth digit (both quiet), then
    // BACKSPACE and DELETE each drop one digit, taking 12345678 to 123456.
    visit(keys({{SDLK_t, quiet(SDLK_F2), SDLK_F1}, digits("499"), {SDLK_RETURN, SDLK_SPACE},
                {SDLK_t, SDLK_F1}, digits("1000"), {SDLK_RETURN, SDLK_SPACE},
                {SDLK_t, SDLK_F1, quiet(SDLK_RETURN)}, digits("12345678"), {quiet(SDLK_9), SDLK_BACKSPACE,
                SDLK_DELETE, SDLK_RETURN, SDLK_SPACE},
                {SDLK_t, SDLK_F1}, digits("5"), {SDLK_ESCAPE, SDLK_ESCAPE}}));
    EXPECT_TRUE(lastIn(Event_1002_C::TITHE_WHO).has("Who wishes to tithe to the order?"));
    // Display 3 is the empty prompt with its cursor, and each digit adds one display, so 499
    // appears at 6 and the thanks at 7.
    EXPECT_TRUE(shown(3).has("How much would you like to donate?"));
    EXPECT_TRUE(shown(3).has("_"));
    EXPECT_TRUE(shown(6).has("499_"));
    EXPECT_TRUE(shown(7).has("The order thanks you for your generous gift.\nMay the blessings of the Redeemer go "
                             "with you."));
    EXPECT_TRUE(lastIn(Event_1002_C::TITHE_INPUT).has("5_"));
    bool sawEight = false;
    for (const Shown& s : shown())
        sawEight = sawEight || s.has("12345678_");
    EXPECT_TRUE(sawEight);
    EXPECT_FALSE(lastIn(Event_1002_C::TITHE_SHORT).texts.empty());
    EXPECT_TRUE(lastIn(Event_1002_C::TITHE_SHORT).has("You cannot tithe more than you have!"));
    EXPECT_EQ(last().state, Event_1002_C::MENU) << "ESC during the input goes back to the menu";
    EXPECT_EQ(gold(ann), 101) << "499 and 1000 paid; 123456 refused";

    // 499 gives nothing; 1000 gives +2 luck for 40320 ticks.
    const StatModList& luck = ann.getStatBlock()->modsOf(STAT_LK);
    // Exactly one luck modifier: the 499 tithe added none, and only the 1000 tithe granted one.
    ASSERT_EQ(luck.count(), 1);
    const StatMod_S& mod = luck.mods().front();
    EXPECT_EQ(mod.value, 2);
    // At four ticks a minute, as the midnight test shows, 40320 ticks are 10080 minutes, which is
    // seven days.
    EXPECT_EQ(mod.duration, 40320u);
    EXPECT_EQ(mod.type, 7);
    // The bonus is stamped no earlier than the time read before the visit, so it dates from the
    // tithe and not from before it.
    EXPECT_GE(mod.timeAdded, t0);
}

TEST_F(TempleTest, AServiceFinishedAfterMidnightClosesTheTemple)
{
    seasoned("Pal", 0x20, 3, 400);
    // 23:50 plus the gain's 60 ticks reaches 00:05, so 60 ticks are 15 minutes; the SPACE after
    // the gain then finds the Temple closed.
    setTime(23, 50);
    visit({SDLK_v, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_SPACE});
    EXPECT_EQ(shown(3).state, Event_1002_C::REDEEMER_GAINED);
    EXPECT_EQ(shown(4).state, Building_C::kClosed) << "00:05 after the level gain";
}

TEST_F(TempleTest, PooledGoldPaysFromTheWholeParty)
{
    // With pooled gold, the blindness price at level 2 (15 × 2 = 30) is met by Ann's 10 plus Bob's
    // 20, emptying the party total.
    gameConfig.partyGold = true;
    bl3dPartyChar& ann = join("Ann", 0x4, 2);
    bl3dPartyChar& bob = join("Bob", 0x4);
    ann.addBaseConditions(COND_BLIND);
    ann.rawAddGold(10);
    bob.rawAddGold(20);
    setTime(9);
    visit({SDLK_h, SDLK_b, SDLK_F1, SDLK_y, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_FALSE(ann.isBlind());
    EXPECT_EQ(party->totalGold(), 0);
}

TEST_F(TempleTest, F1InTheMenuShowsTheMembersSheet)
{
    join("Ann", 0x4);
    setTime(9);
    int sheets = 0;
    // Counts displays made while a character sheet is open; any such display shows that F1 reached
    // the sheet.
    onDisplay([&] { sheets += CharView_C::getState() != 0 ? 1 : 0; });
    visit({SDLK_F1, SDLK_ESCAPE, SDLK_ESCAPE});
    EXPECT_GT(sheets, 0) << "F1 opened no character sheet";
    EXPECT_EQ(last().state, Event_1002_C::MENU) << "back in the menu after the sheet";
}

// A summons whose time runs out while the Temple heals it stays until the
// visit is over (the Temple holds its patient while the healing's time
// passes); the first hour after the visit lets it go.
TEST_F(TempleTest, ASummonsWhoseTimeRunsOutDuringItsHealingStaysUntilTheVisitEnds)
{
    join("Ann", 0x4);
    bl3dPartyChar* wolf = joinedMonster("Wolf");
    ASSERT_TRUE(party->addMonster(wolf));
    wolf->setMaxHP(200);
    // Worked numbers: 100 missing × 5 = 500 gold, which is exactly the wolf's purse, and 100 / 4 =
    // 25 ticks.
    wolf->setCurHP(100);   // 100 missing: 500 gold and 25 ticks
    wolf->rawAddGold(500);
    setTime(9, 55);
    // The summons is set to expire 4 ticks after 9:55, well inside the 25 ticks the healing
    // spends.
    setAttr(*wolf, tagkey::MonExpire, static_cast<int32_t>(now() + 4));
    // The queue is emptied first, so the only timed event is the hourly one queued five minutes
    // ahead, at 10:00, which fires while the healing's time passes.
    gameworld->getEventQueue().clear();
    gameworld->getEventQueue().enqueue(now() + 5 * GameClock_C::TICKS_PER_MINUTE,
                                       createTimedEvent(EVENT_HOURLY).release());
    visit({SDLK_h, SDLK_w, SDLK_F2, SDLK_y, SDLK_SPACE, SDLK_ESCAPE});
    EXPECT_TRUE(lastIn(Event_1002_C::HEALED).has("Wolf is miraculously healed!"));
    // The clock has passed ten during the visit, yet the wolf is still seated as member 1 and
    // fully healed.
    EXPECT_EQ(gameworld->getClock().getHour(), 10u);
    ASSERT_EQ(party->getCount(), 2);
    EXPECT_EQ(party->getMember(1), wolf);
    EXPECT_EQ(wolf->getCurHP(), 200);
    EXPECT_EQ(gold(*wolf), 0);

    // Advancing one hour after the visit brings the next hourly event, which removes the expired
    // summons and leaves only Ann.
    gameworld->getClock().advance(static_cast<int>(GameClock_C::TICKS_PER_HOUR));
    EXPECT_EQ(partyNames(), std::vector<std::string>{"Ann"}) << "the next hour after the visit";
}

} // namespace
