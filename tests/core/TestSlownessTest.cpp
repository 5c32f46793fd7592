// The slowness factor of the tests' time limits (VELL_TEST_SLOWNESS): the
// values it takes, and a value it cannot take stops the run with a message
// instead of running with other limits than asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/TestSlowness.h"

namespace {

using testslowness::parseSlowness;

TEST(TestSlownessTest, ReadsAFactorOfAtLeastOne)
{
    struct Case {
        const char* text;
        double factor;   // 0: refused
    };
    const Case cases[] = {
        {nullptr, 1}, {"", 1},      {"1", 1},    {"3", 3},     {"2.5", 2.5}, {"0", 0},     {"0.5", 0},
        {"-2", 0},    {"fast", 0},  {"2x", 0},   {" 2 ", 0},   {"inf", 0},   {"nan", 0},   {"1e400", 0},
    };
    for (const Case& c : cases) {
        const auto v = parseSlowness(c.text);
        const std::string shown = c.text ? c.text : "(unset)";
        if (c.factor == 0) {
            EXPECT_FALSE(v) << shown;
        } else {
            ASSERT_TRUE(v) << shown;
            EXPECT_DOUBLE_EQ(*v, c.factor) << shown;
        }
    }
}

TEST(TestSlownessTest, AValueItCannotReadStopsTheRun)
{
    // A program of its own, so that the factor is read afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv(testslowness::kVariable, "quick", 1);
            testslowness::scaledSeconds(20);
        },
        ::testing::ExitedWithCode(2), "VELL_TEST_SLOWNESS=\"quick\": the factor must be a number of at least 1");
}

TEST(TestSlownessTest, GrowsEveryLimitByTheFactor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv(testslowness::kVariable, "2.5", 1);
            // A busy machine may ask for more than the variable.
            const double f = std::max(2.5, testslowness::loadFactorAtStart());
            const auto tenth = testslowness::scaledDuration(0.1).count();
            const bool grown = testslowness::scaledSeconds(20) == 20 * f && tenth >= long(100 * f) &&
                               tenth <= long(100 * f) + 1;
            std::exit(grown ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The machine's load: a quiet machine asks for nothing more; a busy one for
// one more for each task a processor, up to 8 (twice that in the sanitizer
// build, as tools/test.sh asks for its tests).
TEST(TestSlownessTest, ABusyMachineAsksForLongerLimits)
{
    struct Case {
        double load;
        long processors;
        double factor;
    };
    const Case cases[] = {
        {0, 8, 1},   {3.9, 8, 1}, {4, 8, 2},     {8, 8, 2},  {8.1, 8, 3}, {27, 8, 5},
        {100, 8, 8}, {1, 2, 2},   {0.5, 0, 1},   {-1, 8, 1},
    };
#if defined(__SANITIZE_ADDRESS__)
    const double build = 2;
#else
    const double build = 1;
#endif
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(testslowness::loadFactor(c.load, c.processors), c.factor * build)
            << c.load << " on " << c.processors;
}

} // namespace
