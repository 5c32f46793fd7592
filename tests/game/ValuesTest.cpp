// Values from files and from the command line, as a player meets them: a
// settings file named on the command line of a game started from another
// folder, a class file whose dice are beyond what the game takes, and a
// script whose call is refused after it poisoned a member.
#include "ScriptedSquare.h"

#include "core/MemStream.h"
#include "rules/ClassDefFile.h"

using namespace rungame;

namespace {

// The size of a window, {0, 0} when it cannot be read.
std::pair<int, int> windowSize(Display* dpy, Window w) {
    XWindowAttributes a{};
    if (!w || !XGetWindowAttributes(dpy, w, &a))
        return {0, 0};
    return {a.width, a.height};
}

// Lines of text in the text pane: runs of pixel rows that hold dark text
// pixels, from the pane's top to its bottom line.
int paneLines(const Shot& s) {
    int lines = 0;
    bool inLine = false;
    for (int y = 60; y < 460; ++y) {
        const bool text = paneBand(s, y, 1) > 0;
        lines += text && !inLine ? 1 : 0;
        inLine = text;
    }
    return lines;
}

// Started from a folder of the player's, the game changes into its own
// folder; a relative "-c" or "-df" file still means one of the player's
// folder (the game folder's file of that name is not read), and a "-c" file
// that is not there is reported. The settings file sets a window size that
// shows.
TEST_F(RunGameTest, FilesNamedOnTheCommandLineAreTakenFromTheStartingFolder) {
    const std::string elsewhere = dir_ + "/elsewhere";
    ASSERT_EQ(shell("mkdir -p '" + elsewhere + "'"), 0);
    testfiles::writeFile(elsewhere + "/my.cfg", "resolution 1280x1024\n");
    testfiles::writeFile(dir_ + "/my.cfg", "resolution 1600x1200\n");

    start({"-w", "-skipintro", "-c", "my.cfg", "-df", "dbg.log"}, elsewhere);
    Shot title;
    ASSERT_TRUE(waitForWindow()) << gameErrors();
    ASSERT_TRUE(waitSettled(notBlack, 30, title)) << "no title picture; game said:\n" << gameErrors();
    EXPECT_EQ(windowSize(dpy_, gameWindow()), std::make_pair(1280, 1024)) << "the starting folder's settings";
    EXPECT_TRUE(exists(elsewhere + "/dbg.log")) << "the debug file lies in the starting folder";
    EXPECT_FALSE(exists(dir_ + "/dbg.log"));
    ASSERT_TRUE(closeWindow());
    EXPECT_EQ(finish(10), 0) << gameErrors();

    start({"-w", "-skipintro", "-c", "missing.cfg"}, elsewhere);
    ASSERT_TRUE(waitForWindow()) << gameErrors();
    ASSERT_TRUE(waitSettled(notBlack, 30, title)) << "no title picture; game said:\n" << gameErrors();
    EXPECT_EQ(windowSize(dpy_, gameWindow()), std::make_pair(1024, 768));
    EXPECT_NE(gameErrors().find("WARNING - Configuration file '"), std::string::npos) << gameErrors();
    EXPECT_NE(gameErrors().find("/elsewhere/missing.cfg' not found!\n"), std::string::npos) << gameErrors();
    ASSERT_TRUE(closeWindow());
    EXPECT_EQ(finish(10), 0) << gameErrors();
}

// A class file whose spell-point die is beyond what the game takes (a level
// gain would end with negative points): the game stops at start, naming the
// file, the class and the value.
TEST_F(RunGameTest, AClassDieBeyondItsLimitStopsTheGameWithAnError) {
    const std::string path = dir_ + "/data/class.dat";
    MemStream_C in;
    ASSERT_TRUE(vell::readWholeFile(path, in));
    std::vector<ClassDef_S> classes;
    std::vector<LevelTable_S> tables;
    std::string why;
    ASSERT_TRUE(vell::parseClassFile(in, classes, tables, &why)) << why;
    ASSERT_GT(classes.size(), 2u);
    classes[2].spDie = 2147483647;
    MemStream_C out;
    vell::writeClassFile(out, classes, tables);
    ASSERT_TRUE(vell::writeWholeFile(path, out));

    start({"-w", "-skipintro", "-s"});
    EXPECT_EQ(finish(), 255) << gameErrors();
    EXPECT_NE(gameErrors().find("ERROR: data/class.dat is corrupt (class 2: spell-point die 2147483647 of " +
                                std::string(classes[2].name.c_str()) + " is outside 0..1000)"),
              std::string::npos)
        << gameErrors();
}

// A script poisons a member, then asks for a chest of an item the game does
// not have: the chest is refused at once, no page stands in its way, and
// whom the script poisoned is told on the script's next page, below its
// text; one SPACE ends the run.
TEST_F(ScriptedSquareTest, ARefusedChestShowsNothingAndThePoisonedAreToldOnTheNextPage) {
    Shot street;
    newQuestOnTheStreet("poisonsrefused.py", street);
    ASSERT_FALSE(HasFatalFailure());
    walkToTheWardensSquare(street);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForFile("chest.txt", 20)) << "the refused chest waits for a key; game said:\n" << gameErrors();
    EXPECT_EQ(readFile(dir_ + "/chest.txt"), "-100");

    Shot page;
    ASSERT_TRUE(waitSettled([](const Shot& s) { return paneText(s) > 100; }, 20, page))
        << "no page of the script; game said:\n" << gameErrors();
    keepShot(page, "page");
    EXPECT_EQ(paneLines(page), 3) << "the script's line, the news of the poisoned and the option";
    keys("space");
    Shot back;
    // (Bran's row, poisoned, is no longer white.)
    ASSERT_TRUE(waitSettled([](const Shot& s) { return frameAndPane(s) && viewLit(s) && paneText(s) < 50; }, 20, back))
        << "one SPACE does not end the run; game said:\n" << gameErrors();
    quit();
}

} // namespace
