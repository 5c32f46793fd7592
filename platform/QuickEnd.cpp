/*
 * Decides how the process may end and how long its waits should stretch. Sanitizer builds are
 * detected at compile time through __SANITIZE_ADDRESS__, the machine's load scales waits, and
 * endProcessNow skips exit's clean-up.
 */
#include "platform/QuickEnd.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace vell {

bool quickEndAllowed()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

int buildSlowness()
{
#if defined(__SANITIZE_ADDRESS__)
    return 4;
#else
    return 1;
#endif
}

double busyFactor(double load, long processors)
{
    // !(load > 0) also catches a NaN load.
    if (processors <= 0 || !(load > 0))
        return 1;
    // A load of 12 on 4 processors gives 3, 2 on 4 gives 1, and 100 on 4 is held at 8.
    return std::clamp(load / double(processors), 1.0, 8.0);
}

double machineBusyFactor(const char* loadAverage)
{
    double load = 0;
    FILE* f = std::fopen(loadAverage, "re");
    if (!f)
        return 1;
    const bool read = std::fscanf(f, "%lf", &load) == 1;
    std::fclose(f);
    return read ? busyFactor(load, ::sysconf(_SC_NPROCESSORS_ONLN)) : 1;
}

void endProcessNow(int code)
{
    // _exit flushes no stdio buffers, hence the flush first.
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace vell
