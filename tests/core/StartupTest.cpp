// The game's command line: each argument vector against the settings it
// leaves, the error text and the exit code the shell sees.
#include "core/GameConfig.h"
#include "core/Startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What one run of applyCommandLine leaves behind: its return code, the text it wrote to its error
// stream, and the settings and start options as they stand afterwards.
struct Outcome {
    int rc;
    std::string err;
    GameConfig_S config;
    StartOptions_S options;
};

// The arguments are copied, so the char pointers in argv point into this copy and stay valid
// through the call. "vellrun" goes in front to stand as argv[0], and a null ends the vector as in
// a real argv.
Outcome runArgs(std::vector<std::string> args, const GameConfig_S& start = GameConfig_S()) {
    args.insert(args.begin(), "vellrun");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome o{0, "", start, StartOptions_S()};
    // The error stream is a temporary file. It is rewound before reading, and only its first 512
    // bytes are kept for comparison.
    FILE* err = std::tmpfile();
    o.rc = applyCommandLine(int(args.size()), argv.data(), o.config, o.options, err);
    std::rewind(err);
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof buf, err);
    o.err.assign(buf, n);
    std::fclose(err);
    // A file that "-df" opened is closed here, so that no run leaves one open. Neither stderr nor
    // a null pointer is closed.
    if (o.config.debugFile != stderr && o.config.debugFile)
        std::fclose(o.config.debugFile);
    return o;
}

// The process id in the name keeps files from test processes that run at the same time apart. The
// temporary ofstream writes the text and closes at the end of the statement.
std::string tempFile(const char* name, const std::string& text) {
    std::string path = std::string(::testing::TempDir()) + "vell_cl_" + std::to_string(::getpid()) + "_" + name;
    std::ofstream(path) << text;
    return path;
}

// Each row gives the arguments, the expected return code and error text, then depth, graphics,
// sound, window, debugLevel and skipIntro. The empty row shows the defaults: 24, 9, sound on,
// window off, 0, 0.
TEST(CommandLine, TableOfArgumentVectors) {
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* err;
        int depth, graphics, sound, window, debugLevel, skipIntro;
    };
    const Case cases[] = {
        {{}, 0, "", 24, 9, 1, 0, 0, 0},
        {{"-w"}, 0, "", 24, 9, 1, 1, 0, 0},
        {{"-s"}, 0, "", 24, 9, 0, 0, 0, 0},
        {{"-16"}, 0, "", 16, 9, 1, 0, 0, 0},
        {{"-skipintro"}, 0, "", 24, 9, 1, 0, 0, 1},
        {{"-g", "4"}, 0, "", 24, 4, 1, 0, 0, 0},
        // The option's level is not clamped (only the file's is).
        {{"-g", "12"}, 0, "", 24, 12, 1, 0, 0, 0},
        {{"-g", "-3"}, 0, "", 24, -3, 1, 0, 0, 0},
        {{"-d", "7"}, 0, "WARNING - Debug not compiled in!\n", 24, 9, 1, 0, 7, 0},
        {{"-w", "-s", "-16", "-skipintro", "-g", "2"}, 0, "", 16, 2, 0, 1, 0, 1},
        {{"-g"}, -1, "ERROR: -g must be followed by graphics level!\n", 24, 9, 1, 0, 0, 0},
        {{"-d"}, -1, "WARNING - Debug not compiled in!\nERROR: -d must be followed by debug level!\n", 24, 9, 1, 0, 0,
         0},
        {{"-df"}, -1, "WARNING - Debug not compiled in!\nERROR: -df must be followed by filename!\n", 24, 9, 1, 0, 0,
         0},
        {{"-c"}, -1, "ERROR: -c must be followed by filename!\n", 24, 9, 1, 0, 0, 0},
        {{"-x"}, -1, "ERROR: Incorrect command line option!\n", 24, 9, 1, 0, 0, 0},
        {{"-W"}, -1, "ERROR: Incorrect command line option!\n", 24, 9, 1, 0, 0, 0},
        {{"-skip"}, -1, "ERROR: Incorrect command line option!\n", 24, 9, 1, 0, 0, 0},
        {{"w"}, -1, "ERROR: Incorrect command line option!\n", 24, 9, 1, 0, 0, 0},
        // Options before the bad one have been applied; none after it.
        {{"-w", "bogus", "-s"}, -1, "ERROR: Incorrect command line option!\n", 24, 9, 1, 1, 0, 0},
        {{"-df", "/nonexistent/dir/log.txt"},
         -1,
         "WARNING - Debug not compiled in!\nERROR: Failed to open file '/nonexistent/dir/log.txt' for append!\n",
         24, 9, 1, 0, 0, 0},
    };
    // The arguments are joined into one label, so a failing check names the row it came from.
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        Outcome o = runArgs(c.args);
        EXPECT_EQ(o.rc, c.rc) << label;
        EXPECT_EQ(o.err, c.err) << label;
        EXPECT_EQ(o.config.depth, c.depth) << label;
        EXPECT_EQ(o.config.graphics, c.graphics) << label;
        // The flags are compared as ints against the table's 0 and 1.
        EXPECT_EQ(int(o.config.sound), c.sound) << label;
        EXPECT_EQ(int(o.config.window), c.window) << label;
        EXPECT_EQ(o.config.debugLevel, c.debugLevel) << label;
        EXPECT_EQ(int(o.options.skipIntro), c.skipIntro) << label;
    }
}

// The file already holds "kept\n". If it were truncated instead of appended to, only "more\n"
// would be read back.
TEST(CommandLine, DebugFileIsOpenedForAppending) {
    std::string path = tempFile("debug.log", "kept\n");
    std::vector<std::string> args = {"vellrun", "-df", path};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    GameConfig_S config;
    StartOptions_S options;
    FILE* err = std::tmpfile();
    // The argument count is 3: the program name, "-df" and the path. The error text is not read
    // here; only the return code is checked.
    ASSERT_EQ(applyCommandLine(3, argv.data(), config, options, err), 0);
    std::fclose(err);
    // The setting must be a new file, not stderr. Otherwise the fputs and fclose below would act
    // on stderr.
    ASSERT_NE(config.debugFile, stderr);
    std::fputs("more\n", config.debugFile);
    std::fclose(config.debugFile);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "kept\nmore\n");
    std::remove(path.c_str());
}

// Worked case: with "-c file -16", the file sets depth 32, window on and graphics 3, then "-16"
// sets depth back to 16. The window stays on because no later option touches it.
TEST(CommandLine, ConfigFileAppliesAtItsPosition) {
    std::string file = tempFile("extra.dat", "depth 32\nwindow on\ngraphics 3\n");
    // The option after the file wins ...
    Outcome a = runArgs({"-c", file, "-16"});
    EXPECT_EQ(a.rc, 0);
    EXPECT_EQ(a.config.depth, 16);
    EXPECT_TRUE(a.config.window);
    // ... and the file after the option wins over it.
    Outcome b = runArgs({"-16", "-c", file});
    EXPECT_EQ(b.config.depth, 32);
    // Between two options.
    Outcome c = runArgs({"-g", "7", "-c", file, "-s"});
    EXPECT_EQ(c.config.graphics, 3);
    EXPECT_FALSE(c.config.sound);
    // Over what was there before (the settings file), keeping the rest.
    GameConfig_S start;
    start.fog = false;
    start.depth = 16;
    Outcome d = runArgs({"-c", file}, start);
    EXPECT_FALSE(d.config.fog);
    EXPECT_EQ(d.config.depth, 32);
    // A missing file or one that cannot be read changes nothing and is no
    // error, but the player is told.
    Outcome e = runArgs({"-c", "/nonexistent/extra.dat", "-w"});
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.err, "WARNING - Configuration file '/nonexistent/extra.dat' not found!\n");
    EXPECT_EQ(e.config.depth, 24);
    EXPECT_TRUE(e.config.window);
    // A folder given as the file cannot be read. The warning then ends with a system reason after
    // ": ", so only its opening is compared: rfind at position 0 tests for a prefix.
    Outcome f = runArgs({"-c", ::testing::TempDir(), "-16"});
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.err.rfind("WARNING - Could not read configuration file '" + ::testing::TempDir() + "': ", 0), 0u)
        << f.err;
    EXPECT_EQ(f.config.depth, 16);
    std::remove(file.c_str());
}

// The game changes into its own folder when started from elsewhere: a
// relative "-c" or "-df" name still means a file of the folder the player
// started it in.
TEST(CommandLine, RelativeFilesAreTakenFromTheStartingFolder) {
    // The working folder is saved because this test changes the folder of the whole process. It is
    // restored at the end.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string base = std::string(::testing::TempDir()) + "vell_cl_start_" + std::to_string(::getpid());
    const std::string start = base + "/start", game = base + "/game";
    ASSERT_EQ(std::system(("mkdir -p " + start + " " + game).c_str()), 0);
    std::ofstream(start + "/my.cfg") << "depth 16\nwindow on\n";
    std::ofstream(game + "/my.cfg") << "depth 32\n";
    ASSERT_EQ(::chdir(start.c_str()), 0);
    // Called while the process stands in the starting folder, which is recorded here. The chdir
    // below then imitates the game moving into its own folder.
    findDataFiles("vellrun");
    ASSERT_EQ(::chdir(game.c_str()), 0); // as findDataFiles does when the game lies elsewhere

    // Worked case: "my.cfg" resolves to start/my.cfg, giving depth 16 rather than the game
    // folder's 32, and window on. "dbg.log" is created in start. "gone.cfg" is missing, so it
    // yields a warning with its full path, and the return code stays 0.
    Outcome o = runArgs({"-c", "my.cfg", "-df", "dbg.log", "-c", "gone.cfg"});
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.config.depth, 16) << "the starting folder's file, not the game folder's";
    EXPECT_TRUE(o.config.window);
    EXPECT_TRUE(std::ifstream(start + "/dbg.log").good()) << "the debug file lies in the starting folder";
    EXPECT_FALSE(std::ifstream(game + "/dbg.log").good());
    EXPECT_NE(o.err.find("WARNING - Configuration file '" + start + "/gone.cfg' not found!\n"), std::string::npos)
        << o.err;
    // An absolute name is returned unchanged.
    EXPECT_EQ(fromStartDir("/etc/vell.cfg"), "/etc/vell.cfg");

    ASSERT_EQ(::chdir(cwd), 0);
    // Called again from the original folder, so that later tests resolve relative names against
    // it.
    findDataFiles("vellrun");
    std::system(("rm -rf " + base).c_str());
}

TEST(CommandLine, FindDataFilesRecordsNameAndBaseFolder) {
    // For a name without a folder, run from the test's working folder, the recorded base folder is
    // ".".
    EXPECT_TRUE(findDataFiles("vellrun"));
    EXPECT_STREQ(getProgramName(), "vellrun");
    EXPECT_STREQ(getBaseDir(), ".");
}

// The whole start: "data/config.dat" of the working folder, then the
// options; a bad option ends the process with -1, which the shell sees as 255.
TEST(CommandLineDeathTest, BadOptionExitsWith255) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The arguments are char arrays because argv needs non-const char pointers. The exit code -1
    // reaches the shell as 255, since only its low eight bits count.
    char a0[] = "vellrun", a1[] = "-w", a2[] = "-nonsense";
    char* argv[] = {a0, a1, a2, nullptr};
    EXPECT_EXIT(parseCommandLine(3, argv), ::testing::ExitedWithCode(255), "ERROR: Incorrect command line option!");
    char b1[] = "-g";
    char* argv2[] = {a0, b1, nullptr};
    EXPECT_EXIT(parseCommandLine(2, argv2), ::testing::ExitedWithCode(255),
                "ERROR: -g must be followed by graphics level!");
}

TEST(CommandLine, ParseReadsTheSettingsFileFirst) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    std::string dir = std::string(::testing::TempDir()) + "vell_cl_dir_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/data").c_str()), 0);
    // The settings file sets depth 32, window on and sound off. "-16" overrides only the depth,
    // which shows the file is read before the options.
    std::ofstream(dir + "/data/config.dat") << "depth 32\nwindow on\nsound off\n";
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    // gameConfig is process-wide. It is saved and reset to defaults before the call, then restored
    // afterwards, so that other tests see it as they left it.
    GameConfig_S saved = gameConfig;
    gameConfig.setDefaults();
    char a0[] = "vellrun", a1[] = "-16";
    char* argv[] = {a0, a1, nullptr};
    parseCommandLine(2, argv);
    EXPECT_EQ(gameConfig.depth, 16);
    EXPECT_TRUE(gameConfig.window);
    EXPECT_FALSE(gameConfig.sound);
    gameConfig = saved;
    ASSERT_EQ(::chdir(cwd), 0);
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
