// A FIFO put where the game expects a file: opening it for reading waits
// for a writer, and reading it waits for bytes. What the game does there
// must not wait; when it does, the test ends the wait itself (it opens the
// FIFO's other end, writes a byte and closes it again) and fails, instead
// of hanging until the run's limit.
#pragma once

#include "support/TestSlowness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fifowait {

inline void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// While it lives, watches that the test gets on: when it has not been
// destroyed after a generous bound, the test fails and the FIFO gets a
// writer for a moment, and again every tenth of a second: its open ends a
// wait for a writer, and a reader finds a byte and then the end of the file
// (no writer is left), so that whatever waits on it returns, even a reader
// that reads to the end.
class WaitGuard {
public:
    explicit WaitGuard(std::string fifo) : fifo_(std::move(fifo)), watcher_([this] { watch(); }) {}
    ~WaitGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        watcher_.join();
    }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_);
        if (cv_.wait_for(lock, testslowness::scaledDuration(20), [this] { return done_; }))
            return;
        ADD_FAILURE() << "the game waits on the FIFO " << fifo_;
        // Again until the test gets on: what waits may open the FIFO anew
        // once a writer has come and gone.
        do {
            // Read and write: opening it does not wait for a reader.
            const int end = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (end >= 0) {
                (void)!::write(end, "x", 1);
                ::close(end);
            }
        } while (!cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }));
    }

    std::string fifo_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watcher_;
};

// Runs `call` under a WaitGuard and gives its result.
template <class Call>
auto withoutWaitingOn(const std::string& fifo, Call call) -> decltype(call())
{
    WaitGuard guard(fifo);
    return call();
}

} // namespace fifowait
