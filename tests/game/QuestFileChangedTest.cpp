// Whole-program runs of a quest whose file another program changes while
// it is played: a backup copied back over it, another file renamed into
// its place (as editors and sync tools replace files), its folder moved or
// removed and made again. The save that follows writes nothing into the
// file put there (nor into a folder moved away) and tells the player why;
// the player may store the quest anew at its path, where the next Load
// looks. A file only touched (a backup tool, `touch`) is not changed: the
// save writes it as any other.
#include "RunGame.h"

#include "platform/Files.h"

#include <filesystem>

using namespace rungame;

namespace {

// Red text in the upper part of the text pane (a warning's first words).
int paneRed(const Shot& s)
{
    return s.count(730, 60, 250, 140, [](int r, int g, int b) { return r >= 50 && g < 80 && r > g + 35 && r > b + 35; });
}

class QuestFileChangedTest : public RunGameTest {
protected:
    // The street with the whole party and nothing in the text pane.
    static bool onStreet(const Shot& s) { return questView(s, kParty) && paneText(s) < 50; }
    // The street behind a failed save's word: its red first words in the
    // text pane.
    static bool toldOnStreet(const Shot& s)
    {
        return frameShown(s) && viewLit(s) && rosterRows(s) == kParty && paneText(s) > 100 && paneRed(s) > 20;
    }

    std::string quest() const { return dir_ + "/savegame/AB1"; }
    // The quest's file as the game names it: by its full path.
    std::string fullQuest() const { return std::filesystem::canonical(dir_).string() + "/savegame/AB1"; }
    std::string questTemplate() const { return readFile(dir_ + "/data/savegame.dat"); }

    std::vector<std::string> saveFolder() const
    {
        std::vector<std::string> names;
        for (const vell::DirEntry& e : vell::listDir(dir_ + "/savegame"))
            names.push_back(e.name);
        return names;
    }

    // A new quest AB1, its party out on the street, saved there.
    void newQuestSavedOnStreet(Shot& shot)
    {
        newQuest("a b 1");
        ASSERT_FALSE(HasFatalFailure());
        ventureForth(kParty, shot);
        ASSERT_FALSE(HasFatalFailure());
        save(shot, onStreet, "on the street");
    }

    // From the quest saved on the street, `change` (a shell command, run in
    // the game folder) changes its file or folder, the party takes a step
    // and the player saves: the game tells why it could not (kept in
    // `shot`).
    void changeStepAndSave(const std::string& change, Shot& shot)
    {
        ASSERT_EQ(shell("cd '" + dir_ + "' && " + change), 0) << change;
        pressAllUntilChanged(shot, {"Right", "Up"}, "a step after the file was changed");
        ASSERT_FALSE(HasFatalFailure());
        const Shot played = shot;
        ASSERT_TRUE(pressFor("Escape", played, menuVisible, 30, shot)) << "no title menu; game said:\n" << gameErrors();
        keys("s");
        ASSERT_TRUE(waitSettled(toldOnStreet, 40, shot)) << "the failed save was not shown; game said:\n"
                                                         << gameErrors();
        keepShot(shot, "told");
    }

    // A new quest AB1, saved on the street; then changeStepAndSave with a
    // change that leaves the template in the quest file's place (*put).
    void saveAfter(const std::string& change, Shot& shot, std::string* put)
    {
        newQuestSavedOnStreet(shot);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(savedWorld(quest()).ok) << "the quest was not saved";
        changeStepAndSave(change, shot);
        ASSERT_FALSE(HasFatalFailure());
        *put = readFile(quest());
        ASSERT_TRUE(*put == questTemplate());
    }

    // A new quest AB1, saved on the street (its file then in *before); then
    // changeStepAndSave with `change`, and yes to storing the quest anew:
    // back on the street.
    void storedAnewAfter(const std::string& change, Shot& shot, std::string* before)
    {
        guardSeconds_ = 2 * kGuardSeconds;
        newQuestSavedOnStreet(shot);
        ASSERT_FALSE(HasFatalFailure());
        *before = readFile(quest());
        changeStepAndSave(change, shot);
        ASSERT_FALSE(HasFatalFailure());
        keys("y");
        ASSERT_TRUE(waitSettled(onStreet, 40, shot)) << "no street after yes; game said:\n" << gameErrors();
    }

    // The quest saved after the step, with its whole party, as a new start
    // loads it; then the game quits.
    void storedWithTheStep(Shot& shot)
    {
        const SavedQuest saved = savedQuest(quest(), dir_);
        ASSERT_TRUE(saved.world.ok) << "AB1 holds no world";
        EXPECT_EQ(describe(saved.world), "maps/renibister.cfg (14, 23) facing 180");
        EXPECT_EQ(namesOf(saved.party), (std::vector<std::string>{"Bran", "Ysolde", "Tamsin", "Corvin", "Liesel"}));
        EXPECT_EQ(saveFolder(), std::vector<std::string>{"AB1"});
        masterITL.clear();
        load(shot, onStreet, "the quest stored anew");
        ASSERT_FALSE(HasFatalFailure());
        quit();
    }

    // The same with the template renamed into the quest file's place, and
    // the player's answer to storing the quest anew: back on the street,
    // then quit.
    void replacedAndAnswered(const std::string& answer, std::string* put)
    {
        guardSeconds_ = 2 * kGuardSeconds;
        Shot shot;
        saveAfter("cp data/savegame.dat x && mv x savegame/AB1", shot, put);
        ASSERT_FALSE(HasFatalFailure());
        keys(answer);
        ASSERT_TRUE(waitSettled(onStreet, 40, shot)) << "no street after '" << answer << "'; game said:\n"
                                                     << gameErrors();
        quit();
    }
};

// The player saves quest AB1; from a shell the template is copied over its
// file (a backup copied back, a sync tool); a step; Save. The game says that
// another program changed the file, writes nothing into it and asks whether
// to store the quest anew: no leaves the file the template, byte for byte,
// when the game has ended.
TEST_F(QuestFileChangedTest, ACopyWrittenOverTheQuestStaysAsItWasPut)
{
    guardSeconds_ = 2 * kGuardSeconds;
    Shot shot;
    std::string put;
    saveAfter("cp data/savegame.dat savegame/AB1", shot, &put);
    ASSERT_FALSE(HasFatalFailure());
    keys("n");
    ASSERT_TRUE(waitSettled(onStreet, 20, shot)) << gameErrors();
    quit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(readFile(quest()) == put) << "the file put there was written";
    EXPECT_NE(gameErrors().find("Could not save the game: the quest's file " + fullQuest() +
                                " was changed by another program"),
              std::string::npos)
        << gameErrors();
    EXPECT_EQ(saveFolder(), std::vector<std::string>{"AB1"});
}

// The template renamed into the place of AB1's file; a step; Save. The game
// says that another file took the quest file's place and asks whether to
// store the quest anew there: no leaves the file put there as it is.
TEST_F(QuestFileChangedTest, AFileRenamedIntoItsPlaceStaysWhenThePlayerSaysNo)
{
    std::string put;
    replacedAndAnswered("n", &put);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(readFile(quest()) == put) << "the file put there was written";
    EXPECT_NE(gameErrors().find("Could not save the game: another program put another file in the place of the "
                                "quest's file " + fullQuest() + " "),
              std::string::npos)
        << gameErrors();
    EXPECT_EQ(saveFolder(), std::vector<std::string>{"AB1"});
}

// The same, and yes: the quest is stored anew as AB1, with the step taken
// after the file was replaced, and its whole party; nothing else is left in
// the save folder.
TEST_F(QuestFileChangedTest, TheQuestIsStoredAnewInItsPlaceWhenThePlayerSaysYes)
{
    std::string put;
    replacedAndAnswered("y", &put);
    ASSERT_FALSE(HasFatalFailure());
    const SavedQuest saved = savedQuest(quest(), dir_);
    ASSERT_TRUE(saved.world.ok) << "AB1 holds no world";
    EXPECT_EQ(describe(saved.world), "maps/renibister.cfg (14, 23) facing 180");
    EXPECT_EQ(namesOf(saved.party), (std::vector<std::string>{"Bran", "Ysolde", "Tamsin", "Corvin", "Liesel"}));
    EXPECT_EQ(gameErrors().find("ERROR"), std::string::npos) << gameErrors();
    EXPECT_EQ(saveFolder(), std::vector<std::string>{"AB1"});
    masterITL.clear();
}

// The player saves quest AB1; from a shell the save folder is moved away
// and a new one made, with a copy of the quest's file (a folder restored
// from a backup); a step; Save. The game says that another file took the
// quest file's place and asks; yes stores the quest, with the step, in the
// new folder, where the next Load looks, and the moved folder keeps what it
// held.
TEST_F(QuestFileChangedTest, AFolderRestoredFromABackupTakesTheSaveWhenThePlayerSaysYes)
{
    Shot shot;
    std::string before;
    storedAnewAfter("mv savegame savegame.bak && mkdir savegame && cp savegame.bak/AB1 savegame/AB1", shot, &before);
    ASSERT_FALSE(HasFatalFailure());
    quit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gameErrors().find("ERROR"), std::string::npos) << gameErrors();
    EXPECT_TRUE(readFile(dir_ + "/savegame.bak/AB1") == before) << "the save landed in the moved folder";
    storedWithTheStep(shot);
}

// The player saves quest AB1; from a shell the save folder is removed and
// made again; a step; Save. The game says that the quest's file was moved
// or removed and asks; yes stores the quest, with the step, at its path,
// and the next save (after a turn) goes there as ever.
TEST_F(QuestFileChangedTest, AFolderRemovedAndMadeAgainTakesTheSaveWhenThePlayerSaysYes)
{
    Shot shot;
    std::string before;
    storedAnewAfter("rm -rf savegame && mkdir savegame", shot, &before);
    ASSERT_FALSE(HasFatalFailure());
    pressAllUntilChanged(shot, {"Right"}, "a turn after the quest was stored anew");
    ASSERT_FALSE(HasFatalFailure());
    save(shot, onStreet, "once more");
    ASSERT_FALSE(HasFatalFailure());
    quit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gameErrors().find("ERROR"), std::string::npos) << gameErrors();
    const SavedQuest saved = savedQuest(quest(), dir_);
    ASSERT_TRUE(saved.world.ok) << "AB1 holds no world";
    const std::string at = describe(saved.world);
    EXPECT_EQ(at.rfind("maps/renibister.cfg (14, 23) facing ", 0), 0u) << at << ": the step was lost";
    EXPECT_NE(at, "maps/renibister.cfg (14, 23) facing 180") << "the later save was lost";
    masterITL.clear();
    load(shot, onStreet, "the quest stored anew");
    ASSERT_FALSE(HasFatalFailure());
    quit();
}

// The player saves quest AB1; from a shell its file is touched; a step;
// Save. The save writes the file, as if nothing had happened: the quest
// holds the step, with its whole party, and a new start loads it.
TEST_F(QuestFileChangedTest, ATouchedQuestFileIsSavedAsEver)
{
    guardSeconds_ = 2 * kGuardSeconds;
    Shot shot;
    newQuestSavedOnStreet(shot);
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = readFile(quest());
    ASSERT_EQ(describe(savedWorld(quest())), "maps/renibister.cfg (14, 24) facing 270");

    ASSERT_EQ(shell("cd '" + dir_ + "' && touch savegame/AB1"), 0);
    ASSERT_TRUE(readFile(quest()) == before);
    pressAllUntilChanged(shot, {"Right", "Up"}, "a step after the file was touched");
    ASSERT_FALSE(HasFatalFailure());
    save(shot, onStreet, "after the step");
    ASSERT_FALSE(HasFatalFailure());
    quit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gameErrors().find("ERROR"), std::string::npos) << gameErrors();
    EXPECT_FALSE(readFile(quest()) == before) << "the save wrote nothing";
    const SavedQuest saved = savedQuest(quest(), dir_);
    ASSERT_TRUE(saved.world.ok) << "AB1 holds no world";
    EXPECT_EQ(describe(saved.world), "maps/renibister.cfg (14, 23) facing 180");
    EXPECT_EQ(namesOf(saved.party), (std::vector<std::string>{"Bran", "Ysolde", "Tamsin", "Corvin", "Liesel"}));
    masterITL.clear();
    load(shot, onStreet, "the saved quest");
    ASSERT_FALSE(HasFatalFailure());
    quit();
}

// The template copied over AB1's file; a step; Save: the game asks whether
// to store the quest anew. While the question is on the screen, the file is
// marked read-only; then yes. The answer looks again: the game says that
// the file is read-only and stores nothing, and the file stays as it was
// put, read-only.
TEST_F(QuestFileChangedTest, AQuestMarkedReadOnlyWhileAskedIsNotReplacedOnYes)
{
    guardSeconds_ = 2 * kGuardSeconds;
    Shot shot;
    std::string put;
    saveAfter("cp data/savegame.dat savegame/AB1", shot, &put);
    ASSERT_FALSE(HasFatalFailure());
    const Shot asked = shot;
    ASSERT_EQ(shell("chmod a-w '" + quest() + "'"), 0);
    keys("y");
    ASSERT_TRUE(waitSettled([&](const Shot& s) { return toldOnStreet(s) && differing(asked, s, 730, 60, 250, 600) > 0; },
                            40, shot))
        << "no word after yes; game said:\n" << gameErrors();
    keys("space");
    ASSERT_TRUE(waitSettled(onStreet, 20, shot)) << gameErrors();
    quit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(gameErrors().find("the quest could not be stored anew at " + fullQuest() + ": the file at its place is "
                                "read-only"),
              std::string::npos)
        << gameErrors();
    EXPECT_TRUE(readFile(quest()) == put) << "the read-only file was replaced";
    struct stat st {};
    ASSERT_EQ(::stat(quest().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "the read-only file was made writable";
    EXPECT_EQ(saveFolder(), std::vector<std::string>{"AB1"});
}

// The game's folder is renamed while the quest is played (the player tidies
// the folder the game came in); a step; Save. The game names the folder it
// means by its full path: the quest's folder under the old name, which is
// gone (not ./savegame, which the game's folder still holds). Once the
// folder has its name back, Save goes into the quest's file as ever.
TEST_F(QuestFileChangedTest, AGameFolderRenamedWhilePlayedIsNamedByItsFullPath)
{
    guardSeconds_ = 2 * kGuardSeconds;
    const std::string full = std::filesystem::canonical(dir_).string();
    Shot shot;
    newQuestSavedOnStreet(shot);
    ASSERT_FALSE(HasFatalFailure());
    changeStepAndSave("mv '" + full + "' '" + full + "-moved'", shot);
    const bool told = !HasFatalFailure();
    // Its name back at once, whatever happened: the test's files are there.
    ASSERT_EQ(shell("mv '" + full + "-moved' '" + full + "'"), 0);
    ASSERT_TRUE(told);
    EXPECT_NE(gameErrors().find("Could not save the game: the quest's folder " + full + "/savegame was moved or "
                                "removed by another program"),
              std::string::npos)
        << gameErrors();
    keys("space");
    ASSERT_TRUE(waitSettled(onStreet, 20, shot)) << gameErrors();
    save(shot, onStreet, "with the folder's name back");
    ASSERT_FALSE(HasFatalFailure());
    quit();
    ASSERT_FALSE(HasFatalFailure());
    const SavedQuest saved = savedQuest(quest(), dir_);
    ASSERT_TRUE(saved.world.ok) << "AB1 holds no world";
    EXPECT_EQ(describe(saved.world), "maps/renibister.cfg (14, 23) facing 180");
    EXPECT_EQ(saveFolder(), std::vector<std::string>{"AB1"});
    masterITL.clear();
}

} // namespace
