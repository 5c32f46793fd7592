// How long a thread of this process has been ready to run but waited for a
// processor (the scheduler's run delay): on a busy machine every thread
// waits, and what watches the game's own progress counts only the time it
// had.
#pragma once
#include <chrono>
#include <sys/types.h>

namespace vell {

// The thread's whole wait since it began; 0 when the system does not say.
std::chrono::nanoseconds processorWait(pid_t thread);

} // namespace vell
