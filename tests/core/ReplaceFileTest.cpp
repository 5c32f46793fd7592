// The file layer under a quest stored anew or made from the template: where
// a chain of links leads (as far as the system follows links, and no
// further), the new file put in the place of the one there, the reason
// given when it cannot be, and the flush that a signal interrupts.
#include "platform/FileIO.h"
#include "platform/Files.h"

#include "support/LinkChain.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using testfiles::readFile;
using testfiles::writeFile;

namespace {

constexpr const char* kPrefix = ".new-test-";

// A folder of the test's own, with "disk/quest" in it: the file that the
// links lead to.
class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = testfiles::tempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(base);
        ASSERT_TRUE(std::filesystem::create_directories(base + "/disk"));
        end = base + "/disk/quest";
        writeFile(end, "the old quest");
    }
    void TearDown() override {
        vell::setSyncHook(nullptr);
        std::filesystem::remove_all(base);
    }
    // Writes "the new quest" into the new file.
    static bool fillNew(int fd) { return vell::ioWrite(fd, "the new quest", 13) == 13; }

    std::string base, end;
};

// What stands at the path that the quest is named by.
struct Chain {
    const char* name;
    int links;        // from the path to disk/quest; 0: the path is the file
    bool absolute;    // each link names its target by its full path
    bool endGone;     // disk/quest removed
    bool loop;        // disk/quest made a link back to the path
    bool viaFolderLink;   // the path names its folder through a link
    bool followed;    // the system follows the links to their end
};

const Chain kChains[] = {
    {"no link", 0, false, false, false, false, true},
    {"one relative link", 1, false, false, false, false, true},
    {"as many relative links as the system follows", vell::kMaxLinks, false, false, false, false, true},
    {"as many absolute links as the system follows", vell::kMaxLinks, true, false, false, false, true},
    {"as many links as the system follows, to a file that is gone", vell::kMaxLinks, false, true, false, false, true},
    {"one link more than the system follows", vell::kMaxLinks + 1, false, false, false, false, false},
    {"one absolute link more than the system follows", vell::kMaxLinks + 1, true, false, false, false, false},
    {"two links in a loop", 2, false, false, true, false, false},
    {"as many links as the system follows, their folder named through a link", vell::kMaxLinks, false, false, false,
     true, false},
};

// The links lead to the file at their end, or to where it would be: the new
// file takes that place, and every link stays. Links that the system does
// not follow to their end (too many of them on the path, folders' links
// counted, or a loop) lead nowhere: nothing is made, renamed or replaced,
// and the reason is ELOOP.
TEST_F(ReplaceFileTest, TheNewFileGoesWhereTheSystemFollowsTheLinksAndNoFurther) {
    for (const Chain& c : kChains) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const std::string first = base + "/own/quest";
        ASSERT_TRUE(std::filesystem::create_directories(base + "/own"));
        if (c.links == 0) {
            ASSERT_EQ(std::rename(end.c_str(), first.c_str()), 0);
        }
        ASSERT_TRUE(linkchain::make(first, base + "/chain", c.links, end, c.absolute));
        if (c.endGone) {
            ASSERT_EQ(std::remove(end.c_str()), 0);
        }
        if (c.loop) {
            ASSERT_EQ(std::rename(end.c_str(), (base + "/disk/kept").c_str()), 0);
            ASSERT_EQ(::symlink("../own/quest", end.c_str()), 0);
        }
        std::string path = first;
        if (c.viaFolderLink) {
            ASSERT_EQ(::symlink("own", (base + "/via").c_str()), 0);
            path = base + "/via/quest";
        }
        const std::string place = c.links == 0 ? first : end;
        const auto links = linkchain::entries(base, true);
        const auto before = linkchain::entries(base);

        errno = 0;
        const std::string target = vell::linkTarget(path);
        const int targetError = errno;
        vell::Replacement made = vell::replaceFile(path, kPrefix, false, fillNew);
        if (made.fd >= 0)
            ::close(made.fd);

        EXPECT_EQ(linkchain::entries(base, true), links) << "a link was replaced";
        if (!c.followed) {
            EXPECT_EQ(target, "");
            EXPECT_EQ(targetError, ELOOP);
            EXPECT_EQ(made.failed, vell::Replacement::Make);
            EXPECT_EQ(made.error, ELOOP) << std::strerror(made.error);
            EXPECT_EQ(made.folder, "");
            EXPECT_EQ(linkchain::entries(base), before) << "a file was made, renamed or replaced";
            continue;
        }
        EXPECT_EQ(std::filesystem::path(target).lexically_normal().string(), place);
        EXPECT_EQ(made.failed, vell::Replacement::Done) << std::strerror(made.error);
        EXPECT_EQ(readFile(place), "the new quest");
        EXPECT_EQ(readFile(path), "the new quest");
        EXPECT_EQ(std::filesystem::path(made.folder).lexically_normal().string(), vell::folderOf(place));
        auto after = linkchain::entries(base);
        EXPECT_EQ(after.size(), before.size() + (c.endGone ? 1 : 0)) << "a file is left beside the new one";
    }
}

// A fill that fails says why, or EIO stands for the reason it did not
// give: the failure is never reported as error 0 ("Success"). The file in
// the place stays, and no other is left beside it.
TEST_F(ReplaceFileTest, AFailedStepAlwaysHasAReason) {
    struct Fill {
        const char* name;
        int sets;       // the errno the fill sets; 0: none
        int reported;
    };
    const Fill fills[] = {
        {"a fill that stops short without a reason", 0, EIO},
        {"a fill that gives its reason", ENOSPC, ENOSPC},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.name);
        const auto before = linkchain::entries(base);
        const vell::Replacement made = vell::replaceFile(end, kPrefix, true, [&f](int) {
            if (f.sets != 0)
                errno = f.sets;
            return false;
        });
        EXPECT_EQ(made.fd, -1);
        EXPECT_EQ(made.failed, vell::Replacement::Fill);
        EXPECT_EQ(made.error, f.reported) << std::strerror(made.error);
        EXPECT_EQ(linkchain::entries(base), before);
    }
}

// An fsync that a signal interrupts is tried again, the hook asked again
// each time, for a file as for a folder; any other failure is the
// flush's, with its reason.
TEST_F(ReplaceFileTest, AFlushInterruptedBySignalIsTriedAgain) {
    struct Flush {
        const char* name;
        std::vector<vell::SyncVerdict> verdicts;   // the hook's, call after call
        bool synced;
        int error;
    };
    const vell::SyncVerdict interrupted = vell::SyncVerdict::fail(EINTR);
    const Flush flushes[] = {
        {"let through", {true}, true, 0},
        {"interrupted twice", {interrupted, interrupted, true}, true, 0},
        {"interrupted, then failed", {interrupted, false}, false, EIO},
        {"failed with its own reason", {vell::SyncVerdict::fail(ENOSPC)}, false, ENOSPC},
    };
    const int file = ::open(end.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    for (const Flush& f : flushes) {
        for (const bool folder : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (folder ? ", a folder" : ", a file"));
            size_t calls = 0;
            vell::setSyncHook([&](int) { return calls < f.verdicts.size() ? f.verdicts[calls++] : true; });
            errno = 0;
            const bool synced = folder ? vell::ioSyncFolder(base + "/disk") : vell::ioSync(file);
            const int error = errno;
            EXPECT_EQ(synced, f.synced);
            if (!f.synced) {
                EXPECT_EQ(error, f.error) << std::strerror(error);
            }
            EXPECT_EQ(calls, f.verdicts.size()) << "tried again after a failure, or not after an interruption";
        }
    }
    ::close(file);

    // A quest replaced with every flush interrupted once: it is put in
    // place all the same.
    bool interruptNext = true;
    vell::setSyncHook([&](int) -> vell::SyncVerdict {
        interruptNext = !interruptNext;
        return interruptNext ? true : interrupted;
    });
    const vell::Replacement made = vell::replaceFile(end, kPrefix, true, fillNew);
    vell::setSyncHook(nullptr);
    EXPECT_EQ(made.failed, vell::Replacement::Done) << std::strerror(made.error);
    if (made.fd >= 0)
        ::close(made.fd);
    EXPECT_EQ(readFile(end), "the new quest");
}

} // namespace
