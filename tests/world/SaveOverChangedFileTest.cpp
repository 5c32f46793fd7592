// Saving a quest whose file another program changed while it was played:
// nothing is written into the file put there, by the save nor by what play
// stores, and the save says why. The quest may be stored anew at its path,
// whole: its world, its party, what play stored and what waited for the
// save; not where its folder is gone, nor over something that is not a
// file, which nothing waits on.
#include "WorldTestUtil.h"

#include "support/FifoWait.h"
#include "support/TestFiles.h"
#include "app/GameEvents.h"
#include "core/ArchiveFile.h"
#include "core/TagList.h"
#include "platform/FileIO.h"
#include "rules/Party.h"
#include "rules/RulesEnv.h"
#include "world/Event.h"
#include "world/GameWorld.h"
#include "world/Interface.h"
#include "world/QuestStores.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testfiles::readFile;
using testfiles::writeFile;
using worldtest::InFolder;

namespace {

struct SaveOverChangedFileTest : ::testing::Test {
    InFolder folder{VELL_GAME_DIR};
    // The quest in a folder of its own.
    std::string questFolder = std::string(::testing::TempDir()) + "vell_changed_" + std::to_string(::getpid());
    std::string path = questFolder + "/quest.sav";
    std::string tmpl;

    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        std::filesystem::remove_all(questFolder);
        ASSERT_TRUE(std::filesystem::create_directories(questFolder));
        registerWorldTypes();
        registerRulesTypes();
        registerGameEvents();
        getTypeRegistry().add(TYPE_TAG_LIST, &TagList_C::create);
        tmpl = readFile("data/savegame.dat");
        ASSERT_FALSE(tmpl.empty()) << "the quest template is built with the game";
        testing::internal::CaptureStderr(); // the template's items are unknown here
    }
    void TearDown() override
    {
        iface.fini();
        testing::internal::GetCapturedStderr();
        clearEventMakers();
        std::filesystem::remove_all(questFolder);
    }

    // A quest saved once and played on: a record stored during play, one
    // waiting for the save, and time passed. The clock it then shows.
    uint32_t playedOn()
    {
        std::filesystem::remove_all(questFolder);
        EXPECT_TRUE(std::filesystem::create_directories(questFolder));
        writeFile(path, tmpl);
        EXPECT_TRUE(iface.load(path.c_str())) << iface.lastLoadError();
        EXPECT_TRUE(iface.save()) << iface.lastSaveError();
        EXPECT_TRUE(saveFile->openDir("hall")->store(TagList_C(RefStr_C("Keeper"))));
        TagList_C ledger(RefStr_C("ledger.dat"));
        ledger.setInt("Axes", 2);
        keepUnstored("shop", ledger);
        gameworld->getClock().advance(500);
        return gameworld->getClock().getTicks();
    }
};

struct OutsideChange {
    const char* name;
    std::function<void(const std::string& path, const std::string& bytes)> make;
    const char* reason;      // in the save's error
    bool storedAnew;         // the quest can be stored anew
};

const OutsideChange kChanges[] = {
    {"the template copied over it", [](const std::string& p, const std::string& b) { writeFile(p, b); },
     "changed by another program", true},
    {"the template renamed into its place",
     [](const std::string& p, const std::string& b) {
         writeFile(p + ".put", b);
         ASSERT_EQ(std::rename((p + ".put").c_str(), p.c_str()), 0);
     },
     "another program put another file in the place of the quest's file", true},
    {"removed", [](const std::string& p, const std::string&) { ASSERT_EQ(std::remove(p.c_str()), 0); },
     "moved or removed", true},
    {"its folder removed",
     [](const std::string& p, const std::string&) {
         std::filesystem::remove_all(std::filesystem::path(p).parent_path());
     },
     "the quest's folder", false},
    {"a FIFO put in its place",
     [](const std::string& p, const std::string&) {
         ASSERT_EQ(std::remove(p.c_str()), 0);
         fifowait::makeFifo(p);
     },
     "something that is not a file stands in the place of the quest's file", false},
};

// The save and play's own stores write nothing into the file put there
// (nor make one where there is none), and the save says why; asked
// without a window the answer is no. Where the quest can be stored anew,
// the yes stores it whole in the file's place; where its folder is gone or
// something that is not a file stands there, a yes changes nothing and
// waits on nothing.
TEST_F(SaveOverChangedFileTest, NothingIsWrittenIntoTheFilePutThereUnlessStoredAnew)
{
    for (const OutsideChange& change : kChanges) {
        SCOPED_TRACE(change.name);
        const uint32_t ticks = playedOn();
        change.make(path, tmpl);
        ASSERT_FALSE(HasFatalFailure());
        auto atPath = [this] {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0)
                return std::string("<none>");
            return S_ISREG(st.st_mode) ? readFile(path) : std::string("<not a file>");
        };
        const std::string put = atPath();

        EXPECT_FALSE(saveFile->openDir("hall")->store(TagList_C(RefStr_C("Stray")))) << "play stores there";
        for (Interface_C::StoreAnew answer : {Interface_C::StoreAnew::Ask, Interface_C::StoreAnew::No}) {
            EXPECT_FALSE(iface.save(answer));
            EXPECT_NE(iface.lastSaveError().find(change.reason), std::string::npos) << iface.lastSaveError();
            EXPECT_TRUE(atPath() == put) << "the file put there was written";
        }
        EXPECT_EQ(fifowait::withoutWaitingOn(path, [] { return iface.save(Interface_C::StoreAnew::Yes); }),
                  change.storedAnew)
            << iface.lastSaveError();
        if (!change.storedAnew) {
            EXPECT_TRUE(atPath() == put) << "the file put there was written";
            iface.fini();
            continue;
        }
        EXPECT_TRUE(vell::isHeld(path.c_str())) << "the quest's new file is held as the old one was";
        iface.fini();
        {
            auto archive = ArchiveFile_C::open(path, false);
            ASSERT_TRUE(archive);
            EXPECT_FALSE(archive->hasChanges()) << "all of it committed";
            EXPECT_TRUE(archive->openDir("hall")->hasEntry("Keeper"));
            EXPECT_FALSE(archive->openDir("hall")->hasEntry("Stray"));
            std::unique_ptr<Storable_C> stored = archive->openDir("shop")->load("ledger.dat");
            ASSERT_NE(dynamic_cast<TagList_C*>(stored.get()), nullptr);
            EXPECT_EQ(static_cast<TagList_C*>(stored.get())->intValue("Axes"), 2);
        }
        ASSERT_TRUE(iface.load(path.c_str())) << iface.lastLoadError();
        EXPECT_EQ(gameworld->getClock().getTicks(), ticks);
        iface.fini();
    }
}

// What another program does to the quest's file while the game saves it:
// the quest's bytes from before the save copied back in place (as `cp
// backup quest` does), the file emptied in place, another file renamed
// over it.
struct ChangeWhileSaving {
    const char* name;
    std::function<void(const std::string& path, const std::string& before, const std::string& other)> make;
    // The save's own later writes may give the file the game's bytes again.
    bool canBeUndone;
};

const ChangeWhileSaving kChangesWhileSaving[] = {
    {"its bytes from before the save copied back in place",
     [](const std::string& p, const std::string& before, const std::string&) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
         ::close(fd);
     },
     true},
    {"emptied in place",
     [](const std::string& p, const std::string&, const std::string&) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); },
     false},
    {"another file renamed over it",
     [](const std::string& p, const std::string&, const std::string& other) {
         writeFile(p + ".put", other);
         ASSERT_EQ(std::rename((p + ".put").c_str(), p.c_str()), 0);
     },
     false},
};

// The change made during each write of a save in turn: either the save
// says it saved and the next Load gives the quest as saved, or it says it
// did not, and why, and (Y)es at the next Save gives the quest as played.
// Bytes copied back early in the save may be written again by the save
// itself, so that the file holds the game's bytes after all; an emptied
// file or one renamed over it never does. A file renamed over it stays as
// it was put until the player answers.
TEST_F(SaveOverChangedFileTest, AChangeWhileTheGameSavesIsSeenBeforeItSaysSaved)
{
    int writes = 0;
    playedOn();
    vell::setWriteHook([&writes](int, size_t n) -> long {
        ++writes;
        return static_cast<long>(n);
    });
    ASSERT_TRUE(iface.save()) << iface.lastSaveError();
    vell::setWriteHook(nullptr);
    iface.fini();
    ASSERT_GT(writes, 5);
    for (const ChangeWhileSaving& change : kChangesWhileSaving) {
        SCOPED_TRACE(change.name);
        for (int at = 1; at <= writes; ++at) {
            SCOPED_TRACE("at write " + std::to_string(at) + " of " + std::to_string(writes));
            const uint32_t ticks = playedOn();
            const std::string before = readFile(path);
            int n = 0;
            vell::setWriteHook([&](int, size_t size) -> long {
                if (++n == at)
                    change.make(path, before, tmpl);
                return static_cast<long>(size);
            });
            const bool saved = iface.save(Interface_C::StoreAnew::No);
            vell::setWriteHook(nullptr);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(!saved || change.canBeUndone) << "saved into a file changed at write " << at;
            if (!saved) {
                EXPECT_NE(iface.lastSaveError().find("while the game saved it"), std::string::npos)
                    << iface.lastSaveError();
                if (readFile(path) == tmpl) {
                    EXPECT_FALSE(iface.save(Interface_C::StoreAnew::No));
                    EXPECT_TRUE(readFile(path) == tmpl) << "the file put there was written";
                }
                ASSERT_TRUE(iface.save(Interface_C::StoreAnew::Yes)) << iface.lastSaveError();
            }
            iface.fini();
            ASSERT_TRUE(iface.load(path.c_str())) << (saved ? "said saved: " : "stored anew: ") << iface.lastLoadError();
            EXPECT_EQ(gameworld->getClock().getTicks(), ticks);
            EXPECT_TRUE(saveFile->openDir("hall")->hasEntry("Keeper"));
            EXPECT_TRUE(saveFile->openDir("shop")->hasEntry("ledger.dat"));
            iface.fini();
        }
    }
}

// The quest loaded by a name relative to the working folder, which then
// moves (a module of a script that calls chdir() itself) to a folder that
// holds a read-only file of that name: the save goes into the quest's own
// file, and the other file stays as it is.
TEST_F(SaveOverChangedFileTest, AChangeOfWorkingFolderSendsTheSaveNowhereElse)
{
    // A game folder of the test's own, its data that of the built game.
    const std::string game = path + ".game";
    const std::string elsewhere = game + "/elsewhere";
    std::filesystem::remove_all(game);
    ASSERT_TRUE(std::filesystem::create_directories(elsewhere));
    const std::string built = std::filesystem::current_path().string();
    for (const char* dir : {"data", "maps", "pics"})
        std::filesystem::create_directory_symlink(built + "/" + dir, game + "/" + dir);
    writeFile(game + "/quest", tmpl);
    writeFile(elsewhere + "/quest", "another program's file");
    ASSERT_EQ(::chmod((elsewhere + "/quest").c_str(), 0444), 0);
    {
        InFolder inGame(game);
        ASSERT_TRUE(inGame.ok());
        ASSERT_TRUE(iface.load("quest")) << iface.lastLoadError();
        InFolder moved(elsewhere);
        ASSERT_TRUE(moved.ok());
        EXPECT_TRUE(iface.save()) << iface.lastSaveError();
        iface.fini();
    }
    EXPECT_EQ(readFile(elsewhere + "/quest"), "another program's file");
    {
        auto archive = ArchiveFile_C::open(game + "/quest", false);
        ASSERT_TRUE(archive);
        EXPECT_TRUE(archive->openDir("world")->hasEntry("ra2d.dat")) << "the quest was not saved";
    }
    std::filesystem::remove_all(game);
}

} // namespace
