// One factor for every time limit of the tests: the environment variable
// VELL_TEST_SLOWNESS (a number of at least 1; 1 when unset), or what the
// machine's load asks for when the test program starts, whichever is
// larger. The limits in the tests are written for an ordinary machine; a
// small or busy one sets the factor higher, and every wait, watchdog and
// guard that goes through scaledSeconds() grows with it. The load is looked
// at again by every test program, so that work that comes after the run
// began (a second run beside it) grows the limits of the tests that start
// then. Nothing else in the tests changes: a limit only says when to give
// up.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace testslowness {

constexpr const char* kVariable = "VELL_TEST_SLOWNESS";

// The factor a value of the variable asks for: 1 for none (unset or
// empty); nothing for a value that is not a finite number of at least 1.
inline std::optional<double> parseSlowness(const char* text)
{
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < 1.0)
        return std::nullopt;
    return v;
}

// What a load average asks for on so many processors, as tools/test.sh
// reckons it: 1 below half a task a processor, else one more for each task
// a processor (rounded up), at most 8; twice that in the sanitizer build,
// whose game does its work several times slower.
inline double loadFactor(double load, long processors)
{
    const double per = processors > 0 && load > 0 ? load / double(processors) : 0;
    double f = per < 0.5 ? 1 : std::min(8.0, 1 + std::ceil(per));
#if defined(__SANITIZE_ADDRESS__)
    f *= 2;
#endif
    return f;
}

// The factor the machine's load (its last minute) asks for when this
// program first asks; 1 when the system does not say.
inline double loadFactorAtStart()
{
    static const double factor = [] {
        double load = 0;
        std::ifstream("/proc/loadavg") >> load;
        return loadFactor(load, ::sysconf(_SC_NPROCESSORS_ONLN));
    }();
    return factor;
}

// The factor the variable asks for. A value that cannot be read ends the
// program with a message naming it (a test run with limits other than asked
// for would fail or pass for the wrong reason).
inline double askedFactor()
{
    static const double factor = [] {
        const char* text = std::getenv(kVariable);
        const std::optional<double> v = parseSlowness(text);
        if (!v) {
            std::fprintf(stderr, "%s=\"%s\": the factor must be a number of at least 1\n", kVariable, text);
            std::fflush(stderr);
            std::exit(2);
        }
        return *v;
    }();
    return factor;
}

// The factor of this program's limits.
inline double slowness() { return std::max(askedFactor(), loadFactorAtStart()); }

// A limit written for an ordinary machine, grown by the factor.
inline double scaledSeconds(double seconds) { return seconds * slowness(); }

inline std::chrono::milliseconds scaledDuration(double seconds)
{
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(scaledSeconds(seconds) * 1000)));
}

// The moment a wait of that limit (grown by the factor) from now ends.
inline std::chrono::steady_clock::time_point deadlineAfter(double seconds)
{
    return std::chrono::steady_clock::now() + scaledDuration(seconds);
}

} // namespace testslowness
