/*
 * Saves the handling of SIGINT and SIGTERM once in file-level storage, and later compares,
 * restores and unblocks it. keptAny orders the two calls: restoreQuitSignals does nothing until
 * kept has been filled.
 */
#include "platform/QuitSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace vell {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kCount = sizeof kQuitSignals / sizeof kQuitSignals[0];

// Indexed like kQuitSignals.
struct sigaction kept[kCount];
std::atomic<bool> keptAny{false};

bool sameAction(const struct sigaction& a, const struct sigaction& b)
{
    // The handler and its flags; SA_SIGINFO tells which member holds it.
    if ((a.sa_flags & SA_SIGINFO) != (b.sa_flags & SA_SIGINFO))
        return false;
    // Only the handler is compared, so a change to the signal mask or to other flags alone is not
    // put back.
    return (a.sa_flags & SA_SIGINFO) ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

} // namespace

void keepQuitSignals()
{
    for (int i = 0; i < kCount; ++i)
        ::sigaction(kQuitSignals[i], nullptr, &kept[i]);
    // Stored after kept is filled; a thread that reads true here also sees kept filled, since both
    // accesses are sequentially consistent.
    keptAny = true;
}

bool restoreQuitSignals()
{
    if (!keptAny)
        return false;
    bool changed = false;
    sigset_t quitSet;
    sigemptyset(&quitSet);
    for (int i = 0; i < kCount; ++i) {
        sigaddset(&quitSet, kQuitSignals[i]);
        struct sigaction now;
        if (::sigaction(kQuitSignals[i], nullptr, &now) == 0 && !sameAction(now, kept[i])) {
            ::sigaction(kQuitSignals[i], &kept[i], nullptr);
            changed = true;
        }
    }
    sigset_t blocked;
    // A signal blocked in the calling thread counts as a change even when its handler was intact;
    // other threads' masks are left as they are.
    if (::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0)
        for (int sig : kQuitSignals)
            changed = changed || sigismember(&blocked, sig) == 1;
    ::pthread_sigmask(SIG_UNBLOCK, &quitSet, nullptr);
    return changed;
}

} // namespace vell
