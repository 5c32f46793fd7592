#include "platform/ProcessorWait.h"

#include <cstdio>
#include <string>

namespace vell {

std::chrono::nanoseconds processorWait(pid_t thread)
{
    // "time on a processor, time waiting for one, time slices", in ns.
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/schedstat";
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return std::chrono::nanoseconds(0);
    unsigned long long ran = 0, waited = 0;
    const bool read = std::fscanf(f, "%llu %llu", &ran, &waited) == 2;
    std::fclose(f);
    return std::chrono::nanoseconds(read ? static_cast<long long>(waited) : 0);
}

} // namespace vell
