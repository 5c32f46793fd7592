/*
 * Loads a game folder's data into the rules' global lists, installs the party stored in the quest
 * template's save archive, and plays random encounters on maps so tests can count them. A roll
 * method points gTally at its own tally. It then calls Map_C::randMonster, and the encounter
 * makers registered in the constructor count into that tally (SimFight_C plays the fight out).
 * Each round of a fight takes orders from giveOrders, and the party closes in through advanceRound
 * when nobody can strike. The constructor changes the working directory and swaps the class
 * tables, and the destructor puts both back. Every public method except fight and passTicks does
 * nothing useful unless the constructor got through all its loads and set ok_.
 */
#include "EncounterSim.h"

#include "actions/CombatRound.h"
#include "core/ArchiveDir.h"
#include "core/ArchiveFile.h"
#include "platform/Random.h"
#include "rules/Action.h"
#include "rules/Actor.h"
#include "rules/CharCreation.h"
#include "rules/ClassDefFile.h"
#include "rules/ActionList.h"
#include "rules/EnemyList.h"
#include "rules/ItemList.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/StatBlock.h"
#include "rules/TagKeys.h"
#include "world/Event.h"
#include "world/GameWorld.h"
#include "world/Map.h"
#include "world/MapInfo.h"
#include "world/QuestStores.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// A fight that outlasts this many rounds is counted as undecided.
constexpr int ROUND_LIMIT = 60;
// A member below this share of its hit points is worth a healing spell.
constexpr double WOUNDED = 0.4;
// An action ID bit that marks song actions; giveOrders uses it to choose a summoning song in the
// first round.
constexpr int32_t SONG_FLAG = 0x00400000;

// The tally of the roll method now running; the encounter events count into it, and each roll
// method sets it back to null when done.
FightTally_S* gTally = nullptr;

// Null counts as dead, so empty party places need no separate check.
bool alive(const bl3dCharacter* c) { return c && c->getCurHP() > 0; }

int32_t nearestDistance()
{
    int d = 0;
    // The distance of group 0 is written through the pointer; d keeps 0 when nothing is written.
    enemyList.groupAt(0, &d);
    return d;
}

// The first action of the list that the member can use now and that the
// test takes.
template <typename Test>
bl3dAction* firstUsable(ActionList* list, bl3dPartyChar& m, int32_t distance, Test test)
{
    if (!list)
        return nullptr;
    // The walk ends at the first null from next().
    for (bool more = list->first(); more;) {
        bl3dAction* a = list->next();
        if (!a)
            break;
        if (test(*a) && a->usable(&m, distance))
            return a;
    }
    return nullptr;
}

bool strikesFoes(const bl3dAction& a)
{
    // Must be an attack aimed at one foe, a group or all foes, so a self or party attack does not
    // count.
    return a.aiCategory() == AI_ATTACK &&
           (a.targetKind() & (TARGET_ONE_ENEMY | TARGET_ENEMY_GROUP | TARGET_ALL_ENEMIES)) != 0;
}

// A round in which the whole party closes in on the foe (the round menu's
// "Ad(v)ance"), as the fight screen runs it.
FightState advanceRound(CombatRound_C& round)
{
    bl3dAction* partyAdv = masterActionList.getAction(ACTION_PARTY_ADV);
    int64_t dex = 0;
    int living = 0;
    // Only living members count toward the average dexterity.
    for (int i = 0; i < party->getCount(); ++i)
        if (alive(party->getMember(i))) {
            dex += party->getMember(i)->getStatBlock()->getCur(STAT_DX);
            ++living;
        }
    round.initList().clear();
    int32_t distance = 0;
    // The advance action receives the round's text and a distance through this two-pointer
    // context.
    void* context[2] = {&round.text(), &distance};
    // Initiative is the rounded average dexterity plus 0 to 3: dexterities 14 and 15 average 14.5,
    // rounding to 15, then 15 to 18. With no living member the base is 0.
    if (ActionUse_S* use = partyAdv ? partyAdv->enqueue(new bl3dActor(nullptr), 0, 2, context) : nullptr)
        round.initList().add(partyAdv, use,
                             static_cast<uint32_t>(living ? double(dex) / living + 0.5 : 0) +
                                 static_cast<uint32_t>(vell::gameRand() % 4));
    round.queueGroups();
    // Runs every queued turn until performNext reports none left.
    while (round.performNext() >= 0) {
    }
    return round.endRound();
}

// This round's orders, as a sensible player gives them. False when nobody
// strikes at the distance of the nearest foes (the party had better close
// in).
bool giveOrders(CombatRound_C& round, bool firstRound)
{
    round.clearOrders();
    const int32_t distance = nearestDistance();
    bl3dMonsterList* nearest = enemyList.groupAt(0);
    bl3dPartyChar* wounded = nullptr;
    for (int i = 0; i < party->getCount(); ++i) {
        bl3dPartyChar* m = party->getMember(i);
        // The member picked has the lowest hit points among those below 40% of their maximum: with
        // max 30, 11 qualifies and 12 does not.
        if (alive(m) && m->getCurHP() < m->getMaxHP() * WOUNDED &&
            (!wounded || m->getCurHP() < wounded->getCurHP()))
            wounded = m;
    }
    // Being already in melee range counts as striking, so the party never advances from there.
    bool strikes = distance <= MELEE_DISTANCE;
    for (int i = 0; i < party->getCount(); ++i) {
        bl3dPartyChar* m = party->getMember(i);
        // Members with their own combat AI are left to it.
        if (!alive(m) || m->getCombatAI())
            continue;
        RoundOrder_S order;
        if (wounded) {
            order.action = firstUsable(m->actions2(), *m, distance, [](const bl3dAction& a) {
                return a.aiCategory() == AI_HEAL && (a.targetKind() & TARGET_ONE_MEMBER) != 0;
            });
            if (order.action) {
                order.target = wounded;
                round.setOrder(i, order);
                wounded = nullptr;   // one healer for one wound
                continue;
            }
        }
        order.action = firstUsable(m->actions2(), *m, distance, strikesFoes);
        // A summoning song is tried only in the first round, only when nothing strikes and only
        // for a member not already singing.
        if (!order.action && firstRound && !m->isPlayingSong())
            order.action = firstUsable(m->actions(), *m, distance, [](const bl3dAction& a) {
                return (a.actionID() & SONG_FLAG) != 0 && a.aiCategory() == AI_SUMMON;
            });
        if (order.action) {
            order.target = nearest;
            round.setOrder(i, order);
            // A summoning order does not set strikes; only an order that strikes foes does.
            strikes = strikes || strikesFoes(*order.action);
        }
    }
    return strikes;
}

std::string foesNow()
{
    std::ostringstream out;
    for (int g = 0; bl3dMonsterList* group = enemyList.groupAt(g); ++g) {
        if (!group->getType())
            continue;
        // For example "3 wolves, 1 bear": this string keys the tally's met and notWon maps, so
        // group order and plural forms decide which fights share a count.
        out << (g ? ", " : "") << group->getSize() << " "
            << group->getType()->getName(group->getSize() != 1);
    }
    return out.str();
}

// One tick of the kit's clock: the members who fell meanwhile.
int tickFelled(FightKit_C& clock)
{
    int before = 0, after = 0;
    for (int i = 0; i < party->getCount(); ++i)
        before += alive(party->getMember(i)) ? 1 : 0;
    // Deaths counted across the tick are the members alive before and dead after, so members
    // already dead are ignored.
    clock.tick();
    for (int i = 0; i < party->getCount(); ++i)
        after += alive(party->getMember(i)) ? 1 : 0;
    return before - after;
}

// The fight of the enemy list against the party, played out; with a
// clock, a tick for each round that ends with foes left and one at the end.
FightEnd_S playOut(FightKit_C* clock)
{
    enemyList.setInCombat(true);
    CombatRound_C round;
    FightState state = FightState::Going;
    FightEnd_S end;
    // Stops when the fight is decided or after 60 rounds, whichever comes first; an unfinished
    // fight is then neither won nor lost.
    while (state == FightState::Going && end.rounds < ROUND_LIMIT) {
        // The first-round flag lets giveOrders start songs; when nobody can strike the round is
        // spent advancing.
        state = giveOrders(round, end.rounds == 0) ? round.runRound() : advanceRound(round);
        ++end.rounds;
        if (clock && state == FightState::Going)
            end.fellOnTheClock += tickFelled(*clock);
    }
    // Songs end before the closing tick, so that tick runs without them.
    round.endAllSongs();
    if (clock)
        end.fellOnTheClock += tickFelled(*clock);
    end.won = state == FightState::Won;
    end.partyFell = state == FightState::PartyDead;
    return end;
}

// The fight of the roll, played at once.
class SimFight_C : public Event_C {
public:
    int typeId() const override { return 4000; }
    int invoke(Interface_C*) override
    {
        FightTally_S& t = *gTally;
        ++t.fights;
        // The foes are named before the fight, while all groups are still present.
        const std::string foes = foesNow();
        ++t.met[foes];
        // Played without the clock, so no time passes during a rolled fight.
        const FightEnd_S end = playOut(nullptr);
        t.rounds += end.rounds;
        if (end.won)
            ++t.won;
        else if (end.partyFell)
            ++t.lost;
        else
            ++t.undecided;
        if (!end.won)
            ++t.notWon[foes];
        // Counts every member dead once the fight ends.
        for (int i = 0; i < party->getCount(); ++i)
            if (!alive(party->getMember(i)))
                ++t.deaths;
        return 0;
    }
};

// A lone monster's offer to join (declined: no fight follows), or a fight
// that is only counted.
class Unplayed_C : public Event_C {
public:
    int typeId() const override { return 4000; }
    int invoke(Interface_C*) override
    {
        // When fightChancePerRoll registers this maker for fights, those fights also land in
        // joinOffers; that method counts fights from randMonster's result instead.
        ++gTally->joinOffers;
        return 0;
    }
};

template <typename E>
std::unique_ptr<Event_C> make(const EventParams_S*)
{
    return std::make_unique<E>();
}

// The monster counts of a map's table as first read, put back before each
// roll that must meet the table fresh.
class FreshTable {
public:
    // Must be built before any roll, so the counts it keeps are those of the map as loaded.
    explicit FreshTable(Map_C& map) : info_(*map.getMapInfo())
    {
        for (const MapMonster_S& e : info_.getMonsters())
            remaining_.push_back(e.remaining);
    }
    void restore()
    {
        std::vector<MapMonster_S>& table = info_.getMonsters();
        // Only the entries both vectors have are written back; the totals are then recomputed from
        // the restored counts.
        for (size_t k = 0; k < table.size() && k < remaining_.size(); ++k)
            table[k].remaining = remaining_[k];
        info_.recomputeTotals();
    }

private:
    mapInfo& info_;
    std::vector<int32_t> remaining_;
};

} // namespace

EncounterSim_C::EncounterSim_C(const std::string& gameDir)
{
    char cwd[4096];
    // Kept so the destructor can return; "." stands in when getcwd fails.
    oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // All data paths below are relative to the game folder, so the change must come first.
    if (chdir(gameDir.c_str()) != 0) {
        error_ = "no game folder " + gameDir;
        return;
    }
    registerRulesTypes();
    registerWorldTypes();
    Map_C::setLoadPictures(false);
    // Actions already present are reused and left in place; madeActions_ records whether this
    // object loaded them.
    const bool hadActions = masterActionList.count() != 0;
    kit_ = std::make_unique<FightKit_C>();
    if (!hadActions && masterActionList.load("data/actions.dat") <= 0) {
        error_ = "cannot read data/actions.dat";
        return;
    }
    madeActions_ = !hadActions;
    // This load reports success as 0, while the actions, monster and class loads report success as
    // a positive count.
    if (masterITL.load("data/item.dat") != 0) {
        error_ = "cannot read data/item.dat";
        return;
    }
    if (masterMTL.load("data/monsters.dat") <= 0) {
        error_ = "cannot read data/monsters.dat";
        return;
    }
    // Saved before the class file is read, and loadedClasses_ set before it, so the destructor
    // restores the old tables even when this load fails.
    oldClasses_ = classDef;
    oldLevelTables_ = levelTables;
    loadedClasses_ = true;
    if (vell::loadClassFile("data/class.dat") <= 0) {
        error_ = "cannot read data/class.dat";
        return;
    }
    world_ = std::make_unique<ra2dGameWorld>(RefStr_C("ra2d.dat"));
    // Installed as the global world, which the destructor clears only if it still points here.
    gameworld = world_.get();
    registerEncounterEvent(ENCOUNTER_FIGHT, &make<SimFight_C>);
    registerEncounterEvent(ENCOUNTER_JOIN, &make<Unplayed_C>);
    // ok_ is true only if every load above succeeded and the template holds a party.
    ok_ = loadParty();
}

EncounterSim_C::~EncounterSim_C()
{
    clearEventMakers();
    enemyList.clear();
    // Members go before the world and the kit are freed.
    while (party && party->getCount() > 0)
        party->removeAt(0);
    if (gameworld == world_.get())
        gameworld = nullptr;
    world_.reset();
    // Items are cleared after the world and the kit, and the class tables restored after that.
    kit_.reset();   // the monster types, the party, the actions it made
    masterITL.clear();
    if (loadedClasses_) {
        classDef = oldClasses_;
        levelTables = oldLevelTables_;
    }
    Map_C::setLoadPictures(true);
    if (chdir(oldDir_.c_str()) != 0)
        std::fprintf(stderr, "EncounterSim: cannot go back to %s\n", oldDir_.c_str());
}

// The template's party, fresh from the archive, in place of the one there.
bool EncounterSim_C::loadParty()
{
    // Everyone is removed first, so a recruited or wounded party never mixes with the reloaded
    // one.
    while (party->getCount() > 0)
        party->removeAt(0);
    std::string error;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open("data/savegame.dat", false, &error);
    if (!archive) {
        error_ = "cannot open data/savegame.dat: " + error;
        return false;
    }
    // The quest stores point into this archive only while the party record is loaded, and are
    // reset before the archive closes.
    installQuestStores(archive.get());
    DirHandle_C world = archive->openDir("world");
    std::unique_ptr<Storable_C> rec = world ? world->load("party.dat") : nullptr;
    installQuestStores(nullptr);
    auto* shipped = dynamic_cast<bl3dParty*>(rec.get());
    if (!shipped || shipped->getCount() == 0) {
        error_ = "the quest template holds no party";
        return false;
    }
    // Each detachAt(0) hands over the current first member, so the order is kept.
    while (shipped->getCount() > 0)
        party->addMember(shipped->detachAt(0));
    return true;
}

std::unique_ptr<Map_C> EncounterSim_C::openMap(const char* path)
{
    auto map = std::make_unique<Map_C>(path);
    // A map that loads without map info is refused too, since FreshTable needs the monster table.
    if (map->getLoadError() != Map_C::LOAD_OK || !map->getMapInfo()) {
        error_ = std::string("cannot load ") + path;
        return nullptr;
    }
    return map;
}

void EncounterSim_C::setHour(unsigned hour)
{
    GameClock_C& c = world_->getClock();
    // Drops the ticks into the current day and adds the hour: start of the same day plus hour
    // times TICKS_PER_HOUR.
    c.setTicks(c.getTicks() - c.getTicks() % GameClock_C::TICKS_PER_DAY + hour * GameClock_C::TICKS_PER_HOUR);
}

FightTally_S EncounterSim_C::firstFights(const char* mapPath, unsigned hour, unsigned firstSeed, int count)
{
    FightTally_S tally;
    std::unique_ptr<Map_C> map = ok_ ? openMap(mapPath) : nullptr;
    if (!map)
        return tally;
    setHour(hour);
    gTally = &tally;
    FreshTable fresh(*map);
    for (int i = 0; i < count; ++i) {
        // Seed i is firstSeed + i, so each fight repeats for the same arguments.
        vell::gameSrand(firstSeed + static_cast<unsigned>(i));
        if (!loadParty())
            break;
        // The party, the monster table and the join variable are all reset, so each seed meets the
        // map as first entered.
        fresh.restore();
        world_->setVar(tagkey::MonsterJoin, 0);
        const int before = tally.fights;
        // Rolls until a fight is counted, at most 100000; a seed that never fights adds nothing.
        for (int rolls = 0; rolls < 100000 && tally.fights == before; ++rolls)
            map->randMonster(nullptr);
        enemyList.clear();
    }
    gTally = nullptr;
    return tally;
}

double EncounterSim_C::fightChancePerRoll(const char* mapPath, unsigned hour, unsigned seed, int rolls)
{
    std::unique_ptr<Map_C> map = ok_ ? openMap(mapPath) : nullptr;
    if (!map || rolls <= 0)
        return 0.0;
    setHour(hour);
    // The roll alone: the fight that follows is counted, not played.
    registerEncounterEvent(ENCOUNTER_FIGHT, &make<Unplayed_C>);
    FightTally_S tally;
    gTally = &tally;
    vell::gameSrand(seed);
    FreshTable fresh(*map);
    int fights = 0;
    for (int i = 0; i < rolls; ++i) {
        // Every roll on the fresh table: the chance of a first step.
        fresh.restore();
        // The return value says whether a fight ran. The rate is fights over rolls: 30 fights in
        // 1000 rolls gives 0.03.
        if (map->randMonster(nullptr) == Map_C::ENCOUNTER_FIGHT_RUN)
            ++fights;
        enemyList.clear();
    }
    gTally = nullptr;
    // The playing fight maker is put back for later methods.
    registerEncounterEvent(ENCOUNTER_FIGHT, &make<SimFight_C>);
    return double(fights) / rolls;
}

EncounterSim_C::Walk_S EncounterSim_C::walk(const char* mapPath, unsigned hour, unsigned seed, int keys)
{
    Walk_S w;
    std::unique_ptr<Map_C> map = ok_ ? openMap(mapPath) : nullptr;
    if (!map)
        return w;
    setHour(hour);
    FightTally_S tally;
    gTally = &tally;
    vell::gameSrand(seed);
    FreshTable fresh(*map);
    bool afterFight = false;
    // The party is reloaded before each key, and the walk stops early if that fails.
    for (int i = 0; i < keys && loadParty(); ++i) {
        // The table as the walk found it: the keys differ only in what came
        // before them.
        fresh.restore();
        const int before = tally.fights;
        map->randMonster(nullptr);
        enemyList.clear();
        // A fight shows as a change in the fight count made by the SimFight_C event.
        const bool fight = tally.fights != before;
        (afterFight ? w.keysAfterFight : w.otherKeys)++;
        if (fight)
            (afterFight ? w.fightsAfterFight : w.otherFights)++;
        // Only the key right after a fight counts as after a fight; a quiet key resets this.
        afterFight = fight;
    }
    gTally = nullptr;
    return w;
}

std::string EncounterSim_C::describeParty()
{
    std::ostringstream out;
    // Shows the template party, reloaded, so any recruited party is replaced.
    if (!ok_ || !loadParty())
        return error_;
    for (int i = 0; i < party->getCount(); ++i) {
        bl3dPartyChar* m = party->getMember(i);
        const bl3dStatBlock& s = *m->getStatBlock();
        out << m->getName() << " class 0x" << std::hex << m->getClassId() << std::dec << " HP " << m->getCurHP()
            << " SP " << m->getCurSP() << " AC " << s.getCur(STAT_AC) << " ST " << s.getCur(STAT_ST) << " DX "
            << s.getCur(STAT_DX) << " knows:";
        for (ActionList* list : {m->actions(), m->actions2()}) {
            for (bool more = list->first(); more;) {
                bl3dAction* a = list->next();
                if (!a)
                    break;
                out << " " << a->name().c_str();
            }
        }
        out << "\n";
    }
    return out.str();
}

bool EncounterSim_C::recruit(const std::vector<Recruit_S>& recruits)
{
    // Existing members are removed first. On a failure below, the recruits already added stay in
    // the party.
    while (party->getCount() > 0)
        party->removeAt(0);
    for (const Recruit_S& r : recruits) {
        const CreationRace_S* race = creationRace(r.race);
        const ClassDef_S* cls = findClassDef(r.classId);
        if (!race || !cls) {
            error_ = "no race " + std::to_string(r.race) + " or no class " + std::to_string(r.classId);
            return false;
        }
        bl3dStatBlock stats;
        addRaceModifiers(stats, *race);
        bool offered = false;
        // Stats are rolled up to 1000 times until the race's creation rules offer the wanted
        // class.
        for (int roll = 0; roll < 1000 && !offered; ++roll) {
            stats.rollCreation(race->factor);
            offered = (creationClassesFor(race->race, stats) & cls->classId) != 0;
        }
        if (!offered) {
            error_ = std::string("a thousand rolls never offer a ") + race->name + " the class " + cls->name.c_str();
            return false;
        }
        const ClassRoll_S roll = classStep(*cls, stats);
        // The portrait name is the race's prefix followed by "Male" or "Female".
        const std::string portrait = std::string(race->prefix) + (r.male ? "Male" : "Female");
        std::unique_ptr<bl3dPartyChar> m =
            makeCreatedChar(r.name.c_str(), *cls, race->race, r.male, portrait.c_str(), stats, roll);
        m->getStatBlock()->recompute();
        if (!party->addMember(m.get())) {
            error_ = "the party takes no more than " + std::to_string(party->getCount());
            return false;
        }
        // Released only once the party has accepted the member; a refused one is freed by the
        // unique_ptr.
        m.release();
    }
    return true;
}

FightEnd_S EncounterSim_C::fight(bool clockRuns)
{
    // With the clock, kit_ ticks after each round that leaves foes standing and once at the end.
    return playOut(clockRuns ? kit_.get() : nullptr);
}

int EncounterSim_C::passTicks(int ticks)
{
    int fell = 0;
    // The total is the members who fell across all the ticks.
    for (int i = 0; i < ticks; ++i)
        fell += tickFelled(*kit_);
    return fell;
}
