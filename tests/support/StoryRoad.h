// StoryRoad_C: the sample story's squares met without a screen, by the
// party of the encounter simulation. The shipped scripts of data/scripts run
// in the game's interpreter as they stand; a stand-in of the eventAPI module
// serves what they ask from the simulation:
//   - the party, its saving throws and its poisons by the game's rules;
//   - a fight (combat) built from the script's groups as the game builds
//     it, and played by the simulation's sensible player, the clock running
//     a tick a round (EncounterSim_C::fight);
//   - time (tickGame, getGameTime) on the simulation's clock, the world
//     variables (getTag, setTag) in the rules environment's list;
//   - the player's answer to every question: the first option offered; a
//     chest is left shut; pictures and sounds go nowhere;
//   - the square's own word: the party stepped onto it (lFlagS), its user
//     flag 0.
// A method that the road's scripts do not call is not there: a script that
// calls one raises, and its step says so.
//
// Life cycle: one per program run, on a live EncounterSim_C (whose game
// folder is the current one): it starts the interpreter with the stand-in
// as "eventAPI" and ends it when it goes.
#pragma once
#include "EncounterSim.h"

#include <string>

class StoryRoad_C {
public:
    explicit StoryRoad_C(EncounterSim_C& sim);
    ~StoryRoad_C();
    StoryRoad_C(const StoryRoad_C&) = delete;
    StoryRoad_C& operator=(const StoryRoad_C&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // A new quest's story: no world variable set, no fight fought.
    void newQuest();
    // The party steps onto the square of the shipped script `module`: its
    // fireEvent runs. Its result, or -1000 when it raised (the traceback in
    // error()).
    int step(const char* module);
    // The party walks `steps` squares, two ticks of the clock each; then
    // `ticks` more pass.
    void walk(int steps);
    void wait(int ticks);

    // How the last fight a script started ended.
    const FightEnd_S& lastFight() const { return lastFight_; }
    int fights() const { return fights_; }
    // The members the scripts poisoned since the quest began, and those who
    // fell as the clock passed (poison), in a fight or out of one.
    int poisonings() const { return poisonings_; }
    int fellOnTheClock() const { return fellOnTheClock_; }

private:
    friend struct StandInApi;
    EncounterSim_C& sim_;
    bool ok_ = false;
    std::string error_;
    FightEnd_S lastFight_;
    int fights_ = 0;
    int poisonings_ = 0;
    int fellOnTheClock_ = 0;
    int combatResult_ = 0, chestResult_ = 0;
};
