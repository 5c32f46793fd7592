// Classes, level tables and item-creation kinds: their files, what a class
// allows and gives, and the experience a level needs.
#include "MonsterTestEnv.h"

#include "rules/CharCreation.h"
#include "rules/ClassDefFile.h"
#include "rules/Item.h"
#include "rules/PartyChar.h"
#include "rules/Recipe.h"

#include <cstring>
#include <limits>
#include <memory>
#include <unistd.h>

namespace {

using ClassDefTest = MonsterRulesTest;

// Every field gets a value of its own, so a round trip that dropped or swapped one would show.
// Requirements and modifiers are pairs with the stat index first; the other tests read 0 and 4 as
// the ST and CN indexes.
ClassDef_S sampleClass() {
    ClassDef_S c;
    c.name = "Land Reaver";
    c.classId = 0x1;
    c.levelTable = 1;
    c.hpDie = 10;
    c.spDie = 0;
    c.hpBonus = 1;
    c.spBonus = 2;
    c.spStat = 1;
    c.acBonus = 1;
    c.acStat = 3;
    c.races = {1, 4, 7};
    c.requirements = {{0, 12}, {4, 10}};
    c.modifiers = {{9, 1}, {0, 2}};
    ClassTag_S t;
    t.key = "berserkCur";
    t.value.setInt2(3);
    c.tags.push_back(t);
    t.key = "Hidden";
    t.value.setBool(true);
    c.tags.push_back(t);
    c.list1 = {1, 2, 3};
    c.startingItems = {{100, true}, {60, false}};
    return c;
}

// Every table built here has the same name, so tables differ only in their thresholds and step.
LevelTable_S table(std::vector<int32_t> thresholds, int32_t step) {
    LevelTable_S t;
    t.name = "Arms";
    t.thresholds = std::move(thresholds);
    t.step = step;
    return t;
}

// The second class adds a non-empty list2 and the second table is empty with step 0, so both empty
// and filled lists go through the writer and the parser.
TEST_F(ClassDefTest, ClassFileKeepsEveryField) {
    std::vector<ClassDef_S> classes{sampleClass(), sampleClass()};
    classes[1].name = "Harper";
    classes[1].classId = 0x2;
    classes[1].list2 = {9};
    std::vector<LevelTable_S> tables{table({1000, 2000}, 500), table({}, 0)};
    MemStream_C s;
    vell::writeClassFile(s, classes, tables);
    std::vector<ClassDef_S> c2;
    std::vector<LevelTable_S> t2;
    std::string why;
    // On failure the parser puts its reason in `why`, which is printed with the failed assertion.
    ASSERT_TRUE(vell::parseClassFile(s, c2, t2, &why)) << why;
    ASSERT_EQ(c2.size(), 2u);
    ASSERT_EQ(t2.size(), 2u);
    MemStream_C again;
    vell::writeClassFile(again, c2, t2);
    // Writing the parsed data again and comparing bytes checks every field at once, including
    // those not checked one by one below.
    EXPECT_EQ(streamBytes(again), streamBytes(s)) << "read and written again byte for byte";
    const ClassDef_S& c = c2[0];
    EXPECT_EQ(c.name, "Land Reaver");
    EXPECT_EQ(c.getHPDie(), 10);
    EXPECT_EQ(c.getSPStat(), 1);
    EXPECT_EQ(c.getACStat(), 3);
    EXPECT_EQ(c.races, (std::vector<int32_t>{1, 4, 7}));
    ASSERT_EQ(c.tags.size(), 2u);
    EXPECT_EQ(c.tags[0].value.kind, 2);
    EXPECT_EQ(c.tags[0].value.getInt(), 3);
    EXPECT_TRUE(c.tags[1].value.getBool());
    ASSERT_EQ(c.startingItems.size(), 2u);
    EXPECT_TRUE(c.startingItems[0].equip);
    EXPECT_FALSE(c.startingItems[1].equip);
    EXPECT_EQ(t2[0].thresholds, (std::vector<int32_t>{1000, 2000}));
    EXPECT_EQ(c2[1].list2, (std::vector<int32_t>{9}));
}

// Writes the sample class and two level tables into the file (and `s`) and
// loads them: the tables that a refused file must leave as they are.
void loadSampleFile(const std::string& path, MemStream_C& s) {
    // The file holds one class and two tables, so later checks of one class and two tables show
    // that a refused load changed nothing. loadClassFile returns the number of classes it loaded.
    vell::writeClassFile(s, {sampleClass()}, {table({10}, 0), table({20}, 0)});
    ASSERT_TRUE(vell::writeWholeFile(path, s));
    ASSERT_EQ(vell::loadClassFile(path), 1);
}

// The first four bytes hold the class count, since the count cases patch offset 0. The race count
// sits at 4 + 4 + 11 + 9 * 4 = 55: the class count, four more bytes before the name, the 11 name
// bytes, then nine 32-bit numbers.
TEST_F(ClassDefTest, AFileWhoseStructureBreaksIsRefusedWhole) {
    const std::string path = tempPath("class.dat");
    MemStream_C s;
    ASSERT_NO_FATAL_FAILURE(loadSampleFile(path, s));
    EXPECT_EQ(levelTables.size(), 2u);
    struct Case {
        size_t keep;        // bytes kept from the start (0: all)
        int patchAt;        // byte offset to overwrite (-1: none)
        int32_t patch;
        const char* what;
    } cases[] = {
        {20, -1, 0, "cut inside the first class"},
        {s.size() - 1, -1, 0, "cut inside the last level table"},
        {0, 0, -1, "negative class count"},
        {0, 0, 1000000, "class count beyond the file"},
        // After the name ("Land Reaver", 11 bytes) and nine numbers: the
        // race count.
        {0, 4 + 4 + 11 + 9 * 4, 1000, "race count beyond the file"},
    };
    // Each case starts from a fresh copy of the good bytes, so cuts and patches never add up
    // across cases.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = streamBytes(s);
        if (c.keep)
            bytes.resize(c.keep);
        if (c.patchAt >= 0)
            std::memcpy(bytes.data() + c.patchAt, &c.patch, 4);
        MemStream_C bad;
        fillStream(bad, bytes);
        ASSERT_TRUE(vell::writeWholeFile(path, bad));
        EXPECT_EQ(vell::loadClassFile(path), vell::LOAD_CORRUPT) << c.what;
        // classDef and levelTables still hold what loadSampleFile loaded.
        EXPECT_EQ(classDef.size(), 1u) << c.what << ": the tables are kept";
        EXPECT_EQ(levelTables.size(), 2u) << c.what;
    }
    // Once the file is gone, the load gives a different code from a corrupt file.
    unlink(path.c_str());
    EXPECT_EQ(vell::loadClassFile(path), vell::LOAD_CANNOT_OPEN);
}

TEST_F(ClassDefTest, OddValuesLoadAndStrayBytesAreReported) {
    // Stat indexes out of any range the game uses load as they stand; bytes
    // after the last level table are reported and ignored.
    ClassDef_S odd = sampleClass();
    // 23 lies past CLASS_NO_STAT (22, as the later bonus test shows), and stat 40 is one the block
    // does not hold.
    odd.spStat = 23;
    odd.acStat = -4;
    odd.hpDie = 1000;
    odd.hpBonus = -1000;
    odd.requirements = {{40, 3}};
    odd.modifiers = {{-2, 1}};
    MemStream_C s;
    vell::writeClassFile(s, {sampleClass(), odd}, {table({10}, 0), table({20}, 0)});
    // Two extra bytes after the last table: the load still gives 2 classes and names the count on
    // the error stream.
    const uint8_t stray[] = {0, 7};
    s.write(stray, sizeof stray);
    const std::string path = tempPath("class.dat");
    ASSERT_TRUE(vell::writeWholeFile(path, s));
    testing::internal::CaptureStderr();
    ASSERT_EQ(vell::loadClassFile(path), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: " + path + ": 2 stray bytes"), std::string::npos) << err;
    ASSERT_EQ(classDef.size(), 2u);
    EXPECT_EQ(classDef[1].spStat, 23);
    EXPECT_EQ(classDef[1].hpDie, 1000);
    MemStream_C again;
    vell::writeClassFile(again, classDef, levelTables);
    // The written bytes match the file without its stray tail, so the odd values came through
    // unchanged.
    EXPECT_EQ(streamBytes(again), std::vector<uint8_t>(s.data(), s.data() + s.size() - sizeof stray))
        << "what was read is written back";
    bl3dStatBlock stats;
    stats.setBase(STAT_CN, 20);
    // The expected bonuses in these tests all fit bonus times (CN − 14): −1000 × (20 − 14) = −6000
    // here, and 1 × (16 − 14) = 2 in the later test. With a bonus of 2000000000 the product would
    // pass the int32 range, so 2147483647 is expected.
    EXPECT_EQ(classDef[1].hpBonusFor(&stats), -6000);
    classDef[1].hpBonus = 2000000000; // a class the file could not give
    EXPECT_EQ(classDef[1].hpBonusFor(&stats), 2147483647) << "held to the 32-bit range";
    EXPECT_EQ(classDef[1].spBonusFor(&stats), 0) << "no such stat";
    // Requirement {40, 3} asks stat 40 for at least 3; it reads as 0, so no race is allowed.
    EXPECT_FALSE(classDef[1].allows(1, &stats)) << "a missing stat reads as 0, below 3";
    // There is no expectation here: the call is only run, with stat index −2 among the modifiers.
    classDef[1].applyStatMods(&stats, 3, 2, 0);
    unlink(path.c_str());
}

// A class's dice and bonuses have limits that every class of the game's
// data meets: beyond them the file is refused, naming the file, the class and
// the value, and the tables stay as they were.
TEST_F(ClassDefTest, DiceAndBonusesBeyondTheirLimitsAreRefused) {
    const std::string path = tempPath("class.dat");
    MemStream_C sample;
    ASSERT_NO_FATAL_FAILURE(loadSampleFile(path, sample));
    // Each case changes one int32 field of the second class, named Odd, through a pointer to
    // member. The accepted edges are 0..1000 for dice and −1000..1000 for bonuses.
    struct Case {
        int32_t ClassDef_S::*field;
        int32_t value;
        const char* fault; // empty: loads
    } cases[] = {
        {&ClassDef_S::hpDie, 0, ""},
        {&ClassDef_S::hpDie, 1000, ""},
        {&ClassDef_S::hpDie, 1001, "hit-point die 1001 of Odd is outside 0..1000"},
        {&ClassDef_S::hpDie, -1, "hit-point die -1 of Odd is outside 0..1000"},
        {&ClassDef_S::spDie, 2147483647, "spell-point die 2147483647 of Odd is outside 0..1000"},
        {&ClassDef_S::hpBonus, -1000, ""},
        {&ClassDef_S::hpBonus, 2147483647, "hit-point bonus 2147483647 of Odd is outside -1000..1000"},
        {&ClassDef_S::spBonus, -1001, "spell-point bonus -1001 of Odd is outside -1000..1000"},
        {&ClassDef_S::acBonus, 1001, "armour-class bonus 1001 of Odd is outside -1000..1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.fault);
        ClassDef_S odd = sampleClass();
        odd.name = "Odd";
        odd.*c.field = c.value;
        MemStream_C s;
        vell::writeClassFile(s, {sampleClass(), odd}, {table({10}, 0)});
        ASSERT_TRUE(vell::writeWholeFile(path, s));
        testing::internal::CaptureStderr();
        const int loaded = vell::loadClassFile(path);
        const std::string err = testing::internal::GetCapturedStderr();
        // An accepted file replaces the tables with two classes and one table. Reloading the
        // sample brings back one class and two tables, which the refused cases check.
        if (!*c.fault) {
            EXPECT_EQ(loaded, 2);
            EXPECT_EQ(err, "");
            MemStream_C again;
            ASSERT_NO_FATAL_FAILURE(loadSampleFile(path, again));
            continue;
        }
        EXPECT_EQ(loaded, vell::LOAD_CORRUPT);
        // "class 1" is the zero-based index of Odd, the second class written.
        EXPECT_EQ(err, "ERROR: " + path + " is corrupt (class 1: " + c.fault + ")\n");
        EXPECT_EQ(classDef.size(), 1u) << "the tables are kept";
        EXPECT_EQ(levelTables.size(), 2u);
    }
    unlink(path.c_str());
}

// A class's creation rolls hold to the 32-bit range, whatever its dice.
TEST_F(ClassDefTest, CreationRollsHoldToThe32BitRange) {
    ClassDef_S c = sampleClass();
    c.hpDie = 2147483647;
    c.spDie = 2147483647;
    bl3dStatBlock stats;
    // The game's random numbers are scripted, so the roll can be checked. With dice of 2147483647
    // both totals would pass the int32 range; the test expects them held at its top.
    vell::scriptGameRand({5, 5, 0});
    const ClassRoll_S roll = classStep(c, stats);
    EXPECT_EQ(roll.hp, 2147483647);
    EXPECT_EQ(roll.sp, 2147483647);
}

// Two kinds differ in name, mask and texts. After a good load, a cut file and then a file with
// extra bytes check that a refused load leaves the two loaded kinds in place.
TEST_F(ClassDefTest, ItemCreateFileRoundTripAndBreakage) {
    std::vector<ItemCreate_S> kinds(2);
    kinds[0].name = "Herbalism";
    kinds[0].key = "CreateAbility";
    kinds[0].mask = 0xf;
    kinds[0].failText = "wilted";
    kinds[0].noMatchText = "no remedy";
    kinds[1].name = "Smithing";
    kinds[1].key = "CreateAbility";
    kinds[1].mask = 0xf000;
    const std::string path = tempPath("itemcreate.dat");
    MemStream_C s;
    vell::writeItemCreateFile(s, kinds);
    ASSERT_TRUE(vell::writeWholeFile(path, s));
    ASSERT_EQ(vell::loadItemCreateFile(path), 2);
    EXPECT_STREQ(itemCreate[1].getName(), "Smithing");
    EXPECT_EQ(itemCreate[1].getMask(), 0xf000);
    EXPECT_EQ(itemCreate[0].noMatchText, "no remedy");
    std::vector<uint8_t> cut = streamBytes(s);
    cut.resize(cut.size() - 3);
    MemStream_C bad;
    fillStream(bad, cut);
    ASSERT_TRUE(vell::writeWholeFile(path, bad));
    // Cutting the last three bytes ends the file inside the last record, so the load is refused.
    EXPECT_EQ(vell::loadItemCreateFile(path), vell::LOAD_CORRUPT);
    EXPECT_EQ(itemCreate.size(), 2u);
    // Bytes after the last record are ignored.
    std::vector<uint8_t> longer = streamBytes(s);
    // Five trailing bytes do not stop the load: it gives 2 kinds and reports "5 stray bytes".
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    MemStream_C more;
    fillStream(more, longer);
    ASSERT_TRUE(vell::writeWholeFile(path, more));
    testing::internal::CaptureStderr();
    EXPECT_EQ(vell::loadItemCreateFile(path), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("5 stray bytes"), std::string::npos);
    unlink(path.c_str());
}

// Levels up to the threshold count read the table. Past it, each level adds the step: 4000 + 5000
// = 9000 for level 4, and 4000 + 3 × 5000 = 19000 for level 6. A step of 0 makes further levels
// unreachable (NEVER). With no thresholds, level × step gives 1 → 300 and 5 → 1500. Level 2000000
// would need about 10^10, beyond uint32, so NEVER is expected rather than a wrapped value.
TEST_F(ClassDefTest, ExperienceForALevel) {
    const LevelTable_S t = table({1000, 2000, 4000}, 5000);
    const LevelTable_S capped = table({1000, 2000, 4000}, 0);
    const LevelTable_S none = table({}, 300);
    const uint32_t NEVER = std::numeric_limits<uint32_t>::max();
    struct Case {
        const LevelTable_S* t;
        int level;
        uint32_t xp;
    } cases[] = {
        {&t, 1, 1000},       {&t, 2, 2000},      {&t, 3, 4000},      {&t, 4, 9000},
        {&t, 6, 19000},      {&capped, 3, 4000}, {&capped, 4, NEVER}, {&capped, 400, NEVER},
        {&none, 1, 300},     {&none, 5, 1500},
        // Past the int32 range the level is out of reach, not cheap.
        {&t, 2000000, NEVER}, {&t, std::numeric_limits<int>::max(), NEVER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.t->xpForLevel(c.level), c.xp) << "level " << c.level;
}

TEST_F(ClassDefTest, AllowsByRaceAndCurrentStats) {
    const ClassDef_S c = sampleClass(); // ST 12, CN 10; races 1, 4, 7
    bl3dStatBlock stats;
    stats.setBase(0, 12);
    stats.setBase(4, 10);
    EXPECT_TRUE(c.allows(1, &stats));
    EXPECT_TRUE(c.allows(7, &stats));
    EXPECT_FALSE(c.allows(2, &stats));
    // A −1 modifier on ST brings its current value to 11 once recomputed, below the 12 required,
    // though the base stays 12.
    stats.addModifier(0, -1, 0, 3, 9, 9);
    stats.recompute();
    EXPECT_FALSE(c.allows(1, &stats)) << "the current value counts";
    // With no stat block, nothing is allowed.
    EXPECT_FALSE(c.allows(1, nullptr));
}

TEST_F(ClassDefTest, StatModifiersAndBonuses) {
    ClassDef_S c = sampleClass();
    bl3dStatBlock stats;
    stats.setBase(0, 10);
    // Modifiers {9, 1} and {0, 2} give ST 10 → 12 and stat 9 → 1, but only after recompute.
    c.applyStatMods(&stats, 3, 2, 0);
    EXPECT_EQ(stats.getCur(0), 10) << "no recompute";
    stats.recompute();
    EXPECT_EQ(stats.getCur(0), 12);
    EXPECT_EQ(stats.getCur(9), 1);
    // The key (2, 0) matches the last two arguments given to applyStatMods. ST is back to 10
    // without a separate recompute.
    stats.removeModsByKey(2, 0);
    EXPECT_EQ(stats.getCur(0), 10);

    stats.setBase(1, 18);
    stats.setBase(4, 16);
    // spStat 1 at 18 with spBonus 2 gives 2 × (18 − 14) = 8. hpBonus 1 with CN 16 gives 2, and
    // with CN 14 gives 0.
    EXPECT_EQ(c.spBonusFor(&stats), 8);
    EXPECT_EQ(c.hpBonusFor(&stats), 2);
    c.spStat = CLASS_NO_STAT;
    EXPECT_EQ(c.spBonusFor(&stats), 0) << "SP stat 22 gives no bonus whatever the stats";
    stats.setBase(4, 14);
    EXPECT_EQ(c.hpBonusFor(&stats), 0);
}

TEST_F(ClassDefTest, StartingItemsAreEquippedWhereTheyFitElseCarried) {
    addItemType(100, "Dagger", (1 << SLOT_RT_HAND) | (1 << SLOT_LT_HAND));
    // Mask 0x100 shares no bit with class id 0x1, so the staff is not for this class.
    addItemType(101, "Staff", 1 << SLOT_RT_HAND, 0x100); // not for class 1
    addItemType(60, "Draught", 1 << SLOT_MISC);
    ClassDef_S c = sampleClass();
    // Two daggers fill both hands. The third dagger, the staff and the draught go to the pack (3),
    // so the character holds 5 items. Id 999 is no item type, so it is given to no one.
    c.startingItems = {{100, true}, {100, true}, {100, true}, {101, true}, {60, false}, {999, true}};
    auto pc = std::make_unique<bl3dPartyChar>("Tester", 0x1, RACE_HUMAN, true, ALIGN_GOOD, nullptr, nullptr);
    c.giveStartingItems(pc.get());
    ASSERT_NE(pc->getSlotItem(SLOT_RT_HAND), nullptr);
    ASSERT_NE(pc->getSlotItem(SLOT_LT_HAND), nullptr);
    EXPECT_EQ(pc->getSlotItem(SLOT_RT_HAND)->getType()->getID(), 100);
    EXPECT_EQ(pc->getSlotItem(SLOT_LT_HAND)->getType()->getID(), 100);
    // The third dagger found its slots taken, the staff is not for the class,
    // the draught is not to be equipped, id 999 is no item.
    EXPECT_EQ(pc->getPack()->count(), 3);
    EXPECT_EQ(pc->getItemCount(), 5);
}

TEST_F(ClassDefTest, RecipesMergeIngredientsByName) {
    bl3dRecipe r;
    // A new recipe has id −1.
    EXPECT_EQ(r.getId(), -1);
    r.setId(2);
    // Adding a name already listed adds to its count: Mandrake Root 2 + 3 = 5, so there are 2
    // entries and 6 items in all.
    r.addIngredient(2, "Mandrake Root");
    r.addIngredient(1, "Glowing Moss");
    r.addIngredient(3, "Mandrake Root");
    EXPECT_EQ(r.entryCount(), 2);
    EXPECT_EQ(r.totalCount(), 6);
    EXPECT_EQ(r.find("Mandrake Root")->count, 5);
    bl3dRecipe gathered;
    gathered.setId(2);
    gathered.addIngredient(5, "Mandrake Root");
    // A gathered set meets the recipe only with the same id and at least the listed count of each
    // ingredient. Missing moss fails, adding it passes, and changing the id to 1 fails again.
    EXPECT_FALSE(r.isMetBy(gathered));
    gathered.addIngredient(1, "Glowing Moss");
    EXPECT_TRUE(r.isMetBy(gathered));
    gathered.setId(1);
    EXPECT_FALSE(r.isMetBy(gathered));
}

} // namespace
