// EncounterSim_C: the wandering monsters of the shipped maps met by the
// ready-made party of the quest template, without a screen. The game's own
// encounter roll (Map_C::randMonster on the map's monster table, at an hour
// of the day) picks the monsters; the fight runs on the round driver and the
// combat AI until one side stands alone, the party played as a sensible
// player plays it: whoever knows a spell that strikes the foe casts it while
// its spell points last, a wounded member is healed by whoever can, a bard
// plays a song that calls help, and everyone else attacks from the front
// ranks and defends behind them.
//
// It also makes a party of new recruits, as the Hall makes them, and plays
// a fight against whatever the enemy list holds (the story's scripted
// fights: tests/support/StoryRoad.h).
//
// Life cycle: build one in the built game folder (it reads data/ and
// maps/; the folder is the current one for its life), ask for figures, let
// it go; everything it loaded and installed goes with it.
#pragma once
#include "FightKit.h"

#include "rules/ClassDef.h"
#include "rules/LevelTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Map_C;
class ra2dGameWorld;

// The first fights of new parties: one party for each seed, each meeting
// the first monsters that the roll brings.
struct FightTally_S {
    int fights = 0;
    int won = 0;
    int lost = 0;        // the whole party fell
    int undecided = 0;   // still going after the round limit
    int deaths = 0;      // members down at the end, over all fights
    int rounds = 0;
    int joinOffers = 0;  // a lone monster that offered to join (no fight)
    // What came, by the foes' names ("3 Goblins, 1 Orc").
    std::map<std::string, int> met;
    // The same, for the fights that were not won.
    std::map<std::string, int> notWon;

    double winRate() const { return fights ? double(won) / fights : 0.0; }
    double deathsPerFight() const { return fights ? double(deaths) / fights : 0.0; }
};

// A new adventurer to recruit: its name, race (1..9, as the Hall numbers
// them), class bit and sex.
struct Recruit_S {
    std::string name;
    int32_t race = 1;
    int32_t classId = 0x1;
    bool male = true;
};

// How a fight played by the simulation ended.
struct FightEnd_S {
    bool won = false;
    bool partyFell = false;   // neither: still going after the round limit
    int rounds = 0;
    // Members who fell as the clock passed between the rounds (poison).
    int fellOnTheClock = 0;
};

class EncounterSim_C {
public:
    // The game folder's data: actions, items, monsters, classes and the
    // template's party. ok() tells whether all of it was read.
    explicit EncounterSim_C(const std::string& gameDir);
    ~EncounterSim_C();
    EncounterSim_C(const EncounterSim_C&) = delete;
    EncounterSim_C& operator=(const EncounterSim_C&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // For seeds first..first+count-1: a fresh party and a fresh table on the
    // map at the hour, rolled until monsters come, and the fight played out.
    FightTally_S firstFights(const char* mapPath, unsigned hour, unsigned firstSeed, int count);
    // The chance that one roll of the map's table at that hour starts a
    // fight (a join offer is no fight), over `rolls` seeded rolls of a
    // fresh table.
    double fightChancePerRoll(const char* mapPath, unsigned hour, unsigned seed, int rolls);

    // A walk of `keys` keys on the map at the hour, each key one roll of
    // the map's fresh table (as the main view rolls once for each passing
    // of time), the fights played out by a party that is whole again after
    // each.
    // Fights met on the first key after a fight, and on the other keys.
    struct Walk_S {
        int keysAfterFight = 0, fightsAfterFight = 0;
        int otherKeys = 0, otherFights = 0;
    };
    Walk_S walk(const char* mapPath, unsigned hour, unsigned seed, int keys);

    // The members of the template, one line each (name, class, HP, AC, what
    // they know), for the figures.
    std::string describeParty();

    // --- a party of new recruits, and time that passes ---------------------------
    // The party replaced by new adventurers made as the Hall makes them,
    // with the game's dice as they stand: the race's modifiers, the stats
    // rolled again until the class is offered (the player's "(R)eroll"),
    // the class step's hit points, spell points and gold, the standard
    // actions, the class's starting items (equipped where the class says)
    // and gifts. False (with error()) for a class that the game lacks or
    // that a thousand rolls never offer.
    bool recruit(const std::vector<Recruit_S>& recruits);
    // The fight of the enemy list as it stands, against the party as it
    // stands, played as the first fights are. With `clockRuns`, every round
    // that ends with foes left passes one tick of the clock, and the end of
    // the fight one more, as the fight screen does; the party's effects
    // (poison) tick with them.
    FightEnd_S fight(bool clockRuns);
    // `ticks` ticks of the clock, one at a time: every creature's effects
    // tick and its stats are recomputed (FightKit_C::tick). The members who
    // fell meanwhile (poison).
    int passTicks(int ticks);

private:
    bool loadParty();
    std::unique_ptr<Map_C> openMap(const char* path);
    void setHour(unsigned hour);

    std::string oldDir_;
    bool ok_ = false;
    std::string error_;
    std::unique_ptr<FightKit_C> kit_;
    std::unique_ptr<ra2dGameWorld> world_;
    bool madeActions_ = false;
    // The class tables as found, put back at the end.
    std::vector<ClassDef_S> oldClasses_;
    std::vector<LevelTable_S> oldLevelTables_;
    bool loadedClasses_ = false;
};
