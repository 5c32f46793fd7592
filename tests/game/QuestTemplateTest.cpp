// The quest template tool (tools/mksavegame) on its readable party list:
// every fault of the list is named with its line and leaves the template
// that was there before untouched; a good list writes an archive whose party
// a quest can read.
#include "RunGame.h"

#include "core/ArchiveFile.h"
#include "world/GameClock.h"
#include "world/MapInfo.h"
#include "world/QuestStores.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestFiles.h"

namespace {

using testfiles::readFile;
using testfiles::exists;

class QuestTemplateTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test runs from sharing one folder.
        dir_ = std::string(::testing::TempDir()) + "vell_tmpl_" + std::to_string(::getpid());
        ::mkdir(dir_.c_str(), 0755);
        // A failed ASSERT here stops the test before the tool runs against an incomplete game
        // folder.
        for (const char* f : {"/data/item.dat", "/data/class.dat", "/data/actions.dat"})
            ASSERT_TRUE(exists(std::string(VELL_GAME_DIR) + f)) << f << " is missing: the game folder is not assembled";
    }
    void TearDown() override {
        // Only the files run() can create are removed, and rmdir then needs the folder to be
        // empty.
        for (const char* f : {"/party.txt", "/quest.txt", "/out.dat", "/out.dat.tmp"})
            std::remove((dir_ + f).c_str());
        ::rmdir(dir_.c_str());
    }

    // Runs the tool on the party list; its exit code, with what it printed
    // in *said.
    // With a quest source, a prepared quest, made from the game folder.
    int run(const std::string& party, std::string* said, const std::string* quest = nullptr) {
        // Truncating rewrites the list on every call, so one case's text never leaks into the
        // next.
        std::ofstream(dir_ + "/party.txt", std::ios::trunc) << party;
        // The quest file is only written when a source is given, so a call without one leaves any
        // earlier quest.txt unread.
        if (quest)
            std::ofstream(dir_ + "/quest.txt", std::ios::trunc) << *quest;
        // With a quest source the tool runs from the game folder, where relative paths such as
        // maps/catacombs.cfg resolve; 2>&1 folds the error stream into what is read back, so
        // faults land in *said.
        const std::string cmd = std::string(quest ? "cd '" VELL_GAME_DIR "' && '" : "'") + VELL_MKSAVEGAME +
                                "' '" VELL_GAME_DIR "/data/item.dat' '" VELL_GAME_DIR
                                "/data/class.dat' '" VELL_GAME_DIR "/data/actions.dat' '" + dir_ + "/party.txt' '" +
                                dir_ + "/out.dat'" + (quest ? " '" + dir_ + "/quest.txt'" : "") + " 2>&1";
        // If popen fails, -1 is returned before *said is touched, so it keeps its old text.
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p)
            return -1;
        char buf[512];
        said->clear();
        // fgets hands back at most 511 characters at a time, so a longer line arrives in pieces
        // that are appended in order.
        while (std::fgets(buf, sizeof buf, p))
            *said += buf;
        const int status = ::pclose(p);
        // A tool killed by a signal gives -1, which never matches the 0 or 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_;
};

// The defaults form a valid member, so each failing case varies just one field, for example race
// "2" for a class that refuses it.
std::string member(const char* name, const char* cls = "0x1", const char* race = "1",
                   const char* stats = "16 10 11 13 15 10") {
    return std::string("member ") + name + "\nclass " + cls + "\nrace " + race + "\nsex male\nstats " + stats +
           "\nend\n";
}

// A member of the class, with stats every class takes, who knows the action.
std::string knowing(const char* name, const char* cls, const char* action) {
    return std::string("member ") + name + "\nclass " + cls + "\nrace 3\nsex female\nstats 14 14 15 14 14 16\nknows " +
           action + "\nend\n";
}

// Every case must exit with 1, print its expected text, and leave both out.dat and the absence of
// out.dat.tmp as they were.
TEST_F(QuestTemplateTool, FaultsAreNamedAndTheOldTemplateStays) {
    std::string nine;
    // Nine members are one more than the limit of 8 named in the expected message.
    for (int i = 0; i < 9; ++i)
        nine += member(("M" + std::to_string(i)).c_str());
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"unknown class", member("Ann", "0x8000"), "no class 0x8000"},
        {"race the class refuses", member("Ann", "0x1", "2"), "does not take"},
        {"stats below the class minimum", member("Ann", "0x1", "1", "8 10 11 13 15 10"), "does not take"},
        {"race out of range", member("Ann", "0x1", "12"), "party.txt:3:"},
        {"five stats", member("Ann", "0x1", "1", "10 10 10 10 10"), "party.txt:5:"},
        {"a name twice", member("Ann") + member("Ann"), "given twice"},
        {"no end", "member Ann\nclass 0x1\nrace 1\nstats 16 10 11 13 15 10\n", "has no end"},
        {"no name", "member\nclass 0x1\nend\n", "needs a name"},
        {"a line outside a member", "class 0x1\n", "outside a member block"},
        {"nine members", nine, "more than 8"},
        // Knowledge beyond the member's class and level.
        {"a spell above the first level", knowing("Cor", "0x100", "0x00090005"), "cannot know 0x00090005 (Ball of Bearing): a spell of level 2"},
        {"a spell of another class", knowing("Cor", "0x100", "0x00090400"), "not an action of its class"},
        {"a song above the song level", knowing("Lies", "0x2", "0x005ab009"), "a song above its song level"},
        {"a skill of another class", knowing("Ysol", "0x4", "0x00883001"), "not an action of its class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // out.dat is reseeded with a marker before each case, so a refusal can be shown to have
        // left it unchanged.
        std::ofstream(dir_ + "/out.dat", std::ios::trunc) << "the template before";
        std::string said;
        EXPECT_EQ(run(c.text, &said), 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(readFile(dir_ + "/out.dat"), "the template before");
        // A refused list must not leave its temporary output behind.
        EXPECT_FALSE(exists(dir_ + "/out.dat.tmp"));
    }
}

TEST_F(QuestTemplateTool, GoodListReplacesTheTemplateWithItsParty) {
    std::ofstream(dir_ + "/out.dat", std::ios::trunc) << "the template before";
    std::string said;
    // Each member listed becomes one hall entry, so two members give an entry count of 2.
    ASSERT_EQ(run(member("Ann") + member("Bo", "0x8", "2", "12 12 11 16 12 12"), &said), 0) << said;
    // A good list prints nothing, not even warnings.
    EXPECT_TRUE(said.empty()) << said;
    EXPECT_FALSE(exists(dir_ + "/out.dat.tmp"));
    std::string error;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(dir_ + "/out.dat", false, &error);
    ASSERT_TRUE(archive) << error;
    DirHandle_C hall = archive->openDir("hall");
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->getEntryCount(), 2);
    EXPECT_TRUE(hall->hasEntry("Ann"));
    EXPECT_TRUE(hall->hasEntry("Bo"));
    DirHandle_C world = archive->openDir("world");
    ASSERT_TRUE(world);
    EXPECT_TRUE(world->hasEntry("party.dat"));
}

// A prepared quest: the party of the list, the recruits of the quest's
// source in the hall alone, and a world that stands on the map and square,
// facing and time it gives, with its variables: read back as the game reads
// a saved quest. Each fault of the quest's source is named and leaves the
// file that was there before.
TEST_F(QuestTemplateTool, QuestSourcePreparesAWorldWhereItSays) {
    const std::string party = member("Ann") + member("Bo", "0x8", "2", "12 12 11 16 12 12");
    // Cid is defined in the quest source, not the party list, so he should join the hall but not
    // the party.
    const std::string good = "map maps/catacombs.cfg\nsquare 1 3\nfacing 180\ntime 21:15:30\nvar XCReduce 40\nsprung 1 5\n" +
                             member("Cid");
    std::string said;
    ASSERT_EQ(run(party, &said, &good), 0) << said;
    EXPECT_FALSE(exists(dir_ + "/out.dat.tmp"));
    // XCReduce is named so that savedWorld reads that variable back into w.vars.
    const rungame::SavedWorld w = rungame::savedWorld(dir_ + "/out.dat", {"XCReduce"});
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(rungame::describe(w), "maps/catacombs.cfg (1, 3) facing 180");
    EXPECT_EQ(w.hour, 21u);
    EXPECT_EQ(w.minute, 15u);
    // The time line sets only the time of day; dividing by ticks per day shows the day is still
    // the clock's starting day.
    EXPECT_EQ(w.ticks / GameClock_C::TICKS_PER_DAY, GameClock_C::START_TICKS / GameClock_C::TICKS_PER_DAY);
    // The tool accepts seconds only in multiples of 15, so a minute holds four ticks and 30
    // seconds leaves a remainder of 2.
    EXPECT_EQ(w.ticks % 4, 2u) << "30 seconds past the minute";
    EXPECT_EQ(w.vars.at("XCReduce"), 40);
    {
        // The pit of (1, 5) sprung in the map's stored state; the trap of
        // (7, 12) not.
        std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(dir_ + "/out.dat", false);
        ASSERT_TRUE(archive);
        // The map state is stored under the map's base name, "catacombs", not its cfg path.
        const std::unique_ptr<mapInfo> state = ArchiveMapStore_C(archive.get()).load("catacombs");
        ASSERT_TRUE(state) << "no stored state of the catacombs";
        EXPECT_TRUE(state->getSquareState(1, 5) & SQUARE_TRAP_SPRUNG);
        // (7, 12) was never named in a sprung line, so its flag must stay clear.
        EXPECT_FALSE(state->getSquareState(7, 12) & SQUARE_TRAP_SPRUNG);
    }
    // The roster holds party members and recruits in that order, while savedParty lists only the
    // two from the party list.
    EXPECT_EQ(rungame::savedRoster(dir_ + "/out.dat"), (std::vector<std::string>{"Ann", "Bo", "Cid"}));
    EXPECT_EQ(rungame::namesOf(rungame::savedParty(dir_ + "/out.dat", VELL_GAME_DIR)),
              (std::vector<std::string>{"Ann", "Bo"}));
    masterITL.clear();

    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"a square off the map", "square 300 5\n", "cannot stand on maps/renibister.cfg (300, 5)"},
        {"a map that is not there", "map maps/nowhere.cfg\n", "cannot stand on maps/nowhere.cfg"},
        {"a facing between the four", "facing 45\n", "quest.txt:1: facing is 0, 90, 180 or 270"},
        {"a time of 25 o'clock", "time 25:00:00\n", "quest.txt:1: time needs HH:MM:SS"},
        {"seconds off the tick", "time 20:00:10\n", "the seconds a multiple of 15"},
        {"a variable without its value", "var XCReduce\n", "var needs KEY VALUE"},
        {"a sprung trap without its square", "sprung 1\n", "quest.txt:1: sprung needs X Y"},
        {"a sprung trap off the map", "map maps/catacombs.cfg\nsquare 1 3\nsprung 16 5\n",
         "sprung: no square (16, 5) on maps/catacombs.cfg"},
        {"an unknown line", "weather rain\n", "quest.txt:1: 'weather' outside a member block"},
        {"a recruit of the party's name", member("Ann"), "Ann is a member of the party already"},
    };
    // The same good party list is used throughout, so each failure comes from the quest text
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir_ + "/out.dat", std::ios::trunc) << "the template before";
        EXPECT_EQ(run(party, &said, &c.text), 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(readFile(dir_ + "/out.dat"), "the template before");
        EXPECT_FALSE(exists(dir_ + "/out.dat.tmp"));
    }
}

} // namespace
