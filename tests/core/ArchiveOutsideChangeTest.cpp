// The save archive's file changed from outside while the archive has it
// open: a copy written over it, a byte of it changed (its modification time
// put back or not), another file renamed into its place, the file moved
// away or removed, something that is not a file put in its place. No change
// of the archive writes into a file that is not its own, whatever the
// change; the file put there stays as it was put, byte for byte, and the
// archive says why. The archive reads its own records all the while, never
// the other program's. The quest can be stored anew at its path from what
// the archive last left in its file, with all the archive held. What leaves
// the file with the archive's own bytes (a touch, its own bytes copied over
// it, even after a look that caught the copy half-way) leaves it the
// archive's.
#include "ArchiveTestUtil.h"

#include "platform/FileIO.h"
#include "platform/Files.h"
#include "support/FifoWait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace archtest;

namespace {

using Check = ArchiveFile_C::FileCheck;

bool operator<(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec changeTime(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ctim;
}

// Waits until the file system's clock has passed the file's change time, so
// that what is done to the file next moves that time, however coarse the
// file system's clock (a file changed within the same tick may keep it).
void waitForTheClockPast(const std::string& path) {
    const timespec last = changeTime(path);
    const std::string probe = path + ".clock";
    for (int i = 0; i < 20000; ++i) {
        writeFile(probe, "");
        const timespec now = changeTime(probe);
        std::remove(probe.c_str());
        if (last < now)
            return;
        ::usleep(500);
    }
    FAIL() << "the file system's clock never passed a file's change time";
}

// Writes one byte into the file without changing its size, then puts its
// modification time back as it was (as `touch -r` or a copy that keeps
// times would): only the change time tells that it was written.
void writeWithItsTimePutBack(const std::string& path, long offset) {
    waitForTheClockPast(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    char b = 0;
    ASSERT_EQ(::pread(fd, &b, 1, offset), 1);
    b = static_cast<char>(b ^ 0x20);
    ASSERT_EQ(::pwrite(fd, &b, 1, offset), 1);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    struct stat after {};
    ASSERT_EQ(::fstat(fd, &after), 0);
    ::close(fd);
    ASSERT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    ASSERT_EQ(after.st_size, st.st_size);
}

// The bytes another program puts there: another archive, of its own.
std::string otherArchive(const std::string& scratch) {
    {
        auto o = reopen(scratch);
        o->store(BytesRec_C("other", "from elsewhere"));
        o->commit();
    }
    std::string bytes = readFile(scratch);
    std::remove(scratch.c_str());
    return bytes;
}

class ArchiveOutsideChangeTest : public ::testing::Test {
public:
    void SetUp() override {
        registerBytes();
        path = tempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::remove(path.c_str());
        other = otherArchive(path + ".other");
    }
    void TearDown() override {
        vell::setWriteHook(nullptr);
        vell::setReadHook(nullptr);
        for (const std::string& p : {path, path + ".moved", path + ".put"})
            std::remove(p.c_str());
    }

    // An archive in play: a committed record in "hall", and one stored in
    // "map" since the commit.
    std::unique_ptr<ArchiveFile_C> inPlay(bool hold = false) {
        std::string err;
        auto a = ArchiveFile_C::open(path, false, &err, hold);
        EXPECT_TRUE(a) << err;
        if (!a)
            return a;
        a->setDurable(false);
        EXPECT_TRUE(a->openDir("hall")->store(BytesRec_C("Bran", "a knight")));
        EXPECT_TRUE(a->commit());
        EXPECT_TRUE(a->openDir("map")->store(BytesRec_C("town", "seen")));
        return a;
    }

    std::string loadBytes(ArchiveDir_C& dir, const char* name) {
        auto r = dir.load(name);
        auto* b = dynamic_cast<BytesRec_C*>(r.get());
        return b ? b->bytes() : std::string("<none>");
    }

    // Another file renamed into the archive's place, as editors and sync
    // tools replace a file.
    void putInPlace(const std::string& bytes) {
        writeFile(path + ".put", bytes);
        ASSERT_EQ(std::rename((path + ".put").c_str(), path.c_str()), 0);
    }

    std::string path;
    std::string other;
};

// What another program does to the file, and what the archive then finds.
struct OutsideChange {
    const char* name;
    std::function<void(ArchiveOutsideChangeTest&)> make;
    Check found;
    const char* reason;
    bool atPath;   // a file is at the path afterwards
};

std::vector<OutsideChange> outsideChanges() {
    return {
        {"a copy written over it", [](ArchiveOutsideChangeTest& t) { writeFile(t.path, t.other); }, Check::Changed,
         "its file was changed since the archive last wrote it", true},
        {"one byte of a record changed, its size and header kept",
         [](ArchiveOutsideChangeTest& t) {
             const int fd = ::open(t.path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "K", 1, 12), 1);
             // Later than the archive's last write, whatever the clock's grain.
             struct stat st;
             ASSERT_EQ(::fstat(fd, &st), 0);
             const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
             ASSERT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         },
         Check::Changed, "its file was changed since the archive last wrote it", true},
        {"one byte of a record changed, its modification time put back",
         [](ArchiveOutsideChangeTest& t) { writeWithItsTimePutBack(t.path, 12); }, Check::Changed,
         "its file was changed since the archive last wrote it", true},
        {"another file renamed into its place", [](ArchiveOutsideChangeTest& t) { t.putInPlace(t.other); },
         Check::Replaced, "another file has taken its file's place", true},
        {"moved away",
         [](ArchiveOutsideChangeTest& t) {
             ASSERT_EQ(std::rename(t.path.c_str(), (t.path + ".moved").c_str()), 0);
         },
         Check::Gone, "its file was moved or removed", false},
        {"removed", [](ArchiveOutsideChangeTest& t) { ASSERT_EQ(std::remove(t.path.c_str()), 0); }, Check::Gone,
         "its file was moved or removed", false},
    };
}

// Every change of the archive, as its callers make them (a save stores and
// commits; play stores shops and adventurers and makes directories; a load
// rolls back).
struct Change {
    const char* name;
    std::function<bool(ArchiveFile_C&)> run;
};

std::vector<Change> changes() {
    return {
        {"store in a directory", [](ArchiveFile_C& a) { return a.openDir("hall")->store(BytesRec_C("Ysolde", "x")); }},
        {"store in the root", [](ArchiveFile_C& a) { return a.store(BytesRec_C("top", "y")); }},
        {"remove",
         [](ArchiveFile_C& a) {
             DirHandle_C hall = a.openDir("hall");
             return hall->hasEntry("Bran") && hall->remove("Bran") >= 0;
         }},
        {"make a directory", [](ArchiveFile_C& a) { return !a.openDir("shop")->isBroken(); }},
        {"commit", [](ArchiveFile_C& a) { return a.commit(); }},
        {"rollback", [](ArchiveFile_C& a) { return a.rollback(); }},
    };
}

// Whatever another program did to the file, no change of the archive writes
// a byte into the file at its path nor (when only its place was taken) into
// its own file; each says why it failed. The archive's records are read as
// it left them, whatever the file holds. A file changed where it stands is
// the archive's again once its own bytes are back.
TEST_F(ArchiveOutsideChangeTest, NoChangeWritesIntoAFileChangedFromOutside) {
    for (const OutsideChange& outside : outsideChanges()) {
        for (const Change& change : changes()) {
            SCOPED_TRACE(std::string(outside.name) + ", then " + change.name);
            TearDown();
            auto a = inPlay();
            ASSERT_TRUE(a);
            const std::string left = readFile(path);
            outside.make(*this);
            ASSERT_FALSE(HasFatalFailure());
            const std::string atPath = outside.atPath ? readFile(path) : "";

            EXPECT_FALSE(change.run(*a));
            EXPECT_EQ(a->errorText(), outside.reason);
            EXPECT_EQ(a->checkFile(), outside.found);
            EXPECT_EQ(a->errorText(), outside.reason);
            if (outside.atPath) {
                EXPECT_TRUE(readFile(path) == atPath) << "the file put there was written";
            } else {
                EXPECT_NE(::access(path.c_str(), F_OK), 0) << "a file was made at the path";
            }
            EXPECT_EQ(loadBytes(*a->openDir("hall"), "Bran"), "a knight");
            EXPECT_EQ(loadBytes(*a->openDir("map"), "town"), "seen");
            if (outside.found == Check::Changed) {
                writeFile(path, left);
                EXPECT_EQ(a->checkFile(), Check::Ours) << a->errorText();
                EXPECT_TRUE(a->store(BytesRec_C("top", "y"))) << a->errorText();
                EXPECT_FALSE(readFile(path) == left) << "the store wrote nothing";
            } else if (::access((path + ".moved").c_str(), F_OK) == 0) {
                EXPECT_TRUE(readFile(path + ".moved") == left) << "the archive's own file was written";
            }
        }
    }
}

// An older copy of the quest put over its file (a backup copied back):
// nothing is written into it, however often a save is tried; stored anew,
// the file holds the quest as the archive has it, whole (the adventurers
// of the hall and the maps), and a reopen loads it.
TEST_F(ArchiveOutsideChangeTest, AnOlderCopyIsNeverWrittenIntoAndTheQuestStoredAnewOverItIsWhole) {
    auto a = inPlay(true);
    ASSERT_TRUE(a);
    const std::string older = readFile(path);
    ASSERT_TRUE(a->commit());
    ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")) && a->commit());
    writeFile(path, older);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->checkFile(), Check::Changed);
        EXPECT_FALSE(a->openDir("hall")->store(BytesRec_C("Tamsin", "a herbalist")));
        EXPECT_FALSE(a->commit());
        EXPECT_TRUE(readFile(path) == older) << "the older copy was written";
    }
    ASSERT_TRUE(a->storeAnew()) << a->errorText();
    EXPECT_EQ(a->checkFile(), Check::Ours);
    EXPECT_TRUE(vell::isHeld(path.c_str()));
    ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Tamsin", "a herbalist")) && a->commit()) << a->errorText();
    a.reset();
    auto again = reopen(path);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->hasChanges());
    DirHandle_C hall = again->openDir("hall");
    EXPECT_EQ(loadBytes(*hall, "Bran"), "a knight");
    EXPECT_EQ(loadBytes(*hall, "Ysolde"), "a novice");
    EXPECT_EQ(loadBytes(*hall, "Tamsin"), "a herbalist");
    EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
}

// The file is put back in its place (renamed back): it is the archive's
// again, and takes changes as before.
TEST_F(ArchiveOutsideChangeTest, AFileMovedBackIsTheArchivesAgain) {
    auto a = inPlay();
    ASSERT_TRUE(a);
    ASSERT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
    EXPECT_FALSE(a->commit());
    ASSERT_EQ(std::rename((path + ".moved").c_str(), path.c_str()), 0);
    EXPECT_EQ(a->checkFile(), Check::Ours);
    ASSERT_TRUE(a->commit()) << a->errorText();
    a.reset();
    auto again = reopen(path);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->hasChanges());
    EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
}

// What another program does to the file that leaves it with its own bytes
// (its times moved, its own bytes written over it, its mode set again): the
// file is still the archive's. Its records are read, and the next store and
// commit write into it. So it is when a look fell while its own bytes were
// being copied back (a copy cuts the file to nothing first): what that
// look found holds nothing against the file once the copy is done.
TEST_F(ArchiveOutsideChangeTest, WhatChangesNoByteLeavesTheFileTheArchives) {
    using Act = std::function<void(const std::string& path, const std::string& left, ArchiveFile_C& a)>;
    const struct {
        const char* name;
        Act make;
    } acts[] = {
        {"touched",
         [](const std::string& p, const std::string&, ArchiveFile_C&) {
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), nullptr, 0), 0);
         }},
        {"its times set back to long ago",
         [](const std::string& p, const std::string&, ArchiveFile_C&) {
             const timespec old[2] = {{946684800, 0}, {946684800, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old, 0), 0);
         }},
        {"its own bytes copied over it",
         [](const std::string& p, const std::string& left, ArchiveFile_C&) { writeFile(p, left); }},
        {"its own bytes copied over it, looked at when cut to nothing and half-written",
         [](const std::string& p, const std::string& left, ArchiveFile_C& a) {
             ASSERT_EQ(::truncate(p.c_str(), 0), 0);
             EXPECT_EQ(a.checkFile(), Check::Changed);
             EXPECT_FALSE(a.commit());
             EXPECT_EQ(readFile(p), "") << "the file being copied was written";
             writeFile(p, left.substr(0, left.size() / 2));
             EXPECT_EQ(a.checkFile(), Check::Changed);
             writeFile(p, left);
         }},
        {"its mode set again",
         [](const std::string& p, const std::string&, ArchiveFile_C&) { ASSERT_EQ(::chmod(p.c_str(), 0644), 0); }},
    };
    for (const auto& act : acts) {
        SCOPED_TRACE(act.name);
        TearDown();
        auto a = inPlay(true);
        ASSERT_TRUE(a);
        const std::string left = readFile(path);
        waitForTheClockPast(path);
        ASSERT_FALSE(HasFatalFailure());
        const timespec before = changeTime(path);
        act.make(path, left, *a);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(before < changeTime(path)) << "the file's stamp did not move";
        ASSERT_TRUE(readFile(path) == left);

        EXPECT_EQ(loadBytes(*a->openDir("hall"), "Bran"), "a knight");
        EXPECT_EQ(a->checkFile(), Check::Ours) << a->errorText();
        ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice"))) << a->errorText();
        ASSERT_TRUE(a->commit()) << a->errorText();
        EXPECT_FALSE(readFile(path) == left) << "the save wrote nothing";
        a.reset();
        auto again = reopen(path);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->hasChanges());
        EXPECT_EQ(loadBytes(*again->openDir("hall"), "Ysolde"), "a novice");
        EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
    }
}

// A byte of a record written from outside, the file's size and modification
// time as they were: the record read is the archive's own, not the byte put
// there, and nothing is written into the file.
TEST_F(ArchiveOutsideChangeTest, ARecordWrittenWithItsTimePutBackIsNotRead) {
    auto a = inPlay();
    ASSERT_TRUE(a);
    const ArchiveEntry_S* bran = a->openDir("hall")->findEntry("Bran");
    ASSERT_TRUE(bran);
    writeWithItsTimePutBack(path, bran->offset);
    ASSERT_FALSE(HasFatalFailure());
    const std::string put = readFile(path);

    EXPECT_EQ(loadBytes(*a->openDir("hall"), "Bran"), "a knight");
    EXPECT_EQ(a->checkFile(), Check::Changed);
    EXPECT_EQ(a->errorText(), "its file was changed since the archive last wrote it");
    EXPECT_FALSE(a->commit());
    EXPECT_TRUE(readFile(path) == put) << "the file was written";
}

// A write that failed half-way left bytes the archive did not mean to
// write: they are its own all the same, and a touch after it leaves the
// file the archive's.
TEST_F(ArchiveOutsideChangeTest, WhatAFailedWriteLeftIsTheArchivesOwn) {
    auto a = inPlay();
    ASSERT_TRUE(a);
    int calls = 0;
    vell::setWriteHook([&calls](int, size_t n) -> long { return ++calls == 1 ? long(n / 2) : -1; });
    EXPECT_FALSE(a->openDir("hall")->store(BytesRec_C("Ysolde", std::string(600, 'n'))));
    vell::setWriteHook(nullptr);
    ASSERT_EQ(calls, 2) << "a short write, then a failed one";
    waitForTheClockPast(path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);

    EXPECT_EQ(a->checkFile(), Check::Ours) << a->errorText();
    ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice"))) << a->errorText();
    ASSERT_TRUE(a->commit()) << a->errorText();
    a.reset();
    auto again = reopen(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(loadBytes(*again->openDir("hall"), "Ysolde"), "a novice");
}

// Stored anew: the file at the path opens to what the archive held (the
// change since the commit included, and a rollback still gives the
// commit), the file that was put there (or the file changed where it
// stood) is gone, and the archive takes changes again, into its new file,
// held as the old one was. A file moved away stays as the archive left it.
TEST_F(ArchiveOutsideChangeTest, StoredAnewInPlaceOfWhatIsAtItsPath) {
    for (const OutsideChange& outside : outsideChanges()) {
        SCOPED_TRACE(outside.name);
        TearDown();
        auto a = inPlay(true);
        ASSERT_TRUE(a);
        const std::string left = readFile(path);
        outside.make(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(a->commit());

        ASSERT_TRUE(a->storeAnew()) << a->errorText();
        EXPECT_EQ(a->checkFile(), Check::Ours);
        EXPECT_TRUE(vell::isHeld(path.c_str()));
        EXPECT_TRUE(readFile(path) == left);
        if (::access((path + ".moved").c_str(), F_OK) == 0) {
            EXPECT_TRUE(readFile(path + ".moved") == left);
        }
        ASSERT_TRUE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")));
        ASSERT_TRUE(a->commit()) << a->errorText();
        a.reset();
        auto again = reopen(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(loadBytes(*again->openDir("hall"), "Ysolde"), "a novice");
        EXPECT_EQ(loadBytes(*again->openDir("map"), "town"), "seen");
        EXPECT_EQ(again->getEntryCount(), 2) << "hall and map, and nothing of the file put there";
        // No copy is left beside it.
        for (const vell::DirEntry& e : vell::listDir(::testing::TempDir()))
            EXPECT_NE(e.name.rfind(ArchiveFile_C::kNewFilePrefix, 0), 0u) << e.name;
    }
}

// Never stored anew over a file that another game holds, nor from bytes
// the archive does not know (a write failed and what it left could not be
// read back): nothing at the path changes, and the archive says why.
TEST_F(ArchiveOutsideChangeTest, NotStoredAnewOverAHeldFileNorFromBytesItDoesNotKnow) {
    {
        auto a = inPlay();
        ASSERT_TRUE(a);
        putInPlace(other);
        std::string err;
        auto holder = ArchiveFile_C::open(path, false, &err, true);
        ASSERT_TRUE(holder) << err;
        EXPECT_FALSE(a->storeAnew());
        EXPECT_EQ(a->errorText(), "the file in its place is in use by another game");
        EXPECT_TRUE(readFile(path) == other);
    }
    TearDown();
    auto a = inPlay();
    ASSERT_TRUE(a);
    vell::setWriteHook([](int, size_t) -> long { return -1; });
    vell::setReadHook([](int, size_t) -> long { return -1; });
    EXPECT_FALSE(a->openDir("hall")->store(BytesRec_C("Ysolde", "a novice")));
    vell::setWriteHook(nullptr);
    vell::setReadHook(nullptr);
    EXPECT_FALSE(a->knowsItsBytes());
    putInPlace(other);
    EXPECT_FALSE(a->storeAnew());
    EXPECT_NE(a->errorText().find("is not known"), std::string::npos) << a->errorText();
    EXPECT_TRUE(readFile(path) == other);
}

// Something that is not a file put in the quest's place (a FIFO): nothing
// waits on it, nothing is written there and it is not stored anew over; an
// archive is not opened on it.
TEST_F(ArchiveOutsideChangeTest, NothingInItsPlaceThatIsNotAFileIsWaitedOn) {
    auto a = inPlay(true);
    ASSERT_TRUE(a);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    fifowait::makeFifo(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(a->checkFile(), Check::NotAFile);
    EXPECT_EQ(a->errorText(), "something that is not a file stands in its file's place");
    EXPECT_FALSE(fifowait::withoutWaitingOn(path, [&] { return a->commit(); }));
    EXPECT_FALSE(fifowait::withoutWaitingOn(path, [&] { return a->storeAnew(); }));
    EXPECT_EQ(a->errorText(), "something that is not a file stands in its file's place");
    EXPECT_FALSE(fifowait::withoutWaitingOn(path, [&] { return vell::isHeld(path.c_str()); }));
    std::string err;
    EXPECT_FALSE(fifowait::withoutWaitingOn(path, [&] { return ArchiveFile_C::open(path, false, &err, true) != nullptr; }));
    EXPECT_NE(err.find("it is not a regular file"), std::string::npos) << err;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

// What another program does to the file while a save writes it, through
// its own descriptor or the file's folder.
struct ChangeDuringSave {
    const char* name;
    // path, the file's bytes before the save, another archive's bytes
    std::function<void(const std::string&, const std::string&, const std::string&)> make;
    Check found;   // what the archive finds afterwards
    // The write before which the change leaves the bytes as they are (the
    // file's bytes before the save copied over themselves); 0 for none.
    int noChangeAt;
};

void copyInPlace(const std::string& path, const std::string& bytes) {
    // As `cp backup quest` does: the same file, emptied and written again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

const ChangeDuringSave kChangesDuringSave[] = {
    {"its bytes from before the save copied back in place",
     [](const std::string& p, const std::string& before, const std::string&) { copyInPlace(p, before); },
     Check::Changed, 1},
    {"emptied in place", [](const std::string& p, const std::string&, const std::string&) {
         ASSERT_EQ(::truncate(p.c_str(), 0), 0);
     },
     Check::Changed, 0},
    {"another file renamed over it",
     [](const std::string& p, const std::string&, const std::string& other) {
         writeFile(p + ".put", other);
         ASSERT_EQ(std::rename((p + ".put").c_str(), p.c_str()), 0);
     },
     Check::Replaced, 0},
};

// Another program changes the file during any one write of a save (a
// store, then the commit; within a save's scope or change by change): the
// save never says it saved (but where the change left every byte as it
// was). The commit looks at the file's bytes before its
// header and at the file and its place after it, so even a change made
// right before the header's own write is seen. A file put in its place
// stays as it was put. The archive's records are its own all the while, and
// the quest stored anew holds the save's records. Where only the place was
// taken, the archive's own file opens to the state before the save or
// after it (after it, for a change at the header's write).
TEST_F(ArchiveOutsideChangeTest, AChangeDuringASaveIsSeenBeforeTheSaveSaysItSaved) {
    // The commit begins after the write whose number goes to *stored.
    auto save = [](ArchiveFile_C& a, bool scoped, const int* counted = nullptr, int* stored = nullptr) {
        std::optional<ArchiveFile_C::SaveScope> scope;
        if (scoped)
            scope.emplace(a);
        const bool ok = a.openDir("hall")->store(BytesRec_C("Bran", "a lord")) &&
                        a.openDir("map")->store(BytesRec_C("town", "burnt"));
        if (stored)
            *stored = *counted;
        return ok && a.commit();
    };
    // The first 12 bytes of a file (zeros where it has none).
    auto head = [](std::string bytes) {
        bytes.resize(12, '\0');
        return bytes;
    };
    for (bool scoped : {false, true}) {
        SCOPED_TRACE(scoped ? "in a save's scope" : "change by change");
        int writes = 0;
        int storeWrites = 0;
        {
            TearDown();
            auto a = inPlay();
            ASSERT_TRUE(a);
            vell::setWriteHook([&writes](int, size_t n) -> long {
                ++writes;
                return long(n);
            });
            ASSERT_TRUE(save(*a, scoped, &writes, &storeWrites));
            vell::setWriteHook(nullptr);
        }
        ASSERT_GT(writes, storeWrites + 1);
        for (const ChangeDuringSave& change : kChangesDuringSave) {
            SCOPED_TRACE(change.name);
            for (int at = 1; at <= writes; ++at) {
                SCOPED_TRACE("at write " + std::to_string(at));
                TearDown();
                auto a = inPlay();
                ASSERT_TRUE(a);
                const std::string before = readFile(path);
                // The archive's own file, kept under a name of its own by a hard link.
                ASSERT_EQ(::link(path.c_str(), (path + ".moved").c_str()), 0);
                int n = 0;
                std::string left;   // the file as the other program left it
                vell::setWriteHook([&](int, size_t size) -> long {
                    if (++n == at) {
                        change.make(path, before, other);
                        left = readFile(path);
                    }
                    return long(size);
                });
                const bool saved = save(*a, scoped);
                vell::setWriteHook(nullptr);
                ASSERT_FALSE(HasFatalFailure());
                if (at == change.noChangeAt) {
                    EXPECT_TRUE(saved) << a->errorText();
                    continue;
                }
                EXPECT_FALSE(saved) << "the save said it saved";
                // Changed during the commit, before its header's write: the
                // header is not written into the file.
                if (at > storeWrites && at < writes) {
                    EXPECT_TRUE(head(readFile(path)) == head(left)) << "the commit's header was written into it";
                }
                EXPECT_EQ(a->checkFile(), change.found) << a->errorText();
                // A store that failed is not in the archive; nothing of the
                // other program's is.
                const std::string mine = loadBytes(*a->openDir("hall"), "Bran");
                EXPECT_TRUE(mine == "a lord" || (!scoped && mine == "a knight")) << mine;
                if (change.found == Check::Replaced) {
                    EXPECT_TRUE(readFile(path) == other) << "the file put there was written";
                    auto own = reopen(path + ".moved");
                    ASSERT_TRUE(own);
                    const std::string bran = loadBytes(*own->openDir("hall"), "Bran");
                    EXPECT_TRUE(at == writes ? bran == "a lord" : bran == "a lord" || bran == "a knight") << bran;
                }
                // Stored anew, the save then goes through: the quest as played.
                ASSERT_TRUE(a->storeAnew()) << a->errorText();
                ASSERT_TRUE(save(*a, scoped)) << a->errorText();
                a.reset();
                auto stored = reopen(path);
                ASSERT_TRUE(stored);
                EXPECT_FALSE(stored->hasChanges());
                EXPECT_EQ(loadBytes(*stored->openDir("hall"), "Bran"), "a lord");
                EXPECT_EQ(loadBytes(*stored->openDir("map"), "town"), "burnt");
            }
        }
    }
}

// A byte added to the file while the commit's last look reads it (after
// that look took the file's stamp): the save is done, and the next look
// sees the change. The stamp the archive keeps is the one its look took,
// not one taken later that would hold the change.
TEST_F(ArchiveOutsideChangeTest, AChangeRightAfterACommitsLastLookIsSeenByTheNext) {
    auto a = inPlay();
    ASSERT_TRUE(a);
    bool headerWritten = false;
    bool added = false;
    vell::setWriteHook([&](int fd, size_t n) -> long {
        headerWritten = ::lseek(fd, 0, SEEK_CUR) == 0;
        return long(n);
    });
    vell::setReadHook([&](int, size_t n) -> long {
        if (headerWritten && !added) {
            added = true;
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::write(fd, "x", 1), 1);
            ::close(fd);
        }
        return long(n);
    });
    bool saved = false;
    {
        ArchiveFile_C::SaveScope scope(*a);
        saved = a->openDir("hall")->store(BytesRec_C("Bran", "a lord")) && a->commit();
    }
    vell::setWriteHook(nullptr);
    vell::setReadHook(nullptr);
    ASSERT_TRUE(added) << "the commit's last look read nothing";
    EXPECT_TRUE(saved) << a->errorText();
    EXPECT_EQ(a->checkFile(), Check::Changed);
}

} // namespace
