#include "platform/ChildInheritance.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace vell {

namespace {

// A descriptor withheld from forked copies and the file it named then. Its
// fd is -1 when the slot is free, -2 while it is being filled: a fork
// meanwhile passes it over.
struct Withheld_S {
    std::atomic<int> fd{-1};
    std::atomic<unsigned long long> dev{0};
    std::atomic<unsigned long long> ino{0};
};
constexpr int kWithheldMost = 32;
Withheld_S withheld[kWithheldMost];

std::atomic<bool> displayWithheld{false};
// The display connections of the thread that forks, looked up before its
// fork (any call is allowed there) for the copy (where few are).
thread_local int forkDisplay[2] = {-1, -1};

void beforeFork()
{
    forkDisplay[0] = forkDisplay[1] = -1;
    if (!displayWithheld || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return;
    if (info.info.x11.display)
        forkDisplay[0] = ConnectionNumber(info.info.x11.display);
    if (info.info.x11.gfxdisplay && info.info.x11.gfxdisplay != info.info.x11.display)
        forkDisplay[1] = ConnectionNumber(info.info.x11.gfxdisplay);
}

bool namesTheSameFile(int fd, const Withheld_S& w)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_dev == w.dev.load() && st.st_ino == w.ino.load();
}

// In the forked copy, right after the fork: only calls that are safe there.
void inForkedCopy()
{
    int nothing = -1;
    auto replace = [&nothing](int fd) {
        if (nothing < 0)
            nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing < 0 || ::dup3(nothing, fd, O_CLOEXEC) < 0)
            ::close(fd);
    };
    for (const Withheld_S& w : withheld) {
        const int fd = w.fd.load();
        if (fd >= 0 && namesTheSameFile(fd, w))
            replace(fd);
    }
    for (int fd : forkDisplay)
        if (fd >= 0)
            replace(fd);
    if (nothing >= 0)
        ::close(nothing);
}

void watchForks()
{
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(beforeFork, nullptr, inForkedCopy); });
}

} // namespace

void closeOnExecAll()
{
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    closeOnExecListed();
}

void closeOnExecListed()
{
    DIR* d = ::opendir("/proc/self/fd");   // itself close-on-exec
    if (!d)
        return;
    const int own = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd < 3 || fd == own)
            continue;
        const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(d);
}

void withholdFromForks(int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return;
    watchForks();
    stopWithholding(fd);
    for (Withheld_S& w : withheld) {
        int free = -1;
        if (!w.fd.compare_exchange_strong(free, -2))
            continue;
        w.dev = st.st_dev;
        w.ino = st.st_ino;
        w.fd = fd;
        return;
    }
}

void stopWithholding(int fd)
{
    if (fd < 0)
        return;
    for (Withheld_S& w : withheld) {
        int held = fd;
        w.fd.compare_exchange_strong(held, -1);
    }
}

void withholdDisplayFromForks()
{
    watchForks();
    displayWithheld = true;
}

} // namespace vell
