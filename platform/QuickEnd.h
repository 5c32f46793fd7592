// Ending the process at once, when the quit event (window closed, Ctrl-C,
// SIGTERM) ends a game that saves nothing then: the ordered shutdown (the GL
// driver's threads, the sound thread, the interpreter, the static objects
// and the process's memory) takes the better part of a second on a busy
// machine, all of it spent by a program whose window should be gone. The
// quest's file and its lock go with the process.
#pragma once

namespace vell {

// False in sanitizer builds, whose leak checker runs at a normal exit and
// must see the whole shutdown.
bool quickEndAllowed();

// How many times longer this build takes for the game's own work: 4 in
// sanitizer builds (every memory access checked), 1 otherwise. What waits
// on the game's own progress (the quit watch's grace) waits that much
// longer.
int buildSlowness();

// How many times longer the game's own work takes on a machine whose
// processors other work keeps busy: the tasks a processor over the last
// minute (load / processors), at least 1, at most 8.
double busyFactor(double load, long processors);
// The file the kernel tells the load average in.
constexpr const char* kLoadAverageFile = "/proc/loadavg";
// The same for this machine now, from the load of a file in the form of
// /proc/loadavg (that one, but for tests); 1 when it does not say.
double machineBusyFactor(const char* loadAverage = kLoadAverageFile);

// Flushes the C streams and ends the process with the code, without exit's
// clean-up.
[[noreturn]] void endProcessNow(int code);

} // namespace vell
