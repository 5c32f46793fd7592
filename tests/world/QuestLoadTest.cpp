// Loading a quest reads it and writes nothing to its file: not on a quest
// fresh from the template, not on one saved before, however often it is
// loaded, not on one whose last save was cut off midway (what it left is
// dropped in memory, and the file is written when the game saves). An
// empty file, one larger than a quest can be and one that runs the game out
// of memory are refused with the reason, as they are. A quest whose file is
// read-only is never written at all; a record that could not be stored
// during play is stored by the next save.
#include "WorldTestUtil.h"

#include "support/FifoWait.h"
#include "support/TestFiles.h"
#include "core/ArchiveFile.h"
#include "core/TagList.h"
#include "app/GameEvents.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "rules/Party.h"
#include "rules/RulesEnv.h"
#include "world/Event.h"
#include "world/GameWorld.h"
#include "world/Interface.h"
#include "world/QuestStores.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <cstring>
#include <unistd.h>

using testfiles::readFile;
using testfiles::writeFile;
using worldtest::InFolder;

namespace {

// A temporary folder of the test's own, made and named by TMPDIR until it
// goes, however the test ends; TMPDIR is then as it was.
struct OwnTemporaryFolder {
    std::string folder = std::string(::testing::TempDir()) + "vell_quest_tmp_" + std::to_string(::getpid());
    bool had = false;
    std::string kept;
    bool made = false;

    OwnTemporaryFolder() {
        const char* old = std::getenv("TMPDIR");
        had = old != nullptr;
        kept = had ? old : "";
        made = ::mkdir(folder.c_str(), 0755) == 0;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~OwnTemporaryFolder() {
        had ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
};

struct QuestLoadTest : ::testing::Test {
    InFolder folder{VELL_GAME_DIR};
    std::string path = std::string(::testing::TempDir()) + "vell_quest_" + std::to_string(::getpid()) + ".sav";
    int writes = 0;

    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        registerWorldTypes();
        registerRulesTypes();
        registerGameEvents();
        const std::string tmpl = readFile("data/savegame.dat");
        ASSERT_FALSE(tmpl.empty()) << "the quest template is built with the game";
        writeFile(path, tmpl);
        testing::internal::CaptureStderr(); // the template's items are unknown here
    }
    void TearDown() override
    {
        vell::setWriteHook(nullptr);
        iface.fini();
        testing::internal::GetCapturedStderr();
        clearEventMakers();
        std::remove(path.c_str());
    }
    // Left behind by a quest that was played on and never saved: a hall
    // record "Stray", stored and never committed.
    void leaveUnsavedRecord()
    {
        auto archive = ArchiveFile_C::open(path, false);
        ASSERT_TRUE(archive);
        archive->setDurable(false);
        ASSERT_TRUE(archive->openDir("hall")->store(TagList_C(RefStr_C("Stray"))));
    }

    void countWrites()
    {
        writes = 0;
        vell::setWriteHook([this](int, size_t n) -> long {
            ++writes;
            return static_cast<long>(n);
        });
    }
    // Loads the quest n times; the file must stay as it was.
    void loadsWithoutWriting(int n)
    {
        const std::string before = readFile(path);
        countWrites();
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(iface.load(path.c_str())) << i;
        vell::setWriteHook(nullptr);
        EXPECT_EQ(writes, 0);
        const std::string after = readFile(path);
        EXPECT_TRUE(after == before) << "the file changed: " << before.size() << " bytes, now " << after.size();
    }
};

TEST_F(QuestLoadTest, ALoadWritesNothingToTheQuest)
{
    loadsWithoutWriting(3); // fresh from the template
    ASSERT_NE(party, nullptr);
    const int members = party->getCount();
    ASSERT_TRUE(iface.save());
    loadsWithoutWriting(3); // saved once
    EXPECT_EQ(party->getCount(), members);
    gameworld->getClock().advance(500);
    const uint32_t ticks = gameworld->getClock().getTicks();
    ASSERT_TRUE(iface.save());
    loadsWithoutWriting(2); // saved again
    EXPECT_EQ(gameworld->getClock().getTicks(), ticks);
}

// A save cut off midway (the game killed) leaves records that were never
// committed. The load drops them without writing, even where the file could
// not be written; the quest plays at its last save, and the save that
// follows writes the quest without them.
TEST_F(QuestLoadTest, AnUnfinishedSaveIsDroppedWithoutWritingUntilTheGameSaves)
{
    getTypeRegistry().add(TYPE_TAG_LIST, &TagList_C::create);
    ASSERT_TRUE(iface.load(path.c_str()));
    ASSERT_TRUE(iface.save());
    iface.fini();
    ASSERT_NO_FATAL_FAILURE(leaveUnsavedRecord());
    const std::string before = readFile(path);
    vell::setWriteHook([](int, size_t) -> long { return -1; });
    ASSERT_TRUE(iface.load(path.c_str())) << iface.lastLoadError();
    EXPECT_FALSE(saveFile->openDir("hall")->hasEntry("Stray"));
    EXPECT_FALSE(saveFile->hasChanges());
    EXPECT_FALSE(iface.save()) << "the file cannot be written";
    vell::setWriteHook(nullptr);
    EXPECT_TRUE(readFile(path) == before) << "the file changed";
    iface.fini();
    loadsWithoutWriting(2);
    EXPECT_FALSE(saveFile->openDir("hall")->hasEntry("Stray"));

    // Play stores before the save: the file holds the quest without the
    // unfinished save's record, and with the new one, not yet final.
    ASSERT_TRUE(saveFile->openDir("hall")->store(TagList_C(RefStr_C("Keeper"))));
    {
        auto archive = ArchiveFile_C::open(path, false);
        ASSERT_TRUE(archive);
        EXPECT_FALSE(archive->openDir("hall")->hasEntry("Stray"));
        EXPECT_TRUE(archive->openDir("hall")->hasEntry("Keeper"));
        EXPECT_TRUE(archive->hasChanges());
    }
    ASSERT_TRUE(iface.save()) << iface.lastSaveError();
    iface.fini();
    auto archive = ArchiveFile_C::open(path, false);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->hasChanges()) << "all of it committed";
    EXPECT_FALSE(archive->openDir("hall")->hasEntry("Stray"));
    EXPECT_TRUE(archive->openDir("hall")->hasEntry("Keeper"));
}

// An empty file under the quest's name (a copy another program is about to
// write, a file cut to nothing) is no quest: the load says so, naming the
// file, and leaves it empty. A file larger than a quest can be is refused
// before any of it is read or copied (marked read-only too, when it would be
// played from a copy). A load that runs out of memory fails with its
// reason; the game goes on.
TEST_F(QuestLoadTest, AFileThatHoldsNoQuestIsRefusedAsItIs)
{
    const std::string full = vell::absolutePath(path);
    struct Writable {
        std::string path;
        ~Writable() { ::chmod(path.c_str(), 0644); }
    } writable{path};
    struct Case {
        const char* name;
        long long size;   // -1: the template, and every read runs out of memory
        mode_t mode;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", 0, 0644, "is empty"},
        {"empty and read-only", 0, 0444, "is empty"},
        {"a byte past what a quest can address", ArchiveFile_C::kLargestFile + 1, 0644,
         "more than a quest's file can"},
        {"100 GiB", 100LL << 30, 0644, "more than a quest's file can"},
        {"100 GiB and read-only", 100LL << 30, 0444, "more than a quest's file can"},
        {"no memory for it", -1, 0644, "not enough memory"},
    };
    const OwnTemporaryFolder tmpFolder;
    ASSERT_TRUE(tmpFolder.made) << tmpFolder.folder;
    const std::string& tmp = tmpFolder.folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(path.c_str(), 0644);
        if (c.size >= 0) {
            writeFile(path, "");
            ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        } else {
            writeFile(path, readFile("data/savegame.dat"));
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::string before = c.size > 0 ? std::string() : readFile(path);
        int reads = 0;
        vell::setReadHook([&](int, size_t n) -> long {
            ++reads;
            if (c.size < 0)
                throw std::bad_alloc();
            return static_cast<long>(n);
        });
        const bool loaded = iface.load(path.c_str());
        vell::setReadHook(nullptr);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(saveFile, nullptr);
        EXPECT_NE(iface.lastLoadError().find(c.reason), std::string::npos) << iface.lastLoadError();
        EXPECT_NE(iface.lastLoadError().find(full), std::string::npos) << iface.lastLoadError();
        if (c.size > 0) {
            EXPECT_EQ(reads, 0) << "read before it was refused";
        }
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, c.size > 0 ? c.size : static_cast<long long>(before.size()));
        if (c.size <= 0) {
            EXPECT_TRUE(readFile(path) == before) << "the file changed";
        }
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a copy is left in the temporary folder";
    }
}

// A quest listed by the title menu whose file goes away before it is
// loaded (a sync tool that removes it, then renames its copy into place; a
// file manager): the load is refused with the reason, and nothing is made
// in its place (a new quest there would be listed, and refused for its
// empty party), nor its folder, nor where a link to it leads.
TEST_F(QuestLoadTest, AQuestWhoseFileWentAwayIsRefusedAndNothingIsMade)
{
    struct Case {
        const char* name;
        std::string load;
        std::vector<std::string> absent;   // nothing there afterwards
    };
    const std::string target = vell::absolutePath(path) + ".target";
    ASSERT_EQ(::symlink(target.c_str(), (path + ".link").c_str()), 0);
    const Case cases[] = {
        {"removed", path, {path}},
        {"its folder gone", path + ".gone/quest", {path + ".gone"}},
        {"a link that leads nowhere", path + ".link", {target}},
    };
    ASSERT_EQ(std::remove(path.c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(iface.load(c.load.c_str()));
        EXPECT_EQ(saveFile, nullptr);
        EXPECT_NE(iface.lastLoadError().find("is no longer there"), std::string::npos) << iface.lastLoadError();
        EXPECT_NE(iface.lastLoadError().find(vell::absolutePath(c.load)), std::string::npos) << iface.lastLoadError();
        for (const std::string& p : c.absent)
            EXPECT_FALSE(testfiles::exists(p)) << p << " was made";
    }
    std::remove((path + ".link").c_str());
}

// A write that fails with an I/O error at the header, and again when the
// header is put back, leaves the archive refusing changes. The save says
// why; once the file can be written, the next save takes the archive up
// again and stores the whole quest: nothing played since the last save is
// lost, neither what was stored during play nor what waited for the save.
TEST_F(QuestLoadTest, ASaveAfterAFailedHeaderStoresTheWholeQuest)
{
    getTypeRegistry().add(TYPE_TAG_LIST, &TagList_C::create);
    ASSERT_TRUE(iface.load(path.c_str()));
    ASSERT_TRUE(iface.save());
    // Played on: a record stored during play, one waiting for the save.
    ASSERT_TRUE(saveFile->openDir("hall")->store(TagList_C(RefStr_C("Keeper"))));
    TagList_C ledger(RefStr_C("ledger.dat"));
    ledger.setInt("Axes", 2);
    keepUnstored("shop", ledger);
    gameworld->getClock().advance(500);
    const uint32_t ticks = gameworld->getClock().getTicks();

    // The header lies at the file's start: every write there fails.
    vell::setWriteHook([](int fd, size_t n) -> long { return ::lseek(fd, 0, SEEK_CUR) == 0 ? -1 : long(n); });
    EXPECT_FALSE(iface.save());
    ASSERT_TRUE(saveFile->isFailed());
    EXPECT_NE(iface.lastSaveError().find(std::strerror(EIO)), std::string::npos) << iface.lastSaveError();
    EXPECT_FALSE(iface.save()) << "the file still cannot be written";
    EXPECT_NE(iface.lastSaveError().find("cannot be written"), std::string::npos) << iface.lastSaveError();
    EXPECT_NE(iface.lastSaveError().find(std::strerror(EIO)), std::string::npos) << iface.lastSaveError();
    vell::setWriteHook(nullptr);

    ASSERT_TRUE(iface.save()) << iface.lastSaveError();
    EXPECT_FALSE(saveFile->isFailed());
    iface.fini();
    {
        auto archive = ArchiveFile_C::open(path, false);
        ASSERT_TRUE(archive);
        EXPECT_FALSE(archive->hasChanges()) << "all of it committed";
        EXPECT_TRUE(archive->openDir("hall")->hasEntry("Keeper"));
        std::unique_ptr<Storable_C> stored = archive->openDir("shop")->load("ledger.dat");
        ASSERT_NE(dynamic_cast<TagList_C*>(stored.get()), nullptr);
        EXPECT_EQ(static_cast<TagList_C*>(stored.get())->intValue("Axes"), 2);
    }
    ASSERT_TRUE(iface.load(path.c_str())) << iface.lastLoadError();
    EXPECT_EQ(gameworld->getClock().getTicks(), ticks);
    EXPECT_TRUE(saveFile->openDir("hall")->hasEntry("Keeper"));
}

// The owner marks the quest's file read-only, before it is loaded or while
// it is played: what play stores and what a save would store never reach it.
TEST_F(QuestLoadTest, AReadOnlyQuestIsNeverWritten)
{
    ASSERT_TRUE(iface.load(path.c_str()));
    ASSERT_TRUE(iface.save());
    EXPECT_FALSE(iface.isReadOnlyQuest());
    const std::string before = readFile(path);
    struct Writable {
        std::string path;
        ~Writable() { ::chmod(path.c_str(), 0644); }
    } writable{path};

    // Marked while in play: the save is refused.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(iface.save());
    EXPECT_NE(iface.lastSaveError().find("read-only"), std::string::npos) << iface.lastSaveError();
    iface.fini();
    EXPECT_TRUE(readFile(path) == before);

    // Loaded read-only (as root too, who may write any file): played from a
    // copy that is gone with the quest.
    {
        const OwnTemporaryFolder tmp;
        ASSERT_TRUE(tmp.made) << tmp.folder;
        ASSERT_TRUE(iface.load(path.c_str())) << iface.lastLoadError();
        EXPECT_TRUE(std::filesystem::is_empty(tmp.folder)) << "the copy is left in the temporary folder";
    }
    EXPECT_TRUE(iface.isReadOnlyQuest());
    ASSERT_NE(party, nullptr);
    EXPECT_GT(party->getCount(), 0);
    ASSERT_TRUE(saveFile->openDir("hall")->store(TagList_C(RefStr_C("Stray")))) << "play stores as ever";
    gameworld->getClock().advance(500);
    EXPECT_FALSE(iface.save());
    EXPECT_NE(iface.lastSaveError().find("read-only"), std::string::npos) << iface.lastSaveError();
    iface.fini();
    EXPECT_TRUE(readFile(path) == before) << "the read-only quest was written";
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// Something that is not a file under the quest's name (a FIFO, writable or
// marked read-only): the load is refused with the reason, without waiting
// on it, and it stays as it is.
TEST_F(QuestLoadTest, AQuestThatIsNotAFileIsRefusedWithoutWaiting)
{
    for (const mode_t mode : {0644u, 0444u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::remove(path.c_str()), 0);
        ASSERT_EQ(::mkfifo(path.c_str(), mode), 0);
        EXPECT_FALSE(fifowait::withoutWaitingOn(path, [this] { return iface.load(path.c_str()); }));
        EXPECT_EQ(iface.lastLoadError(), vell::absolutePath(path) + " is not a regular file");
        EXPECT_EQ(saveFile, nullptr);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// A record whose store failed during play (a shop's stock when the disk was
// full) waits for the next save, which stores it first, or fails saying
// which; a quest loaded anew forgets it.
TEST_F(QuestLoadTest, ARecordLeftUnstoredIsStoredByTheNextSave)
{
    getTypeRegistry().add(TYPE_TAG_LIST, &TagList_C::create);
    ASSERT_TRUE(iface.load(path.c_str()));
    TagList_C ledger(RefStr_C("ledger.dat"));
    ledger.setInt("Axes", 3);
    keepUnstored("shop", ledger);
    ledger.setInt("Axes", 2);
    keepUnstored("shop", ledger); // the newer copy takes the older one's place
    std::unique_ptr<Storable_C> waiting = loadUnstored("shop", "ledger.dat");
    ASSERT_NE(dynamic_cast<TagList_C*>(waiting.get()), nullptr);
    EXPECT_EQ(static_cast<TagList_C*>(waiting.get())->intValue("Axes"), 2);

    vell::setWriteHook([](int, size_t) -> long { return -1; });
    EXPECT_FALSE(iface.save());
    vell::setWriteHook(nullptr);
    EXPECT_NE(iface.lastSaveError().find("shop/ledger.dat"), std::string::npos) << iface.lastSaveError();
    EXPECT_NE(loadUnstored("shop", "ledger.dat"), nullptr) << "it waits on";

    ASSERT_TRUE(iface.save()) << iface.lastSaveError();
    EXPECT_EQ(loadUnstored("shop", "ledger.dat"), nullptr);
    iface.fini();
    {
        auto archive = ArchiveFile_C::open(path, false);
        ASSERT_TRUE(archive);
        std::unique_ptr<Storable_C> stored = archive->openDir("shop")->load("ledger.dat");
        ASSERT_NE(dynamic_cast<TagList_C*>(stored.get()), nullptr);
        EXPECT_EQ(static_cast<TagList_C*>(stored.get())->intValue("Axes"), 2);
    }

    ASSERT_TRUE(iface.load(path.c_str()));
    keepUnstored("shop", ledger);
    ASSERT_TRUE(iface.load(path.c_str()));
    EXPECT_EQ(loadUnstored("shop", "ledger.dat"), nullptr) << "a record of the quest before";
}

} // namespace
