#include "platform/FileIO.h"

#include "platform/ChildInheritance.h"
#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace vell {
namespace {
WriteHook writeHook;
ReadHook readHook;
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

long ioWrite(int fd, const void* buf, size_t n) {
    if (writeHook) {
        long allowed = writeHook(fd, n);
        if (allowed < 0) {
            errno = EIO;
            return -1;
        }
        if (static_cast<size_t>(allowed) < n)
            n = static_cast<size_t>(allowed);
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    for (;;) {
        ssize_t r = ::write(fd, buf, n);
        if (r < 0 && errno == EINTR)
            continue;
        return static_cast<long>(r);
    }
}

int ioOpen(const char* path, bool truncate) {
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    return ::open(path, flags, NEW_FILE_MODE);
}

int ioCreateUnique(const std::string& folder, const std::string& prefix, std::string* path) {
    const std::string stem = folder + "/" + prefix + std::to_string(::getpid()) + "-";
    for (unsigned n = 0; n < 10000; ++n) {
        const std::string name = stem + std::to_string(n);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
        if (fd >= 0) {
            if (path)
                *path = name;
            return fd;
        }
        if (errno != EEXIST && errno != EINTR)
            return -1;
    }
    errno = EEXIST;
    return -1;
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
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool ioSeek(int fd, long offset) { return ::lseek(fd, offset, SEEK_SET) == offset; }

bool ioSync(int fd) { return ::fsync(fd) == 0; }

bool ioTruncate(int fd, long size) { return ::ftruncate(fd, size) == 0; }

long ioFileSize(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

void setWriteHook(WriteHook hook) { writeHook = std::move(hook); }
void setReadHook(ReadHook hook) { readHook = std::move(hook); }

} // namespace vell
