// What a program started from the game takes along from it: none of the
// descriptors that the game's file layer opens, none that a library opened
// once the sweep has run; and a forked copy of the process keeps no quest's
// lock, nor can it write into the quest.
#include "platform/ChildInheritance.h"
#include "platform/FileIO.h"
#include "platform/Files.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using testfiles::readFile;
using testfiles::tempPath;
using testfiles::writeFile;

namespace {

// Of the descriptors given, those that a program started through the shell
// (std::system, as a script's os.system starts one) finds open in itself.
std::vector<int> seenByAStartedProgram(const std::vector<int>& fds) {
    const std::string out = tempPath("seen");
    std::string cmd = "for f in";
    for (const int fd : fds)
        cmd += " " + std::to_string(fd);
    cmd += "; do if [ -e /proc/$$/fd/$f ]; then printf '%s ' $f; fi; done > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::istringstream in(readFile(out));
    std::vector<int> seen;
    for (int fd; in >> fd;)
        seen.push_back(fd);
    return seen;
}

bool contains(const std::vector<int>& fds, int fd) {
    for (const int f : fds)
        if (f == fd)
            return true;
    return false;
}

// Every way the game's file layer opens a file that stays open.
TEST(ChildInheritanceTest, WhatTheFileLayerOpensStaysOutOfStartedPrograms) {
    const std::string path = tempPath("opened");
    writeFile(path, "bytes");
    std::string unique;
    FILE* file = vell::openFile(path, "rb");
    ASSERT_TRUE(file);
    const std::vector<std::pair<const char*, int>> opened = {
        {"ioOpen", vell::ioOpen(path.c_str(), false)},
        {"ioCreateUnique", vell::ioCreateUnique(tempPath(""), "unique", &unique)},
        {"openFile", ::fileno(file)},
        {"openRegularFile", vell::openRegularFile(path.c_str(), O_RDONLY)},
    };
    std::vector<int> fds;
    for (const auto& [how, fd] : opened) {
        ASSERT_GE(fd, 3) << how;
        fds.push_back(fd);
    }
    const std::vector<int> seen = seenByAStartedProgram(fds);
    for (const auto& [how, fd] : opened)
        EXPECT_FALSE(contains(seen, fd)) << "what " << how << " opened reaches a started program";
    std::fclose(file);
    for (size_t i = 0; i < opened.size(); ++i)
        if (i != 2)
            vell::ioClose(opened[i].second);
    std::remove(unique.c_str());
}

// Descriptors opened as a library opens them (plain open and pipe, no
// flag): a started program gets them until the sweep, never after it. The
// standard three stay with it.
TEST(ChildInheritanceTest, TheSweepKeepsWhatLibrariesOpenedOutOfStartedPrograms) {
    const std::string path = tempPath("library");
    writeFile(path, "bytes");
    const std::pair<const char*, void (*)()> sweeps[] = {
        {"close_range", vell::closeOnExecAll},
        {"/proc/self/fd", vell::closeOnExecListed},
    };
    for (const auto& [how, sweep] : sweeps) {
        SCOPED_TRACE(how);
        const int file = ::open(path.c_str(), O_RDONLY);
        int ends[2];
        ASSERT_GE(file, 3);
        ASSERT_EQ(::pipe(ends), 0);
        const std::vector<int> opened = {file, ends[0], ends[1]};
        ASSERT_EQ(seenByAStartedProgram(opened), opened) << "the started program sees nothing: the test shows nothing";
        std::vector<int> standard;
        for (int fd = 0; fd < 3; ++fd)
            if (::fcntl(fd, F_GETFD) >= 0)
                standard.push_back(fd);

        sweep();
        EXPECT_EQ(seenByAStartedProgram(opened), std::vector<int>{});
        EXPECT_EQ(seenByAStartedProgram(standard), standard);
        for (const int fd : opened)
            ::close(fd);
    }
}

// A quest held by this process, which forks a copy that lives on: once the
// holder closes the quest, it is free (another open takes its lock) while
// the copy still runs; the copy's descriptor writes nothing into it.
TEST(ChildInheritanceTest, AForkedCopyKeepsNoQuestsLock) {
    const std::string path = tempPath("quest");
    writeFile(path, "progress");
    const int held = vell::ioOpen(path.c_str(), false);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(vell::ioHold(held));
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        // The copy tries to write into the quest, says it runs, and lives
        // on until told.
        ::close(ready[0]);
        ::close(release[1]);
        const bool wrote = vell::ioWrite(held, "lost", 4) > 0;
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(2);
        while (::read(release[0], &byte, 1) < 0) {
        }
        ::_exit(wrote ? 1 : 0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the forked copy does not run";
    ::close(ready[0]);

    EXPECT_EQ(vell::ioClose(held), 0);
    EXPECT_FALSE(vell::isHeld(path.c_str())) << "the forked copy keeps the quest's lock";
    const int next = vell::ioOpen(path.c_str(), false);
    ASSERT_GE(next, 0);
    EXPECT_TRUE(vell::ioHold(next)) << "the next game cannot hold the quest";
    vell::ioClose(next);

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the forked copy wrote into the quest";
    EXPECT_EQ(readFile(path), "progress");
}

} // namespace
