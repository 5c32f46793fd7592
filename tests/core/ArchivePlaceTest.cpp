// The save archive's file is named by its full path, made absolute when
// the archive is opened: a later change of the process's working folder (a
// module that calls chdir() itself) sends no change elsewhere and makes none
// fail. The path is where the next open of the quest looks: when the folder
// that held the file is moved, removed or replaced, the file at the path is
// not the archive's, no save lands in the moved folder, and storing anew
// puts the quest at the path. A change of the process's root makes the
// path name something else, which is never written into.
#include "ArchiveTestUtil.h"

#include "platform/FileIO.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace archtest;

namespace {

using Check = ArchiveFile_C::FileCheck;

std::string loadBytes(ArchiveDir_C& dir, const char* name) {
    auto r = dir.load(name);
    auto* b = dynamic_cast<BytesRec_C*>(r.get());
    return b ? b->bytes() : std::string("<none>");
}

// The quest's folder, and another with a read-only file of the quest's
// name in it (what a relative name means there).
class ArchivePlaceTest : public ::testing::Test {
public:
    void SetUp() override {
        registerBytes();
        char buf[4096];
        ASSERT_TRUE(::getcwd(buf, sizeof buf));
        started = buf;
        base = tempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        own = base + "/own";
        other = base + "/other";
        std::filesystem::remove_all(base);
        ASSERT_TRUE(std::filesystem::create_directories(own));
        ASSERT_TRUE(std::filesystem::create_directories(other));
        writeFile(other + "/quest", "another program's file");
        ASSERT_EQ(::chmod((other + "/quest").c_str(), 0444), 0);
    }
    void TearDown() override {
        vell::setWriteHook(nullptr);
        EXPECT_EQ(::chdir(started.c_str()), 0);
        std::filesystem::remove_all(base);
    }

    // Opened as "quest" in its own folder, with a committed record.
    std::unique_ptr<ArchiveFile_C> openInOwnFolder(bool hold) {
        EXPECT_EQ(::chdir(own.c_str()), 0);
        std::string err;
        auto a = ArchiveFile_C::open("quest", false, &err, hold);
        EXPECT_TRUE(a) << err;
        if (a) {
            a->setDurable(false);
            EXPECT_TRUE(a->openDir("hall")->store(BytesRec_C("Bran", "a knight")));
            EXPECT_TRUE(a->commit());
        }
        return a;
    }

    std::vector<std::string> names(const std::string& folder) {
        std::vector<std::string> out;
        for (const vell::DirEntry& e : vell::listDir(folder))
            out.push_back(e.name);
        return out;
    }

    std::string started, base, own, other;
};

// Opened by a relative name, then the working folder moves to a folder that
// holds a read-only file of that name: the file is still the archive's at
// its place, not read-only, and a save goes into it. When another file takes
// its place, the quest is stored anew in its own folder.
TEST_F(ArchivePlaceTest, AChangeOfWorkingFolderSendsNothingElsewhere) {
    auto a = openInOwnFolder(true);
    ASSERT_TRUE(a);
    ASSERT_EQ(::chdir(other.c_str()), 0);

    EXPECT_EQ(a->checkFile(), Check::Ours) << a->errorText();
    EXPECT_FALSE(a->isReadOnly());
    ASSERT_TRUE(a->openDir("map")->store(BytesRec_C("town", "seen"))) << a->errorText();
    ASSERT_TRUE(a->commit()) << a->errorText();
    {
        auto saved = reopen(own + "/quest");
        ASSERT_TRUE(saved);
        EXPECT_EQ(loadBytes(*saved->openDir("map"), "town"), "seen");
    }

    // Another file renamed into the quest's place, in its own folder.
    writeFile(own + "/put", "from elsewhere");
    ASSERT_EQ(std::rename((own + "/put").c_str(), (own + "/quest").c_str()), 0);
    EXPECT_EQ(a->checkFile(), Check::Replaced);
    ASSERT_TRUE(a->storeAnew()) << a->errorText();
    EXPECT_TRUE(vell::isHeld((own + "/quest").c_str()));
    ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit()) << a->errorText();
    a.reset();
    auto again = reopen(own + "/quest");
    ASSERT_TRUE(again);
    EXPECT_EQ(loadBytes(*again->openDir("hall"), "Ysolde"), "a novice");
    EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
    EXPECT_EQ(names(own), std::vector<std::string>{"quest"});
    EXPECT_EQ(names(other), std::vector<std::string>{"quest"});
    EXPECT_EQ(readFile(other + "/quest"), "another program's file");
}

// The process's root moved (chroot, in a forked copy of the test): the
// quest's path now names another file of the new root, which is not the
// archive's: a save fails, writing neither into it nor into the archive's
// own file outside the new root.
TEST_F(ArchivePlaceTest, AChangeOfRootWritesIntoNothingElse) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may change the process's root";
    auto a = openInOwnFolder(false);
    ASSERT_TRUE(a);
    ASSERT_EQ(::chdir(started.c_str()), 0);
    const std::string left = readFile(own + "/quest");
    // Under the new root, the absolute path of the quest names this file.
    const std::string inside = other + own;
    ASSERT_TRUE(std::filesystem::create_directories(inside));
    writeFile(inside + "/quest", "another program's file");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        if (::chroot(other.c_str()) != 0 || ::chdir("/") != 0)
            code = 10;
        else if (a->checkFile() != Check::Replaced)
            code = 11;
        else if (a->openDir("map")->store(BytesRec_C("town", "seen")) || a->commit())
            code = 13;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no new root, 11: taken for its file, 13: saved";
    EXPECT_TRUE(readFile(own + "/quest") == left) << "the archive's own file was written";
    EXPECT_EQ(readFile(inside + "/quest"), "another program's file");
}

// What becomes of the quest's folder while the quest is open (the archive
// opened by a relative name, the working folder moved elsewhere since).
struct FolderChange {
    const char* name;
    // A shell command in the test's folder, where "own" holds the quest.
    const char* shell;
    Check found;
    bool storedAnew;   // storing anew puts the quest at its path
};

const FolderChange kFolderChanges[] = {
    {"moved, and a copy of the file put back in a new folder of its name",
     "mv own own.bak && mkdir own && cp own.bak/quest own/quest", Check::Replaced, true},
    {"moved, and a link to another folder holding a copy put in its place",
     "mv own own.bak && mkdir copy && cp own.bak/quest copy/quest && ln -s copy own", Check::Replaced, true},
    {"moved, with nothing left in its place", "mv own own.bak", Check::NoFolder, false},
    {"removed and made again", "rm -rf own && mkdir own", Check::Gone, true},
    {"moved, and a link to it put in its place: the path still names the file", "mv own own.bak && ln -s own.bak own",
     Check::Ours, false},
};

// A save never lands in the moved folder (nor in what was left there),
// unless the path still leads to the archive's file; where the folder is
// gone, storing anew is refused and makes nothing. Stored anew, the quest
// is at its path, whole, and a reopen loads it; the archive takes changes
// there, and the moved folder keeps what it held.
TEST_F(ArchivePlaceTest, ASaveGoesWhereTheQuestsPathLeads) {
    for (const FolderChange& change : kFolderChanges) {
        SCOPED_TRACE(change.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(::chdir(base.c_str()), 0);
        std::string err;
        auto a = ArchiveFile_C::open("own/quest", false, &err, true);
        ASSERT_TRUE(a) << err;
        a->setDurable(false);
        ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Bran", "a knight")) && a->commit());
        ASSERT_TRUE(a->openDir("map")->store(BytesRec_C("town", "seen")));
        ASSERT_EQ(::chdir(other.c_str()), 0);
        ASSERT_EQ(std::system(("cd '" + base + "' && " + change.shell).c_str()), 0) << change.shell;
        const std::string bak = base + "/own.bak/quest";
        const std::string moved = readFile(bak);
        const std::string atPath = vell::isDir(own) ? readFile(own + "/quest") : "";

        EXPECT_EQ(a->checkFile(), change.found) << a->errorText();
        const bool committed = a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit();
        EXPECT_EQ(committed, change.found == Check::Ours) << a->errorText();
        if (change.found == Check::Ours) {
            auto saved = reopen(bak);
            ASSERT_TRUE(saved);
            EXPECT_EQ(loadBytes(*saved->openDir("hall"), "Ysolde"), "a novice");
            continue;
        }
        EXPECT_TRUE(readFile(bak) == moved) << "the save landed in the moved folder";
        EXPECT_TRUE((vell::isDir(own) ? readFile(own + "/quest") : "") == atPath) << "the file put there was written";

        EXPECT_EQ(a->storeAnew(), change.storedAnew) << a->errorText();
        if (!change.storedAnew) {
            EXPECT_EQ(a->errorText(), "the folder of its file was moved or removed");
            EXPECT_FALSE(vell::isDir(own)) << "a folder was made";
            EXPECT_TRUE(readFile(bak) == moved);
            continue;
        }
        EXPECT_EQ(a->checkFile(), Check::Ours) << a->errorText();
        EXPECT_TRUE(vell::isHeld((own + "/quest").c_str()));
        ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit()) << a->errorText();
        a.reset();
        EXPECT_TRUE(readFile(bak) == moved) << "the moved folder's file was written";
        auto again = reopen(own + "/quest");
        ASSERT_TRUE(again);
        EXPECT_EQ(loadBytes(*again->openDir("hall"), "Bran"), "a knight");
        EXPECT_EQ(loadBytes(*again->openDir("hall"), "Ysolde"), "a novice");
        EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
        EXPECT_EQ(names(own), std::vector<std::string>{"quest"}) << "a copy is left beside it";
    }
}

// A folder moved away while nothing stands at the quest's path: once a
// folder of its name is made again, the quest can be stored anew in it.
TEST_F(ArchivePlaceTest, AFolderMadeAgainTakesTheQuestAnew) {
    auto a = openInOwnFolder(true);
    ASSERT_TRUE(a);
    ASSERT_EQ(std::rename(own.c_str(), (own + ".bak").c_str()), 0);
    EXPECT_EQ(a->checkFile(), Check::NoFolder);
    EXPECT_FALSE(a->storeAnew());
    ASSERT_TRUE(std::filesystem::create_directories(own));
    EXPECT_EQ(a->checkFile(), Check::Gone);
    ASSERT_TRUE(a->storeAnew()) << a->errorText();
    ASSERT_TRUE(a->commit()) << a->errorText();
    a.reset();
    auto again = reopen(own + "/quest");
    ASSERT_TRUE(again);
    EXPECT_EQ(loadBytes(*again->openDir("hall"), "Bran"), "a knight");
}

} // namespace
