// The class and item tools on small sources: a die, a bonus or an
// instrument's effect beyond what the game's readers take is refused on its
// line, and nothing is written.
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string said;
};

// Runs the tool on the source text; what it printed and its exit code.
ToolRun runTool(const char* tool, const std::string& source, const std::string& out) {
    const std::string src = testfiles::tempPath("bounds_source.txt");
    testfiles::writeFile(src, source);
    const std::string cmd = std::string("'") + tool + "' '" + src + "' '" + out + "' 2>&1";
    ToolRun run;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        run.said += buf;
    const int status = ::pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::remove(src.c_str());
    return run;
}

TEST(DataToolBounds, ClassDiceAndBonusesBeyondTheGamesLimitsAreRefusedOnTheirLine) {
    const std::string out = testfiles::tempPath("bounds_class.dat");
    const struct {
        const char* line;
        const char* said; // empty: built
    } rows[] = {
        {"spdie 1000", ""},
        {"spdie 2147483647", ":4: spell-point die 2147483647 of Odd is outside 0..1000"},
        {"hpdie -1", ":4: hit-point die -1 of Odd is outside 0..1000"},
        {"hpbonus 1001", ":4: hit-point bonus 1001 of Odd is outside -1000..1000"},
        {"acbonus -1001 3", ":4: armour-class bonus -1001 of Odd is outside -1000..1000"},
        {"hpdie 4294967301", ":4: hpdie needs one number"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        std::remove(out.c_str());
        const ToolRun run = runTool(VELL_MKCLASSES,
                                    std::string("class Odd\nid 0x1\nleveltable 0\n") + row.line +
                                        "\nend\nleveltable Plain\nthresholds 10\nstep 0\nend\n",
                                    out);
        if (!*row.said) {
            EXPECT_EQ(run.exitCode, 0) << run.said;
            EXPECT_TRUE(testfiles::exists(out));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.said.find(std::string("bounds_source.txt") + row.said), std::string::npos) << run.said;
        EXPECT_FALSE(testfiles::exists(out)) << "nothing is written";
    }
    std::remove(out.c_str());
}

TEST(DataToolBounds, AnInstrumentBeyondTheSongPartsIsRefusedOnItsLine) {
    const std::string out = testfiles::tempPath("bounds_item.dat");
    const struct {
        const char* value;
        const char* said; // empty: built
    } rows[] = {
        {"16383", ""},
        {"16384", ":4: an inst effect is 0..16383, not 16384"},
        {"-1", ":4: an inst effect is 0..16383, not -1"},
        {"0x7fffffff", ":4: an inst effect is 0..16383, not 0x7fffffff"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        std::remove(out.c_str());
        const ToolRun run = runTool(
            VELL_MKITEMS, std::string("item 40 plain\n  name Lute\n  slots inst\n  effect inst ") + row.value +
                              " Lute\nend\n",
            out);
        if (!*row.said) {
            EXPECT_EQ(run.exitCode, 0) << run.said;
            EXPECT_TRUE(testfiles::exists(out));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.said.find(std::string("bounds_source.txt") + row.said), std::string::npos) << run.said;
        EXPECT_FALSE(testfiles::exists(out)) << "nothing is written";
    }
    std::remove(out.c_str());
}

} // namespace
