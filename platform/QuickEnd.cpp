#include "platform/QuickEnd.h"

#include <unistd.h>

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

void endProcessNow(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace vell
