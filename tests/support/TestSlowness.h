// One factor for every time limit of the tests: the environment variable
// VELL_TEST_SLOWNESS (a number of at least 1; 1 when unset). The limits in
// the tests are written for an ordinary machine; a small or busy one sets
// the factor higher, and every wait, watchdog and guard that goes through
// scaledSeconds() grows with it. Nothing else in the tests changes: a
// limit only says when to give up.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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

// The factor of this run. A value that cannot be read ends the program
// with a message naming it (a test run with limits other than asked for
// would fail or pass for the wrong reason).
inline double slowness()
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
