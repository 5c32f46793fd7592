// The class and item tools on small sources: a die, a bonus or an
// instrument's effect beyond what the game's readers take is refused on its
// line, and nothing is written.
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>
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

// One source per row, made by `source` from the row's line: the tool builds
// its file, or refuses the row's line (line 4 of the source) with the row's
// words and writes nothing.
struct Row {
    const char* line;
    const char* said; // empty: built
};
void expectRows(const char* tool, const std::vector<Row>& rows, const std::function<std::string(const char*)>& source) {
    const std::string out = testfiles::tempPath("bounds_out.dat");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::remove(out.c_str());
        const ToolRun run = runTool(tool, source(row.line), out);
        if (!*row.said) {
            EXPECT_EQ(run.exitCode, 0) << run.said;
            EXPECT_TRUE(testfiles::exists(out));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.said.find(std::string("bounds_source.txt:4: ") + row.said), std::string::npos) << run.said;
        EXPECT_FALSE(testfiles::exists(out)) << "nothing is written";
    }
    std::remove(out.c_str());
}

TEST(DataToolBounds, ClassDiceAndBonusesBeyondTheGamesLimitsAreRefusedOnTheirLine) {
    expectRows(VELL_MKCLASSES,
               {
                   {"spdie 1000", ""},
                   {"spdie 2147483647", "spell-point die 2147483647 of Odd is outside 0..1000"},
                   {"hpdie -1", "hit-point die -1 of Odd is outside 0..1000"},
                   {"hpbonus 1001", "hit-point bonus 1001 of Odd is outside -1000..1000"},
                   {"acbonus -1001 3", "armour-class bonus -1001 of Odd is outside -1000..1000"},
                   {"hpdie 4294967301", "hpdie needs one number"},
               },
               [](const char* line) {
                   return std::string("class Odd\nid 0x1\nleveltable 0\n") + line +
                          "\nend\nleveltable Plain\nthresholds 10\nstep 0\nend\n";
               });
}

TEST(DataToolBounds, AnInstrumentBeyondTheSongPartsIsRefusedOnItsLine) {
    expectRows(VELL_MKITEMS,
               {
                   {"effect inst 16383 Lute", ""},
                   {"effect inst 16384 Lute", "an inst effect is 0..16383, not 16384"},
                   {"effect inst -1 Lute", "an inst effect is 0..16383, not -1"},
                   {"effect inst 0x7fffffff Lute", "an inst effect is 0..16383, not 0x7fffffff"},
               },
               [](const char* line) { return std::string("item 40 plain\n  name Lute\n  slots inst\n  ") + line + "\nend\n"; });
}

} // namespace
