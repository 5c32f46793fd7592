// Prepared quests: quests built with the program for the whole-program tests
// (tests/game/quests/<name>.txt, made by the quest template tool into the
// quest file <NAME>), that stand where a test begins: a night fight's lane
// at dusk, say. A test that starts from one loads it as a player loads a
// saved quest, instead of walking and resting there.
#pragma once
#include <string>

namespace rungame {

// The built quest file of tests/game/quests/<name>.txt.
std::string preparedQuestFile(const std::string& name);

// Copies it into the game folder's savegame/ as the quest <NAME>: the
// quest's file there, or "" (with a test failure) when it cannot be copied.
std::string installPreparedQuest(const std::string& gameDir, const std::string& name);

} // namespace rungame
