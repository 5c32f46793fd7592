// One factor for every time limit of the tests: the environment variable
// VELL_TEST_SLOWNESS (a number of at least 1; 1 when unset), or what the
// machine asks for when the test program starts, whichever is larger. The
// limits in the tests are written for an ordinary machine; a small or busy
// one sets the factor higher, and every wait, watchdog and guard that goes
// through scaledSeconds() grows with it. What the machine asks for is one
// rule, tools/test-slowness.sh, which tools/test.sh follows to set the
// variable; every test program asks it again for the load then, so that
// work that comes after the run began (a second run beside it) grows the
// limits of the tests that start then. Nothing else in the tests changes: a
// limit only says when to give up.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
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

// The rule (the build gives its path).
constexpr const char* kRule = VELL_TEST_SLOWNESS_RULE;

// What the rule asks for: for this machine now (no arguments), or for
// "LOAD ONLINE USABLE" (a load average, the processors online, those the
// tests may use). A rule that gives no factor ends the program with a
// message naming it.
inline double ruleFactor(const std::string& arguments = std::string())
{
    const std::string command = std::string("sh '") + kRule + "' " + arguments;
    double f = 0;
    bool read = false;
    if (FILE* out = ::popen(command.c_str(), "re")) {
        read = std::fscanf(out, "%lf", &f) == 1;
        ::pclose(out);
    }
    if (!read || !(f >= 1)) {
        std::fprintf(stderr, "%s: gives no factor of at least 1\n", command.c_str());
        std::fflush(stderr);
        std::exit(2);
    }
    return f;
}

// The factor the machine asks for when this program first asks: the
// rule's; twice that in the sanitizer build, whose game does its work
// several times slower (tools/test.sh doubles the variable for it alike).
inline double loadFactorAtStart()
{
    static const double factor = [] {
        double f = ruleFactor();
#if defined(__SANITIZE_ADDRESS__)
        f *= 2;
#endif
        return f;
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
