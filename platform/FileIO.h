// Low-level descriptor I/O for the save archive, with one place where tests
// can make a write or a read fail or stop short. Every descriptor opened
// here is close-on-exec (ChildInheritance.h).
#pragma once
#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>

namespace vell {

// read()/write() that repeat a call interrupted by a signal. A negative
// result is an error, 0 from ioRead the end of the file.
long ioRead(int fd, void* buf, size_t n);
long ioWrite(int fd, const void* buf, size_t n);

// Writes all n bytes at the offset (pwrite: the descriptor's position stays
// as it was, unless a write hook is set, which sees the descriptor placed
// at the offset of the bytes it is asked about); false (errno set) when
// they could not all be written, some of them perhaps.
bool ioWriteAt(int fd, const void* buf, size_t n, long offset);

// open() of a regular file only, close-on-exec (the flags are open()'s; a
// file that O_CREAT makes gets NEW_FILE_MODE). Anything else at the path (a
// folder, a FIFO, a device) is refused without waiting on it: -1 with errno
// EISDIR for a folder, EINVAL for the rest.
int openRegularFile(const char* path, int flags);
// Opens a regular file for reading and writing: emptied first when truncate
// is set; an existing one as it is, an absent one made new (and only then
// *created is set). Anything else is refused (openRegularFile).
int ioOpen(const char* path, bool truncate, bool* created = nullptr);
// Creates a new file for reading and writing in the folder, named the prefix
// and a number that no file there has yet: never an existing file. Its path
// goes to *path; -1 (errno set) when none can be made.
int ioCreateUnique(const std::string& folder, const std::string& prefix, std::string* path);
// Removes the files of the folder that ioCreateUnique made with that prefix
// for a process that no longer runs (one killed before it renamed or
// removed its file); the files of a running process, this one's included,
// and every other name stay. The number removed.
int removeLeftovers(const std::string& folder, const std::string& prefix);

// A new file put in the place of `path`, whatever is there now (which is
// lost); where `path` is a symbolic link, in the place of the file it leads
// to, so that the link stays. The file is made beside the one it replaces
// (ioCreateUnique with the prefix), filled by `fill` with its descriptor,
// flushed when `durable`, renamed into place, and then, when `durable`, its
// folder is flushed too, so that the rename holds after a power cut. Where
// the links do not lead to an end that the system reaches (linkTarget),
// nothing is made nor renamed: Make fails, with ELOOP.
struct Replacement {
    enum Step { Done, Make, Fill, Rename, FlushFolder };
    // The new file, open for reading and writing, once it is in place
    // (after Done or FlushFolder); -1 otherwise (nothing is left of it).
    int fd = -1;
    // The step that failed, with its errno (fill's own, when it sets one;
    // EIO for a step that failed without one): never 0 for a failure.
    Step failed = Done;
    int error = 0;
    // The folder the file was made in (or was to be made in); empty when
    // the links were not followed to their end.
    std::string folder;
};
Replacement replaceFile(const std::string& path, const std::string& prefix, bool durable,
                        const std::function<bool(int fd)>& fill);
int ioClose(int fd);
// Takes the advisory lock that marks an open file as held by this open
// (another open of the file, in this program or another, cannot take it
// while it is held; closing the descriptor gives it up; a forked copy of
// the process does not keep it). False when it is held elsewhere or cannot
// be taken.
bool ioHold(int fd);
// True when an existing regular file is held (ioHold) by an open of it;
// false for anything else at the path, which is never waited on.
bool isHeld(const char* path);
// lseek to an absolute offset; false on failure.
bool ioSeek(int fd, long offset);
// fsync, tried again when a signal interrupts it; false (errno set) on
// failure.
bool ioSync(int fd);
// fsync of a folder (ioSync), so that a file just made, renamed or removed
// in it stays so after a power cut; false (errno set) on failure.
bool ioSyncFolder(const std::string& folder);
// Cuts (or extends) the file to that size; false on failure.
bool ioTruncate(int fd, long size);
// Size of the open file, -1 on failure.
long ioFileSize(int fd);

// What tells one state of a file from another: which file it is (device and
// inode), its size, the time its bytes were last modified and the time the
// file last changed in any way, to the nanosecond as the file system keeps
// them. Every write moves both times; a program can set the modification
// time to any value (touch, a copy that keeps times), the change time
// never: setting the other moves it too.
struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = -1;
    long long modifiedSec = 0, modifiedNsec = 0;
    long long changedSec = 0, changedNsec = 0;

    bool sameFile(const FileStamp& o) const { return device == o.device && inode == o.inode; }
    bool sameTimes(const FileStamp& o) const {
        return modifiedSec == o.modifiedSec && modifiedNsec == o.modifiedNsec && changedSec == o.changedSec &&
               changedNsec == o.changedNsec;
    }
    bool operator==(const FileStamp& o) const { return sameFile(o) && size == o.size && sameTimes(o); }
};
// The stamp of the open file; false (errno set) when it cannot be had.
bool ioStamp(int fd, FileStamp* out);
// The stamp of the file that the path names now (its links followed), and
// in *regular whether it is a regular file; false (errno set, ENOENT or
// ENOTDIR when there is none) when it cannot be had.
bool ioStampPath(const std::string& path, FileStamp* out, bool* regular = nullptr);
// Reads size bytes from the start of the file into *out; false (errno set,
// EIO for a file that ends early) when they cannot all be read.
bool ioReadWhole(int fd, long size, std::string* out);

// Tests: called before each write with (descriptor, bytes asked); it returns
// the number of bytes to let through (n for all, fewer for a short write, -1
// to fail the write). An empty function removes the hook.
using WriteHook = std::function<long(int fd, size_t n)>;
void setWriteHook(WriteHook hook);

// Tests: called before each read with (descriptor, bytes asked); it returns
// the number of bytes the read may give at most, or -1 to fail the read
// (EIO): a file that cannot be read, whoever runs the test. An empty function
// removes the hook.
using ReadHook = std::function<long(int fd, size_t n)>;
void setReadHook(ReadHook hook);

// Tests: called before each fsync (of a file or of a folder) with the
// descriptor, once for each try (an fsync that a signal interrupts is tried
// again). What it says of that try: true lets the fsync run, false fails it
// with EIO, SyncVerdict::fail(e) with errno e (EINTR: interrupted, tried
// again, the hook called once more). An empty function removes the hook.
struct SyncVerdict {
    int error = 0;   // 0: the fsync runs
    // Not explicit: a hook that only lets through or fails returns a bool.
    SyncVerdict(bool run) : error(run ? 0 : EIO) {}
    static SyncVerdict fail(int e) {
        SyncVerdict v(false);
        v.error = e;
        return v;
    }
};
using SyncHook = std::function<SyncVerdict(int fd)>;
void setSyncHook(SyncHook hook);

} // namespace vell
