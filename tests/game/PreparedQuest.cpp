/*
 * Finds a prepared quest's built file, copies it into the game folder's savegame/ under its
 * upper-cased name, and loads it as a player loads a saved quest. The short startPrepared passes
 * throwaway outputs to the long one, which installs, loads, then reads the copied file back to
 * check its world and party.
 */
#include "PreparedQuest.h"

#include "RunGame.h"

#include <cctype>

namespace rungame {

namespace {
// Upper-cases each character, so "ab1" becomes "AB1"; the unsigned char cast keeps toupper defined
// for negative chars.
std::string questFileName(const std::string& name)
{
    std::string file;
    for (char c : name)
        file += char(std::toupper(static_cast<unsigned char>(c)));
    return file;
}
} // namespace

std::string preparedQuestFile(const std::string& name) { return std::string(VELL_PREPARED_QUESTS) + "/" + questFileName(name); }

std::string installPreparedQuest(const std::string& gameDir, const std::string& name)
{
    const std::string from = preparedQuestFile(name);
    const std::string to = gameDir + "/savegame/" + questFileName(name);
    // A missing or uncopyable source adds a non-fatal failure and returns "", which the caller's
    // ASSERT turns fatal.
    if (!exists(from)) {
        ADD_FAILURE() << "no prepared quest " << from << " (built with test_game)";
        return "";
    }
    if (shell("cp '" + from + "' '" + to + "'") != 0) {
        ADD_FAILURE() << "cannot copy " << from << " to " << to;
        return "";
    }
    return to;
}

void RunGameTest::startPrepared(const std::string& name, Shot& shot, const std::function<bool(const Shot&)>& back)
{
    std::string file;
    SavedQuest loaded;
    startPrepared(name, shot, back, file, loaded);
}

void RunGameTest::startPrepared(const std::string& name, Shot& shot, const std::function<bool(const Shot&)>& back,
                                std::string& file, SavedQuest& loaded)
{
    file = installPreparedQuest(dir_, name);
    ASSERT_FALSE(file.empty());
    load(shot, back, "the prepared quest " + name);
    if (HasFatalFailure())
        return;
    // Read only after the load succeeded.
    loaded = savedQuest(file, dir_);
    ASSERT_TRUE(loaded.world.ok) << "the prepared quest " << name;
    ASSERT_EQ(loaded.party.size(), size_t(kParty)) << "the prepared quest " << name;
}

} // namespace rungame
