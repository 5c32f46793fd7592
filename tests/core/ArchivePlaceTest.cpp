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
#include "support/LinkChain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
        vell::setSyncHook(nullptr);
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

// What becomes of the file that the quest's path, a symbolic link into
// another folder (a save kept on another disk), leads to: straight, or
// through a chain of links (the others in "chain").
struct TargetChange {
    const char* name;
    // A shell command in the test's folder, where "disk" holds the file
    // that own/quest leads to, and "put" another file.
    const char* shell;
    Check found;
    bool storedAnew;
    int links = 1;           // links from own/quest to disk/quest
    bool absolute = false;   // each link names its target by its full path
    // Why storing anew is refused.
    const char* refusal = "the folder of its file was moved or removed";
};

constexpr const char* kRenamedOver = "cp put disk/new && mv disk/new disk/quest";
constexpr const char* kTooManyLinks = "Too many levels of symbolic links";

const TargetChange kTargetChanges[] = {
    {"the target changed in place", "cp put disk/quest", Check::Changed, true},
    {"the target replaced", kRenamedOver, Check::Replaced, true},
    {"the target removed", "rm disk/quest", Check::Gone, true},
    {"the target's folder gone (its disk unmounted)", "mv disk disk.off", Check::NoFolder, false},
    {"the end of a chain of as many relative links as the system follows replaced", kRenamedOver, Check::Replaced,
     true, vell::kMaxLinks},
    {"the end of a chain of as many absolute links as the system follows replaced", kRenamedOver, Check::Replaced,
     true, vell::kMaxLinks, true},
    {"the end of a chain of as many links as the system follows removed", "rm disk/quest", Check::Gone, true,
     vell::kMaxLinks},
    {"the chain made one link longer than the system follows",
     "mv disk/quest disk/end && ln -s end disk/quest", Check::Unknown, false, vell::kMaxLinks, false, kTooManyLinks},
    {"the link's end made a link back to it (a loop)",
     "mv disk/quest disk/end && ln -s ../own/quest disk/quest", Check::Unknown, false, 1, false, kTooManyLinks},
};

// Stored anew, the quest goes where the links lead (its folder flushed) and
// every link stays as it was: a later save goes there too. Where the folder
// that the links lead into is gone, nothing is offered: nothing is made, in
// either folder, by the archive nor by an open through the link. Links that
// the system does not follow to their end are refused: every link and file
// is left as it was.
TEST_F(ArchivePlaceTest, AQuestThatIsALinkKeepsItsLinkWhenStoredAnew) {
    for (const TargetChange& change : kTargetChanges) {
        SCOPED_TRACE(change.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const std::string disk = base + "/disk";
        ASSERT_TRUE(std::filesystem::create_directories(disk));
        writeFile(base + "/put", "another program's file");
        ASSERT_TRUE(ArchiveFile_C::open(disk + "/quest", false));
        ASSERT_TRUE(linkchain::make(own + "/quest", base + "/chain", change.links, disk + "/quest", change.absolute));
        std::string err;
        auto a = ArchiveFile_C::open(own + "/quest", false, &err, true);
        ASSERT_TRUE(a) << err;
        ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Bran", "a knight")) && a->commit());
        ASSERT_TRUE(a->openDir("map")->store(BytesRec_C("town", "seen")));
        ASSERT_EQ(std::system(("cd '" + base + "' && " + change.shell).c_str()), 0) << change.shell;
        const auto links = linkchain::entries(base, true);
        const auto before = linkchain::entries(base);
        struct stat folder {};
        ASSERT_EQ(::stat(change.storedAnew ? disk.c_str() : base.c_str(), &folder), 0);
        std::vector<ino_t> synced;
        vell::setSyncHook([&synced](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
                synced.push_back(st.st_ino);
            return true;
        });

        EXPECT_EQ(a->checkFile(), change.found) << a->errorText();
        EXPECT_EQ(a->storeAnew(), change.storedAnew) << a->errorText();
        vell::setSyncHook(nullptr);
        EXPECT_EQ(linkchain::entries(base, true), links) << "a link was replaced";
        EXPECT_EQ(names(own), std::vector<std::string>{"quest"});
        if (!change.storedAnew) {
            EXPECT_NE(a->errorText().find(change.refusal), std::string::npos) << a->errorText();
            EXPECT_TRUE(synced.empty());
            EXPECT_EQ(linkchain::entries(base), before) << "a file was made, renamed or replaced";
            if (change.found != Check::NoFolder)
                continue;
            EXPECT_FALSE(vell::isDir(disk)) << "a folder was made";
            // Nor does an open through the link make a quest where it leads,
            // the folder there or not.
            a.reset();
            EXPECT_FALSE(ArchiveFile_C::open(own + "/quest", false));
            ASSERT_TRUE(std::filesystem::create_directories(disk));
            EXPECT_FALSE(ArchiveFile_C::open(own + "/quest", false));
            EXPECT_TRUE(names(disk).empty()) << "a file was made where the link leads";
            continue;
        }
        EXPECT_EQ(synced, std::vector<ino_t>{folder.st_ino}) << "the target's folder was not flushed";
        EXPECT_EQ(names(disk), std::vector<std::string>{"quest"}) << "a copy is left beside it";
        EXPECT_EQ(a->checkFile(), Check::Ours) << a->errorText();
        EXPECT_TRUE(vell::isHeld((disk + "/quest").c_str()));
        ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit()) << a->errorText();
        a.reset();
        auto again = reopen(disk + "/quest");
        ASSERT_TRUE(again);
        EXPECT_EQ(loadBytes(*again->openDir("hall"), "Bran"), "a knight");
        EXPECT_EQ(loadBytes(*again->openDir("hall"), "Ysolde"), "a novice");
        EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
    }
}

// What happens while the player is asked whether to store the quest anew.
struct WhileAsked {
    const char* name;
    std::function<void(ArchivePlaceTest&, std::unique_ptr<ArchiveFile_C>& holder)> make;
    const char* reason;
};

// Asked after another file took the quest's place (and so can be stored
// anew), the player answers yes after something changed: every look is
// taken again, and the answer changes nothing at the path where a look
// says no. A file marked read-only is never replaced by a writable one.
TEST_F(ArchivePlaceTest, EveryLookIsTakenAgainWhenTheAnswerComes) {
    const WhileAsked cases[] = {
        {"the file at its place marked read-only",
         [](ArchivePlaceTest& t, std::unique_ptr<ArchiveFile_C>&) {
             ASSERT_EQ(::chmod((t.own + "/quest").c_str(), 0444), 0);
         },
         "read-only"},
        {"the file at its place held by another game",
         [](ArchivePlaceTest& t, std::unique_ptr<ArchiveFile_C>& holder) {
             writeFile(t.own + "/quest", "");
             std::string err;
             holder = ArchiveFile_C::open(t.own + "/quest", true, &err, true);
             ASSERT_TRUE(holder) << err;
         },
         "in use by another game"},
        {"a FIFO put in its place",
         [](ArchivePlaceTest& t, std::unique_ptr<ArchiveFile_C>&) {
             ASSERT_EQ(std::remove((t.own + "/quest").c_str()), 0);
             ASSERT_EQ(::mkfifo((t.own + "/quest").c_str(), 0644), 0);
         },
         "not a file"},
        {"its folder removed",
         [](ArchivePlaceTest& t, std::unique_ptr<ArchiveFile_C>&) { std::filesystem::remove_all(t.own); },
         "folder of its file was moved or removed"},
    };
    for (const WhileAsked& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        auto a = openInOwnFolder(true);
        ASSERT_TRUE(a);
        writeFile(own + "/put", "from elsewhere");
        ASSERT_EQ(std::rename((own + "/put").c_str(), (own + "/quest").c_str()), 0);
        ASSERT_TRUE(a->canStoreAnew()) << a->errorText();
        std::unique_ptr<ArchiveFile_C> holder;
        c.make(*this, holder);
        ASSERT_FALSE(HasFatalFailure());
        struct stat before {};
        const bool there = ::stat((own + "/quest").c_str(), &before) == 0;
        const std::string bytes = there && S_ISREG(before.st_mode) ? readFile(own + "/quest") : "";

        EXPECT_FALSE(a->canStoreAnew());
        EXPECT_FALSE(a->storeAnew());
        EXPECT_NE(a->errorText().find(c.reason), std::string::npos) << a->errorText();
        struct stat after {};
        EXPECT_EQ(::stat((own + "/quest").c_str(), &after) == 0, there);
        if (there) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
            EXPECT_EQ(after.st_mode, before.st_mode);
            if (S_ISREG(after.st_mode)) {
                EXPECT_TRUE(readFile(own + "/quest") == bytes);
            }
        } else {
            EXPECT_FALSE(vell::isDir(own)) << "a folder was made";
        }
        holder.reset();
        if (there)
            ::chmod((own + "/quest").c_str(), 0644);
    }
}

// The quest stored anew is flushed to the disk under its temporary name,
// before it is renamed into place, and the rename with its folder after
// it: a power cut leaves the old file or the whole new one. When the folder
// cannot be flushed the archive goes on in its new file, says so, and its
// next save flushes the folder (or fails the same way). An archive that is
// not durable flushes nothing.
TEST_F(ArchivePlaceTest, AQuestRenamedIntoPlaceHasItsFolderFlushed) {
    auto a = openInOwnFolder(true);
    ASSERT_TRUE(a);
    a->setDurable(true);
    struct stat folder {};
    ASSERT_EQ(::stat(own.c_str(), &folder), 0);
    bool folderFails = false;
    std::vector<ino_t> placed;   // at each flush of the folder: the file at the path
    std::vector<std::string> flushed;   // what each flush was of
    vell::setSyncHook([&](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return true;
        if (!S_ISDIR(st.st_mode)) {
            // The file by the name it has in the quest's folder.
            std::string name = "a file elsewhere";
            for (const std::string& n : names(own)) {
                struct stat in {};
                if (::stat((own + "/" + n).c_str(), &in) == 0 && in.st_ino == st.st_ino)
                    name = n == "quest" ? "the file in its place" : "a file under another name";
            }
            flushed.push_back(name);
            return true;
        }
        flushed.push_back("the folder");
        EXPECT_EQ(st.st_ino, folder.st_ino) << "another folder was flushed";
        struct stat at {};
        placed.push_back(::stat((own + "/quest").c_str(), &at) == 0 ? at.st_ino : 0);
        return !folderFails;
    });
    auto replace = [this] {
        writeFile(own + "/put", "from elsewhere");
        ASSERT_EQ(std::rename((own + "/put").c_str(), (own + "/quest").c_str()), 0);
    };
    replace();
    ASSERT_FALSE(HasFatalFailure());
    struct stat put {};
    ASSERT_EQ(::stat((own + "/quest").c_str(), &put), 0);
    ASSERT_TRUE(a->storeAnew()) << a->errorText();
    ASSERT_EQ(placed.size(), 1u) << "the folder was not flushed once";
    EXPECT_NE(placed[0], put.st_ino) << "flushed before the rename";
    EXPECT_NE(placed[0], 0u);
    EXPECT_EQ(flushed, (std::vector<std::string>{"a file under another name", "the folder"}))
        << "the new file is not flushed before its rename, its folder after";

    replace();
    ASSERT_FALSE(HasFatalFailure());
    placed.clear();
    folderFails = true;
    EXPECT_FALSE(a->storeAnew());
    EXPECT_NE(a->errorText().find("cannot be written to the disk"), std::string::npos) << a->errorText();
    EXPECT_NE(a->errorText().find(own), std::string::npos) << a->errorText();
    EXPECT_EQ(a->checkFile(), Check::Ours) << "the new file is in place";
    EXPECT_FALSE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit());
    folderFails = false;
    placed.clear();
    ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit()) << a->errorText();
    EXPECT_EQ(placed.size(), 1u) << "the next save did not flush the folder";
    placed.clear();
    ASSERT_TRUE(a->commit());
    EXPECT_TRUE(placed.empty()) << "flushed once more than needed";

    a->setDurable(false);
    replace();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(a->storeAnew()) << a->errorText();
    EXPECT_TRUE(placed.empty());
    vell::setSyncHook(nullptr);
}

} // namespace
