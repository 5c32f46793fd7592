// The slowness factor of the tests' time limits (VELL_TEST_SLOWNESS): the
// values it takes, a value it cannot take stops the run with a message
// instead of running with other limits than asked for, and what a busy or
// small machine asks for.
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

// What the machine asks for, by the one rule (tools/test-slowness.sh, which
// tools/test.sh follows too): a quiet machine nothing more; a busy one one
// more for each task a processor, rounded up, up to 8; one whose tests may
// use fewer than 4 processors at least 2.
TEST(TestSlownessTest, ABusyOrSmallMachineAsksForLongerLimits)
{
    struct Case {
        const char* machine;   // load average, processors online, processors the tests may use
        double factor;
    };
    const Case cases[] = {
        {"0 8 8", 1},    {"3.99 8 8", 1},    {"4 8 8", 2},      {"8 8 8", 2},     {"8.01 8 8", 3},
        {"27 8 8", 5},   {"100 8 8", 8},     {"16.01 16 16", 3}, {"0 8 3", 2},     {"0 8 4", 1},
        {"16 4 2", 5},   {"1 2 2", 2},       {"0.5 0 8", 1},    {"-1 8 8", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(testslowness::ruleFactor(c.machine), c.factor) << c.machine;
}

} // namespace
