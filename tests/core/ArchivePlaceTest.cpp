// The save archive's file is named in its folder, held open from the
// archive's opening: a later change of the process's working folder (a
// module that calls chdir() itself) or of its root (chroot) sends no
// change elsewhere and makes none fail. Stores, commits, storing anew and
// the read-only mark all concern the file in the folder it was opened in.
#include "ArchiveTestUtil.h"

#include "platform/FileIO.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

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
// archive saves into its own file, outside the new root, where the same
// path names another file of the new root that stays as it is.
TEST_F(ArchivePlaceTest, AChangeOfRootSendsNothingElsewhere) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may change the process's root";
    auto a = openInOwnFolder(false);
    ASSERT_TRUE(a);
    ASSERT_EQ(::chdir(started.c_str()), 0);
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
        else if (a->checkFile() != Check::Ours)
            code = 11;
        else if (a->isReadOnly())
            code = 12;
        else if (!a->openDir("map")->store(BytesRec_C("town", "seen")) || !a->commit())
            code = 13;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no new root, 11: not its file, 12: read-only, 13: not saved";
    a.reset();
    auto again = reopen(own + "/quest");
    ASSERT_TRUE(again);
    EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
    EXPECT_EQ(readFile(inside + "/quest"), "another program's file");
}

} // namespace
