#include "platform/FileIO.h"

#include "platform/ChildInheritance.h"
#include "platform/Files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace vell {
namespace {
WriteHook writeHook;
ReadHook readHook;
SyncHook syncHook;
}

long ioRead(int fd, void* buf, size_t n) {
    if (readHook) {
        const long allowed = readHook(fd, n);
        if (allowed < 0) {
            errno = EIO;
            return -1;
        }
        if (static_cast<size_t>(allowed) < n)
            n = static_cast<size_t>(allowed);
    }
    for (;;) {
        ssize_t r = ::read(fd, buf, n);
        if (r < 0 && errno == EINTR)
            continue;
        return static_cast<long>(r);
    }
}

namespace {
// Cuts *n to what a test's write hook lets through; false (errno set) when
// it lets nothing through.
bool hookAllows(int fd, size_t* n) {
    if (!writeHook)
        return true;
    const long allowed = writeHook(fd, *n);
    if (allowed < 0) {
        errno = EIO;
        return false;
    }
    if (static_cast<size_t>(allowed) < *n)
        *n = static_cast<size_t>(allowed);
    if (*n == 0) {
        errno = ENOSPC;
        return false;
    }
    return true;
}
} // namespace

long ioWrite(int fd, const void* buf, size_t n) {
    if (!hookAllows(fd, &n))
        return -1;
    for (;;) {
        ssize_t r = ::write(fd, buf, n);
        if (r < 0 && errno == EINTR)
            continue;
        return static_cast<long>(r);
    }
}

bool ioWriteAt(int fd, const void* buf, size_t n, long offset) {
    const char* bytes = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
        const long at = offset + static_cast<long>(done);
        size_t ask = n - done;
        // The hook sees the descriptor placed where the bytes go.
        if (writeHook && ::lseek(fd, at, SEEK_SET) != at)
            return false;
        if (!hookAllows(fd, &ask))
            return false;
        ssize_t r;
        do
            r = ::pwrite(fd, bytes + done, ask, at);
        while (r < 0 && errno == EINTR);
        if (r <= 0) {
            if (r == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    return true;
}

int openRegularFile(const char* path, int flags) {
    // What is there is looked at before it is opened (a device is never
    // opened), and once more after (something put there in between): a FIFO
    // is opened without waiting for a writer, then refused.
    auto notAFile = [](mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; };
    struct stat st;
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = notAFile(st.st_mode);
        return -1;
    }
    const int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, NEW_FILE_MODE);
    if (fd < 0)
        return -1;
    int e = 0;
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = notAFile(st.st_mode);
    else if (const int fl = ::fcntl(fd, F_GETFL); fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
        e = errno;
    if (e == 0)
        return fd;
    ::close(fd);
    errno = e;
    return -1;
}

int ioOpen(const char* path, bool truncate, bool* created) {
    if (created)
        *created = false;
    if (truncate)
        return openRegularFile(path, O_RDWR | O_CREAT | O_TRUNC);
    // Whether this open made the file: one that was there already, however
    // empty, is another program's or a quest's, and is only read.
    for (int tries = 0; tries < 100; ++tries) {
        const int fd = openRegularFile(path, O_RDWR);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = openRegularFile(path, O_RDWR | O_CREAT | O_EXCL);
        if (made >= 0 && created)
            *created = true;
        if (made >= 0 || errno != EEXIST)
            return made;
        // A link that leads nowhere is no file, and makes none.
        struct stat st;
        if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path, &st) != 0) {
            errno = ENOENT;
            return -1;
        }
    }
    errno = EAGAIN;
    return -1;
}

int ioCreateUnique(const std::string& folder, const std::string& prefix, std::string* path) {
    const std::string stem = folder + "/" + prefix + std::to_string(::getpid()) + "-";
    for (unsigned n = 0; n < 10000; ++n) {
        const std::string made = stem + std::to_string(n);
        const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
        if (fd >= 0) {
            if (path)
                *path = made;
            return fd;
        }
        if (errno != EEXIST && errno != EINTR)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

Replacement replaceFile(const std::string& path, const std::string& prefix, bool durable,
                        const std::function<bool(int fd)>& fill) {
    Replacement r;
    auto fail = [&r](Replacement::Step step) {
        r.failed = step;
        // A step that failed without saying why (a fill that stopped short
        // after calls that all went through) has failed all the same.
        r.error = errno != 0 ? errno : EIO;
    };
    // Links that the system does not follow to their end (too many, a
    // loop): nothing is made, and none of them is replaced.
    const std::string target = linkTarget(path);
    if (target.empty()) {
        fail(Replacement::Make);
        return r;
    }
    r.folder = folderOf(target);
    std::string made;
    const int fd = ioCreateUnique(r.folder, prefix, &made);
    if (fd < 0) {
        fail(Replacement::Make);
        return r;
    }
    errno = 0;
    const bool filled = fill(fd) && (!durable || ioSync(fd));
    if (!filled || std::rename(made.c_str(), target.c_str()) != 0) {
        fail(filled ? Replacement::Rename : Replacement::Fill);
        ioClose(fd);
        std::remove(made.c_str());
        return r;
    }
    r.fd = fd;
    if (durable && !ioSyncFolder(r.folder))
        fail(Replacement::FlushFolder);
    return r;
}

int ioClose(int fd) {
    stopWithholding(fd);
    return ::close(fd);
}

bool ioHold(int fd) {
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        return false;
    // The lock belongs to the open file, which a forked copy shares.
    withholdFromForks(fd);
    return true;
}

bool isHeld(const char* path) {
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool ioSeek(int fd, long offset) { return ::lseek(fd, offset, SEEK_SET) == offset; }

bool ioSync(int fd) {
    for (;;) {
        const int hookError = syncHook ? syncHook(fd).error : 0;
        if (hookError != 0)
            errno = hookError;
        else if (::fsync(fd) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool ioSyncFolder(const std::string& folder) {
    int fd;
    do
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool synced = ioSync(fd);
    const int e = errno;
    ::close(fd);
    errno = e;
    return synced;
}

bool ioTruncate(int fd, long size) { return ::ftruncate(fd, size) == 0; }

long ioFileSize(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

namespace {
FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
    s.modifiedSec = static_cast<long long>(st.st_mtim.tv_sec);
    s.modifiedNsec = static_cast<long long>(st.st_mtim.tv_nsec);
    s.changedSec = static_cast<long long>(st.st_ctim.tv_sec);
    s.changedNsec = static_cast<long long>(st.st_ctim.tv_nsec);
    return s;
}

// The process id in a name made by ioCreateUnique (prefix, id, '-', number);
// -1 for any other name.
long creatorOf(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const size_t dash = name.find('-', prefix.size());
    auto digits = [&name](size_t from, size_t to) {
        if (from >= to || to - from > 18)
            return false;
        for (size_t i = from; i < to; ++i)
            if (name[i] < '0' || name[i] > '9')
                return false;
        return true;
    };
    if (dash == std::string::npos || !digits(prefix.size(), dash) || !digits(dash + 1, name.size()))
        return -1;
    return std::stol(name.substr(prefix.size(), dash - prefix.size()));
}
} // namespace

bool ioStamp(int fd, FileStamp* out) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    *out = stampOf(st);
    return true;
}

bool ioStampPath(const std::string& path, FileStamp* out, bool* regular) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    *out = stampOf(st);
    if (regular)
        *regular = S_ISREG(st.st_mode);
    return true;
}

bool ioReadWhole(int fd, long size, std::string* out) {
    if (size < 0 || !ioSeek(fd, 0)) {
        errno = size < 0 ? EINVAL : errno;
        return false;
    }
    out->resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < out->size()) {
        const long got = ioRead(fd, &(*out)[done], out->size() - done);
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

int removeLeftovers(const std::string& folder, const std::string& prefix) {
    int removed = 0;
    for (const DirEntry& e : listDir(folder)) {
        const long pid = e.isDir ? -1 : creatorOf(e.name, prefix);
        if (pid <= 0 || pid == ::getpid() || pid > INT_MAX)
            continue;
        // Gone: no process has the id (one that may not be signalled runs).
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH &&
            std::remove((folder + "/" + e.name).c_str()) == 0)
            ++removed;
    }
    return removed;
}

void setWriteHook(WriteHook hook) { writeHook = std::move(hook); }
void setReadHook(ReadHook hook) { readHook = std::move(hook); }
void setSyncHook(SyncHook hook) { syncHook = std::move(hook); }

} // namespace vell
