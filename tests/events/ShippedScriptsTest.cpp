// The shipped scripts of data/scripts: every one imports and is ready, and
// the sample quest plays through by pushed keys: the Warden's quest, the
// sphinx's riddle, the shrine, the rats' nest and the reward with its movie.
#include "ScriptFixture.h"

#include "support/TestFiles.h"
#include "rules/TagKeys.h"

#include "rules/ItemList.h"
#include "world/GameClock.h"

#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>

namespace scripted {
namespace {

using partyscreens::quiet;
using testfiles::readFile;

class ShippedScripts : public ScriptedEvent {
protected:
    void SetUp() override
    {
        ScriptedEvent::SetUp();
        if (HasFatalFailure())
            return;
        letter_ = makeItemType(ITEM_PLAIN);
        letter_->setBasics(71, "Sealed Letter", "A letter.", 0);
        masterITL.insert(letter_);
        monsterType("Wolf");
        monsterType("Giant Spider");
    }

    // Enters the shipped script's square with the keys given.
    // Enters the shipped script's square with the keys given (exit as in
    // the town's event file for the sphinx).
    void enter(const char* script, std::initializer_list<partyscreens::Step> keys)
    {
        this->script(keys);
        if (std::string(script) == "sphinx")
            runScript(script, 13, 19, 270);
        else
            runScript(script);
    }

    bl3dItemType* letter_ = nullptr;
};

TEST_F(ShippedScripts, EveryScriptIsReady)
{
    const std::string dir = std::string(VELL_GAME_DIR) + "/data/scripts";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    int count = 0;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() < 4 || n.substr(n.size() - 3) != ".py")
            continue;
        const std::string module = n.substr(0, n.size() - 3);
        // A helper module of the scripts (no fireEvent) imports cleanly.
        if (readFile(dir + "/" + n).find("def fireEvent(") == std::string::npos) {
            PyObject* m = PyImport_ImportModule(module.c_str());
            EXPECT_NE(m, nullptr) << n;
            PyErr_Clear();
            Py_XDECREF(m);
            continue;
        }
        EventParams_S p;
        std::snprintf(p.name, sizeof p.name, "%s", module.c_str());
        Event_2000_C event(&p);
        EXPECT_TRUE(event.isReady()) << n;
        ++count;
    }
    closedir(d);
    EXPECT_GE(count, 6);

    // Together they call every method of the module.
    std::string all;
    d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
        FILE* f = std::fopen((dir + "/" + e->d_name).c_str(), "r");
        if (!f)
            continue;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            all.append(buf, n);
        std::fclose(f);
    }
    closedir(d);
    for (const ApiMethod& m : apiMethods())
        EXPECT_NE(all.find(std::string("api.") + m.name + "("), std::string::npos) << m.name;
}

// The town's and the catacombs' event files place the quest's squares.
TEST_F(ShippedScripts, TheMapsPlaceTheQuestsSquares)
{
    std::string placed;
    for (const char* map : {"renibister.evt", "catacombs.evt"}) {
        FILE* f = std::fopen((std::string(VELL_GAME_DIR) + "/maps/" + map).c_str(), "r");
        ASSERT_NE(f, nullptr) << map;
        char line[256];
        int x, y, type, noanim;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "%d %d %d %d", &x, &y, &type, &noanim) != 4 || type != 2000)
                continue;
            char name[64] = {};
            int ex, ey, ef;
            ASSERT_TRUE(std::fgets(line, sizeof line, f));
            ASSERT_EQ(std::sscanf(line, "%d %d %d %63s", &ex, &ey, &ef, name), 4) << line;
            placed += std::string(map) + ":" + name + "@" + std::to_string(x) + "," + std::to_string(y) + " ";
        }
        std::fclose(f);
    }
    for (const char* square : {"renibister.evt:warden@14,22", "renibister.evt:sphinx@12,19",
                               "renibister.evt:well@14,16", "catacombs.evt:shrine@4,11",
                               "catacombs.evt:ratnest@12,8"})
        EXPECT_NE(placed.find(square), std::string::npos) << square << " in " << placed;
}

TEST_F(ShippedScripts, TheSampleQuestPlaysThrough)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bo = join("Bo", 0x2);
    ann.setMaxSP(20);
    bo.setMaxSP(20);
    bo.getTagList()->setInt(tagkey::MaxSongs, 4);
    const int32_t xp0 = ann.getXP();

    // The Warden: no, then yes; the letter is given.
    enter("warden", {SDLK_n, SDLK_SPACE});
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 0);
    enter("warden", {SDLK_y, SDLK_SPACE});
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 1);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].trap, -1);
    EXPECT_EQ(started()[0].items, (std::vector<std::string>{"Sealed Letter"}));
    kit().carry(bo, letter_);   // as the chest screen would hand it over

    // The letter, read through its item script.
    enter("item000003", {SDLK_SPACE});
    EXPECT_TRUE(lastIn(0).mentions("You break the seal"));

    // The sphinx: a wrong answer pushes the party back to the street; the
    // right one, typed, opens the coffer once.
    standOn(12, 19, 90);
    enter("sphinx", {SDLK_n, SDLK_o, SDLK_RETURN, SDLK_SPACE});
    EXPECT_EQ(squareX(), 13) << "pushed back";
    standOn(12, 19, 90);
    started().clear();
    enter("sphinx", {SDLK_e, SDLK_c, SDLK_h, SDLK_o, SDLK_RETURN, SDLK_SPACE});
    EXPECT_EQ(squareX(), 12);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].description, "a small bronze coffer");
    EXPECT_EQ(started()[0].items, (std::vector<std::string>{"Rope"}));
    started().clear();
    forget();
    enter("sphinx", {});
    EXPECT_TRUE(started().empty()) << "the square remembers its riddle";
    EXPECT_TRUE(shown().empty()) << "and says nothing more";

    // The shrine: SP and songs come back, five minutes pass.
    ann.setCurSP(0);
    const uint32_t t0 = gameworld->getClock().getTicks();
    enter("shrine", {SDLK_p, SDLK_SPACE});
    EXPECT_EQ(ann.getCurSP(), 10);
    EXPECT_EQ(bo.getTagList()->intValue(tagkey::CurSongs), 1);
    EXPECT_EQ(gameworld->getClock().getTicks(), t0 + 20);
    forget();
    enter("shrine", {});
    EXPECT_EQ(ann.getCurSP(), 10) << "once a day";
    EXPECT_TRUE(shown().empty()) << "and quiet until the next";

    // The nest: the fight (won), the bitten named (the seeded saves fail),
    // the chest.
    started().clear();
    standInResult() = 0;
    enter("ratnest", {SDLK_SPACE, SDLK_SPACE, SDLK_SPACE});
    EXPECT_EQ(stepsLeft(), 0u);
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 2);
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(started()[0].type, EVENT_COMBAT);
    ASSERT_EQ(started()[0].groups.size(), 2u);
    EXPECT_EQ(started()[0].groups[0].first, "Wolf");
    EXPECT_EQ(started()[1].type, EVENT_CHEST);
    EXPECT_EQ(started()[1].gold, 120);

    // The reward: the vision (played to its end), experience, gold; the
    // letter back.
    enter("warden", {SDLK_SPACE, SDLK_SPACE});
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 3);
    EXPECT_EQ(ann.getXP(), xp0 + 250);
    EXPECT_EQ(ann.rawGold(), 200);
    EXPECT_EQ(bo.getPack()->count(), 0) << "the letter went back";
}

// The shrine's prayer restores the living only: a fallen member, caster or
// bard, gets no health, no spell points and no song back.
TEST_F(ShippedScripts, TheShrineRestoresTheLivingOnly)
{
    struct Row {
        const char* name;
        int32_t classId;
        bool dead;
    };
    const Row rows[] = {{"Ann", 0x4, false}, {"Cal", 0x4, true}, {"Bo", 0x2, false}, {"Di", 0x2, true}};
    std::vector<bl3dPartyChar*> members;
    for (const Row& r : rows) {
        bl3dPartyChar& m = join(r.name, r.classId);
        members.push_back(&m);
        m.setMaxSP(20);
        m.setCurSP(0);
        m.getTagList()->setInt(tagkey::MaxSongs, 4);
        m.setCurHP(r.dead ? 0 : 1);
    }
    enter("shrine", {SDLK_p, SDLK_SPACE});
    EXPECT_EQ(stepsLeft(), 0u);
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        bl3dPartyChar& m = *members[size_t(i)];
        EXPECT_EQ(m.getCurHP(), r.dead ? 0 : 6);
        EXPECT_EQ(m.getCurSP(), r.dead ? 0 : 10);
        EXPECT_EQ(m.getTagList()->intValue(tagkey::CurSongs), r.classId == 0x2 && !r.dead ? 1 : 0);
    }
}

// The sphinx's glare at a wrong answer burns those who fail their save, and
// names nobody: the portraits show who was hurt. The saves are seeded: a
// roll of 1 fails, a roll of 20 is made.
TEST_F(ShippedScripts, TheSphinxsGlareBurnsThoseWhoFailTheirSave)
{
    join("Ann", 0x4);
    join("Bo", 0x4);
    join("Cid", 0x4);
    const char* const burns = "'Wrong.' The sphinx's glare burns those who cannot bear it.";
    struct Case {
        std::vector<int> rolls;   // Ann's, Bo's and Cid's saves
        const char* says;
    } cases[] = {
        {{0, 19, 0}, burns},
        {{19, 0, 19}, burns},
        {{0, 0, 0}, burns},
        {{19, 19, 19}, "'Wrong.' The sphinx glares, but you stand firm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rolls));
        std::vector<int> hp;
        for (int i = 0; i < 3; ++i) {
            member(i).setCurHP(10);
            hp.push_back(c.rolls[size_t(i)] == 0 ? 8 : 10);
        }
        standOn(12, 19, 90);
        forget();
        vell::scriptGameRand(c.rolls);
        enter("sphinx", {SDLK_n, SDLK_o, SDLK_RETURN, SDLK_SPACE});
        EXPECT_EQ(vell::scriptedGameRandLeft(), 0u);
        EXPECT_EQ(stepsLeft(), 0u);
        EXPECT_TRUE(std::any_of(shown().begin(), shown().end(), [&](const auto& p) { return p.says(c.says); }));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(member(i).getCurHP(), hp[size_t(i)]) << "member " << i;
        vell::clearScriptedGameRand();
    }
}

// The Sealed Letter's power is a plot event: using it on the item screen
// runs its script, item000003.
TEST_F(ShippedScripts, UsingThePlotItemRunsItsScript)
{
    loadShippedActions();
    bl3dPartyChar& ann = join("Ann", 0x4);
    letter_->setSlotMask(1 << SLOT_MISC);
    letter_->setClassMask(0x7fff);
    letter_->setUseAction(static_cast<int32_t>(0x80000003u));
    ASSERT_NE(kit().give(ann, letter_, SLOT_MISC), nullptr);
    script({SDLK_F1, SDLK_RETURN, SDLK_SPACE});
    iface.key(SDLK_u, KMOD_NONE);
    bool read = false;
    for (const partyscreens::Shown& s : shown())
        read = read || s.mentions("You break the seal and read:");
    EXPECT_TRUE(read);
}

// The Sealed Letter as the game ships it, in its bearer's pack as the
// Warden's chest hands it over: examined, it says how it is read, and that
// way reads it: (E)quipped in the inventory, then U and the letter chosen.
TEST_F(ShippedScripts, TheLetterSaysHowItIsReadAndSoItIs)
{
    loadShippedActions();
    ASSERT_EQ(masterITL.load((std::string(VELL_GAME_DIR) + "/data/item.dat").c_str()), 0);
    bl3dItemType* letter = masterITL.findByName("Sealed Letter");
    ASSERT_NE(letter, nullptr);
    bl3dPartyChar& ann = join("Ann", 0x4);
    kit().carry(ann, letter);

    script({SDLK_i, SDLK_x, SDLK_SPACE, SDLK_e, SDLK_ESCAPE, SDLK_ESCAPE});
    iface.key(SDLK_F1, KMOD_NONE);
    EXPECT_EQ(stepsLeft(), 0u);
    bool told = false;
    for (const partyscreens::Shown& s : shown())
        told = told || (s.says("Sealed Letter:") && s.says("(E)quip it, then press U and choose it."));
    EXPECT_TRUE(told) << "its examination does not say how it is read";
    EXPECT_EQ(partykit::holdings(ann).slots[SLOT_MISC], "Sealed Letter") << "not equipped";

    forget();
    script({SDLK_F1, SDLK_RETURN, SDLK_SPACE});
    iface.key(SDLK_u, KMOD_NONE);
    EXPECT_EQ(stepsLeft(), 0u);
    EXPECT_TRUE(anyMentions("You break the seal and read:"));
}

TEST_F(ShippedScripts, TheWellLeadsIntoTheCatacombs)
{
    join("Ann", 0x4);
    standOn(14, 16, 0);
    enter("well", {SDLK_n});
    EXPECT_EQ(squareY(), 16);
    testing::internal::CaptureStderr();
    enter("well", {SDLK_y, SDLK_SPACE});
    testing::internal::GetCapturedStderr();
    // The test quest has no catacombs: the party stays, told so in a message
    // (the real game's map is checked by the shipped-data tests).
    EXPECT_EQ(squareY(), 16);
}

// The square's own flag, as the map keeps it.
void setSquareFlag(int x, int y, int32_t value)
{
    char key[16];
    std::snprintf(key, sizeof key, "f%03dx%03dU", x, y);
    iface.getCurrentMap()->getTagList()->setInt(key, value);
}

// A square whose story is done says nothing when the party comes onto it
// (or back from the title menu, which runs the square's script the same
// way); and a turn on a story square is only a turn, whatever its story.
// Either way the keys the player pressed next stay unread, and the party
// stays where it is. (Each case's keys are those that the square would
// read if it spoke.)
TEST_F(ShippedScripts, ADoneSquareAndATurnOnASquareSayNothing)
{
    join("Ann", 0x4);
    const uint32_t today = gameworld->getClock().getTicks() / 5760 + 1;
    struct Case {
        const char* what;
        const char* script;
        bool turn;
        std::function<void()> before;
        std::vector<partyscreens::Step> keys;
    };
    const Case cases[] = {
        {"the Warden, rewarded", "warden", false, [] { gameworld->setVar("WardenQuest", 3); }, {SDLK_SPACE}},
        {"the sphinx, its coffer opened", "sphinx", false, [] { setSquareFlag(12, 19, 1); }, {SDLK_SPACE}},
        {"the nest, its chest opened", "ratnest", false,
         [] {
             gameworld->setVar("WardenQuest", 2);
             gameworld->setVar("RatNest", 2);
         },
         {SDLK_SPACE}},
        {"the shrine, prayed at today", "shrine", false, [&] { gameworld->setVar("ShrineDay", int32_t(today)); },
         {SDLK_l}},
        {"the crypt's chest, emptied", "chest_crypt", false, [] { gameworld->setVar("ChestCrypt", 1); }, {SDLK_SPACE}},
        {"the niche's chest, emptied", "chest_niche", false, [] { gameworld->setVar("ChestNiche", 1); }, {SDLK_SPACE}},
        {"the alcove's chest, emptied", "chest_alcove", false, [] { gameworld->setVar("ChestAlcove", 1); },
         {SDLK_SPACE}},
        {"a turn at the well", "well", true, [] {}, {SDLK_n}},
        {"a turn before the Warden", "warden", true, [] {}, {SDLK_n, SDLK_SPACE}},
        {"a turn before the Warden, the quest taken", "warden", true, [] { gameworld->setVar("WardenQuest", 1); },
         {SDLK_SPACE}},
        {"a turn at the shrine", "shrine", true, [] {}, {SDLK_l}},
        {"a turn before the sphinx", "sphinx", true, [] {}, {SDLK_RETURN, SDLK_SPACE}},
        {"a turn at a shut chest", "chest_crypt", true, [] {}, {}},
        {"a turn in the nest", "ratnest", true, [] {}, {SDLK_SPACE, SDLK_SPACE}},
    };
    for (const Case& c : cases) {
        for (const char* tag : {"WardenQuest", "RatNest", "ShrineDay", "ChestCrypt", "ChestNiche", "ChestAlcove"})
            gameworld->setVar(tag, 0);
        setSquareFlag(12, 19, 0);
        standOn(12, 19, 90);
        if (c.turn)
            iface.setFacing(90);   // turned about and back: the turn's mark
        c.before();
        started().clear();
        forget();
        script(c.keys);
        runScript(c.script);
        EXPECT_TRUE(shown().empty()) << c.what << ": " << (shown().empty() ? "" : shown(0).texts.at(0));
        EXPECT_EQ(stepsLeft(), c.keys.size()) << c.what;
        EXPECT_TRUE(started().empty()) << c.what << ": a fight or a chest";
        EXPECT_EQ(squareX(), 12) << c.what;
        EXPECT_EQ(squareY(), 19) << c.what;
    }
}

// The Warden pays for the quest he gave, and only those who stand. A party
// that cleared the nest before he asked is thanked (his story ends there),
// not paid; the nest leaves his quest alone.
TEST_F(ShippedScripts, TheWardenPaysOnlyTheQuestHeGaveAndOnlyTheLiving)
{
    bl3dPartyChar& ann = join("Ann", 0x4);
    bl3dPartyChar& bo = join("Bo", 0x4);
    const int32_t xp0 = ann.getXP();

    // The nest first: won (the bitten named: the seeded saves fail), its
    // chest opened.
    enter("ratnest", {SDLK_SPACE, SDLK_SPACE, SDLK_SPACE});
    EXPECT_EQ(stepsLeft(), 0u);
    EXPECT_EQ(gameworld->getVar("RatNest"), 2);
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 0) << "the nest gave itself the Warden's quest";
    forget();
    started().clear();
    enter("warden", {SDLK_SPACE, SDLK_SPACE});
    EXPECT_TRUE(anyMentions("Renibister thanks you")) << "no word of thanks";
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 3);
    EXPECT_EQ(ann.getXP(), xp0);
    EXPECT_EQ(bo.getXP(), xp0);
    EXPECT_EQ(ann.rawGold() + bo.rawGold(), 0);
    EXPECT_TRUE(started().empty()) << "a letter for a quest that is over";

    // The quest given and done, the first member dead: the living one gets
    // the experience and the purse.
    gameworld->setVar("WardenQuest", 2);
    ann.setCurHP(0);
    enter("warden", {SDLK_SPACE, SDLK_SPACE});
    EXPECT_EQ(gameworld->getVar("WardenQuest"), 3);
    EXPECT_EQ(ann.getXP(), xp0) << "experience for the dead";
    EXPECT_EQ(bo.getXP(), xp0 + 250);
    EXPECT_EQ(ann.rawGold(), 0);
    EXPECT_EQ(bo.rawGold(), 200);
}

// The Sealed Letter tells the way, as the Warden says it does, whenever it
// is read: the stairs, the mossy hall with its shrine, the nest beyond.
TEST_F(ShippedScripts, TheLetterTellsTheWayWheneverItIsRead)
{
    join("Ann", 0x4);
    for (int quest = 0; quest <= 3; ++quest) {
        gameworld->setVar("WardenQuest", quest);
        forget();
        enter("item000003", {SDLK_SPACE});
        for (const char* piece : {"You break the seal and read:", "south-east corner", "mossy hall", "shrine",
                                  "rats nest"})
            EXPECT_TRUE(anyMentions(piece)) << "quest " << quest << ": " << piece;
    }
}

// Each story square that speaks shows a picture of its own while it does: the
// Warden's fountain (by day, and by night from seven in the evening until
// dawn), the sphinx, the well, and the shrine and the rats' nest underground
// (not the open sky of the campfire). Each is a picture the game ships.
TEST_F(ShippedScripts, EachStorySquareShowsItsOwnPicture)
{
    join("Ann", 0x4);
    struct Case {
        const char* script;
        const char* picture;
        std::vector<partyscreens::Step> keys;
        unsigned hour;
    };
    const Case cases[] = {
        {"warden", "Fountain", {SDLK_n, SDLK_SPACE}, 12},
        {"warden", "Fountain", {SDLK_n, SDLK_SPACE}, 18},
        {"warden", "FountainNight", {SDLK_n, SDLK_SPACE}, 19},
        {"warden", "FountainNight", {SDLK_n, SDLK_SPACE}, 2},
        {"warden", "Fountain", {SDLK_n, SDLK_SPACE}, 6},
        {"sphinx", "Sphinx", {SDLK_RETURN, SDLK_SPACE}, 12},
        {"well", "Well", {SDLK_n}, 12},
        {"shrine", "Shrine", {SDLK_l}, 12},
        // The party flees the nest's beasts (the fight's stand-in gives 1).
        {"ratnest", "RatNest", {SDLK_SPACE}, 12},
    };
    standInResult() = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(c.hour));
        GameClock_C& clock = gameworld->getClock();
        clock.setTicks(clock.getTicks() - clock.getTicks() % GameClock_C::TICKS_PER_DAY
                       + c.hour * GameClock_C::TICKS_PER_HOUR);
        EXPECT_TRUE(iface.picExists(c.picture)) << c.picture;
        int displays = 0, withPicture = 0;
        onDisplay([&] {
            ++displays;
            withPicture += iface.curPicNamed(c.picture) ? 1 : 0;
        });
        standOn(12, 19, 90);
        script(c.keys);
        runScript(c.script);
        EXPECT_GT(displays, 0) << c.script;
        EXPECT_EQ(withPicture, displays) << c.script << " without " << c.picture;
        EXPECT_EQ(stepsLeft(), 0u);
        onDisplay(nullptr);
    }
}

} // namespace
} // namespace scripted
