// The game ends when it is asked to (its window closed, Ctrl-C, SIGTERM),
// wherever its main thread stands: inside a script's call that waits, inside
// a load of the game's own that would take for ever. A saved quest cannot
// make it read for ever, and a script cannot move it out of its folder.
// Each time the quest is left as it was, and free for the next game.
#include "PreparedQuest.h"
#include "ScriptedSquare.h"

#include "core/MemStream.h"
#include "core/RefStr.h"
#include "core/Storable.h"
#include "world/GameWorld.h"

#include <sys/stat.h>

using namespace rungame;

namespace {

// The game ends within a second of the request on a quiet machine; a busy
// one takes longer, and the watcher's grace grows with it. What tells a
// script stopped at once from a game the watcher had to end is the exit
// code and what the game says, so a test gives the end as long as the
// others give theirs, grown by the slowness factor.
constexpr double kEndsWithin = 10;

// A saved world record whose map path can be changed; every other byte
// stays as it was stored.
class WorldMapPath : public Storable_C {
public:
    explicit WorldMapPath(const RefStr_C& name) : Storable_C(name) {}
    int typeId() const override { return TYPE_RA2D_WORLD; }
    void write(MemStream_C& s) const override {
        s.write(head_.data(), uint32_t(head_.size()));
        path.write(s);
        s.write(tail_.data(), uint32_t(tail_.size()));
    }
    bool read(int, MemStream_C& s) override {
        head_.resize(20);   // the position, facing, song bits and song
        if (!s.read(head_.data(), uint32_t(head_.size())) || !path.read(s))
            return false;
        tail_.assign(s.current(), s.remaining());
        s.skip(s.remaining());
        return true;
    }
    static std::unique_ptr<Storable_C> create(const RefStr_C& name, int version, MemStream_C& s) {
        auto r = std::make_unique<WorldMapPath>(name);
        return r->read(version, s) ? std::move(r) : nullptr;
    }

    RefStr_C path;

private:
    std::string head_, tail_;
};

// Rewrites the map path that the saved quest's world stands on.
void setSavedMap(const std::string& questFile, const std::string& map) {
    std::string error;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(questFile, false, &error);
    ASSERT_TRUE(archive) << questFile << ": " << error;
    DirHandle_C world = archive->openDir("world");
    getTypeRegistry().add(TYPE_RA2D_WORLD, &WorldMapPath::create);
    std::unique_ptr<Storable_C> rec = world ? world->load("ra2d.dat") : nullptr;
    getTypeRegistry().add(TYPE_RA2D_WORLD, &ra2dGameWorld::create);
    auto* w = dynamic_cast<WorldMapPath*>(rec.get());
    ASSERT_NE(w, nullptr) << "no world record in " << questFile;
    w->path = map.c_str();
    ASSERT_TRUE(world->store(*w));
    ASSERT_TRUE(archive->commit());
}

class QuitAnywhereTest : public ScriptedSquareTest {
protected:
    // Until the game's error stream holds `text`.
    bool waitForSaid(const std::string& text, double seconds) {
        const auto deadline = testslowness::deadlineAfter(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (gameErrors().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Once the script has begun: the whole game asleep at five looks in a
    // row, the main thread inside the script's call that waits.
    void waitAsleepInTheScript() {
        const auto deadline = testslowness::deadlineAfter(20);
        int asleep = 0;
        while (asleep < 5 && std::chrono::steady_clock::now() < deadline) {
            asleep = gameSleeps() ? asleep + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(asleep, 5) << "the game does not wait inside the script; game said:\n" << gameErrors();
    }

    // The prepared quest "dusk" (the only one in the game's savegame
    // folder), its world standing on `map`: the quest's file.
    std::string questOnMap(const std::string& map) {
        EXPECT_EQ(shell("rm -f '" + dir_ + "'/savegame/*"), 0);
        const std::string file = installPreparedQuest(dir_, "dusk");
        if (!file.empty())
            setSavedMap(file, map);
        return file;
    }
};

// A script that waits inside one call (a sleep, select, a read of a pipe,
// an event, a child program): the close, Ctrl-C and SIGTERM cut the call
// short and stop the script (its traceback printed), and the game ends at
// once, saving nothing, exit code 0.
TEST_F(QuitAnywhereTest, AScriptWaitingInsideACallIsStoppedAtOnce) {
    const struct {
        const char* waitIn;
        const char* how;
    } rows[] = {
        {"sleep", "close"}, {"sleep", "SIGTERM"}, {"select", "SIGINT"},
        {"read", "SIGTERM"}, {"event", "close"},  {"child", "SIGTERM"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.waitIn) + " " + row.how);
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started'"), 0);
        testfiles::writeFile(dir_ + "/wait-in", row.waitIn);
        std::string quest;
        runScript("waits.py", quest);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(waitAsleepInTheScript());
        endBy(row.how);
        EXPECT_EQ(finish(kEndsWithin), 0) << gameErrors();
        const std::string said = gameErrors();
        EXPECT_NE(said.find("The game is ending: the script 'warden' was stopped"), std::string::npos) << said;
        EXPECT_NE(said.find("KeyboardInterrupt"), std::string::npos) << said;
        EXPECT_EQ(readFile(dir_ + "/savegame/AB1"), quest) << "the quest was saved";
    }
    nextGameLoads("after the scripts that waited");
}

// A saved quest whose world stands on a map that would be read for ever (a
// device, a FIFO nobody writes) is refused with the reason, and the game
// goes on in the title menu; the quest's file is left as it was, and the
// next game is refused the same way, not for a quest in use.
TEST_F(QuitAnywhereTest, AQuestWhoseMapWouldBeReadForEverIsRefused) {
    const struct {
        std::string map;
        const char* is;
    } rows[] = {{"/dev/zero", "not a file of the game's folder"}, {"maps/fifo.cfg", "not a regular file"}};
    for (const auto& [map, is] : rows) {
        SCOPED_TRACE(map);
        ASSERT_EQ(shell("rm -f '" + dir_ + "/maps/fifo.cfg'"), 0);
        ASSERT_EQ(::mkfifo((dir_ + "/maps/fifo.cfg").c_str(), 0644), 0);
        const std::string file = questOnMap(map);
        ASSERT_FALSE(HasFatalFailure());
        const std::string saved = readFile(file);
        const std::string why = "the map it stands on, " + map + ", is " + is;
        for (const char* game : {"first", "next"}) {
            SCOPED_TRACE(std::string("the ") + game + " game");
            loadFirstQuest();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(waitForSaid(why, 30)) << "not refused; game said:\n" << gameErrors();
            Shot menu;
            ASSERT_TRUE(waitSettled(menuVisible, 30, menu)) << "no title menu; game said:\n" << gameErrors();
            EXPECT_EQ(gameErrors().find("in use by another game"), std::string::npos) << gameErrors();
            ASSERT_TRUE(signalGame(SIGTERM));
            EXPECT_EQ(finish(kEndsWithin), 0) << gameErrors();
            EXPECT_EQ(readFile(file), saved) << "the quest's file changed";
        }
    }
}

// A load of the game's own that takes for ever (the quest's map a regular
// file of the game's folder, but of a terabyte with no line end): the
// close, Ctrl-C and SIGTERM end the game all the same, once the watcher's
// grace has run out, saying why (exit code 1); the quest's file is left as
// it was, and once the map is a map again the next game loads it.
TEST_F(QuitAnywhereTest, AQuitEndsALoadThatTakesForEver) {
    ASSERT_EQ(shell("truncate -s 1T '" + dir_ + "/maps/huge.cfg'"), 0);
    std::string file;
    for (const char* how : {"SIGTERM", "close", "SIGINT"}) {
        SCOPED_TRACE(how);
        file = questOnMap("maps/huge.cfg");
        ASSERT_FALSE(HasFatalFailure());
        const std::string saved = readFile(file);
        loadFirstQuest();
        ASSERT_FALSE(HasFatalFailure());
        // The load keeps the game busy as a script's loop does.
        ASSERT_NO_FATAL_FAILURE(waitWellInsideTheScript());
        endBy(how);
        EXPECT_EQ(finish(kEndsWithin), 1) << gameErrors();
        EXPECT_NE(gameErrors().find("the game is busy and does not stop for the end of the game"), std::string::npos)
            << gameErrors();
        EXPECT_EQ(readFile(file), saved) << "the quest's file changed";
    }
    ASSERT_EQ(shell("cp '" + dir_ + "/maps/renibister.cfg' '" + dir_ + "/maps/huge.cfg'"), 0);
    nextGameLoads("after the stuck loads");
}

// A script that makes another folder the working folder ("/", the game
// folder's parent, a folder of its own) and returns: the game's files are
// still found, and (N)ew Game starts a quest from the template.
TEST_F(QuitAnywhereTest, AScriptThatMovesAwayLeavesTheGameItsFiles) {
    const std::string elsewhere = dir_ + "-elsewhere";
    ASSERT_EQ(shell("rm -rf '" + elsewhere + "' && mkdir '" + elsewhere + "'"), 0);
    for (const std::string& to : {std::string("/"), std::string(".."), elsewhere}) {
        SCOPED_TRACE(to);
        ASSERT_EQ(shell("rm -f '" + dir_ + "'/savegame/* '" + dir_ + "/script-started'"), 0);
        testfiles::writeFile(dir_ + "/move-to", to);
        std::string quest;
        runScript("moves.py", quest);
        ASSERT_FALSE(HasFatalFailure());
        Shot street;
        ASSERT_TRUE(waitSettled([](const Shot& s) { return questView(s, kParty); }, 20, street)) << gameErrors();
        Shot menu;
        ASSERT_TRUE(pressFor("Escape", street, menuVisible, 30, menu)) << "no title menu; game said:\n"
                                                                       << gameErrors();
        Shot asked;
        ASSERT_TRUE(pressFor("n", menu, [&](const Shot& s) { return differing(menu, s, 256, 128, 512, 512) > 0; },
                             20, asked))
            << "no question for the quest's name; game said:\n" << gameErrors();
        keys("a b 2 Return");
        Shot hall;
        EXPECT_TRUE(waitSettled(hallShown, 30, hall)) << "no new quest; game said:\n" << gameErrors();
        EXPECT_TRUE(exists(dir_ + "/savegame/AB2")) << gameErrors();
        ASSERT_TRUE(signalGame(SIGTERM));
        EXPECT_EQ(finish(15), 0) << gameErrors();
    }
    shell("rm -rf '" + elsewhere + "'");
}

} // namespace
