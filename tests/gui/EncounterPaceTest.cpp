// How often wandering monsters may come, in the running game: the timer
// pass rolls once for each passing of time on the main view (a wait, a
// turn, a step, a step of rest), never for the time that a fight, its chest
// or an escape spend themselves. Every roll here meets monsters, so that a
// roll too many shows as a fight too many. The fights are the game's own,
// played to their end (won and frisked, or run from); keys reach the main
// loop as a player presses them, with idle redraws between them so that
// the loop has every chance to roll again on its own.
#include "CombatFixture.h"
#include "FightDriver.h"

#include "core/TimerWork.h"
#include "platform/Timers.h"
#include "app/GameEvents.h"
#include "rules/TagKeys.h"
#include "screens/Rest.h"
#include "world/Map.h"
#include "world/MapInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <fstream>

using namespace combattest;

namespace {

// The guard of each test: a fight drawn round by round takes a while on a
// busy machine, and the rest's two dozen take long.
constexpr double kWatchdogSeconds = 120;
constexpr double kRestWatchdogSeconds = 600;

// A fight met: when, how it ended (0 won, 1 escaped), whether a rest was on.
struct Met {
    uint32_t tick;
    int result;
    bool resting;
};
std::vector<Met> gMet;

// The game's fight, counted.
class CountedFight_C : public Event_C {
public:
    int typeId() const override { return 4000; }
    int invoke(Interface_C* i) override
    {
        const uint32_t tick = gameworld->getClock().getTicks();
        const bool resting = Rest_C::getState() == Rest_C::RESTING;
        Event_4000_C fight(nullptr);
        const int result = fight.invoke(i);
        gMet.push_back(Met{tick, result, resting});
        // The fight's player may have pressed a key more than the fight
        // took (a SPACE for an entry that was the last): it belongs to the
        // fight, and on the main view it would be a wait, and a roll.
        SDL_Event left[16];
        while (SDL_PeepEvents(left, 16, SDL_GETEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK) > 0) {
        }
        return result;
    }
};
std::unique_ptr<Event_C> makeCountedFight(const EventParams_S*) { return std::make_unique<CountedFight_C>(); }

// What the player does on the main view, one after each of its displays.
enum class Do { Key, Idle, Rest, End };
struct MainStep {
    Do what;
    SDLKey key = SDLK_UNKNOWN;
    // Fights met before the step is taken (-1: not checked).
    int fightsBefore = -1;
};

class EncounterPaceTest : public CombatFixture {
protected:
    void SetUp() override
    {
        CombatFixture::SetUp();
        if (HasFatalFailure())
            return;
        registerGameEvents();
        registerEncounterEvent(ENCOUNTER_FIGHT, makeCountedFight);
        gMet.clear();
        fighter("Ann");
        fighter("Bob");
        MonsterSpec_S orc;
        orc.hp = 1;
        orc.gold = 20;
        monsterType(orc);
        Map_C* map = iface.getCurrentMap();
        ASSERT_NE(map, nullptr);
        ASSERT_FALSE(map->hasCellEvent(gameworld->getSquareX(), gameworld->getSquareY()));
        ASSERT_TRUE(map->getRandomEvents().empty());
        setWatchdog(kWatchdogSeconds);
        // Every roll meets one group of orcs.
        const std::string table = vell_test::tempPath("encounter_pace.mon");
        std::ofstream(table) << "1 1000\nOrc 2 0 10 5 1000 -1 -1 0x00000000\n";
        ASSERT_TRUE(map->getMapInfo()->loadMonsters(table.c_str()));
        watch([] { return Event_4000_C::running() ? Event_4000_C::running()->getState() : Rest_C::getState(); });
        onDisplay([this] { player(); });
        current_ = this;
        // A test that a watchdog stopped mid-press leaves nothing to the next.
        pressing_ = false;
        next_ = SDLK_UNKNOWN;
        Interface_C::setAfterDisplayHook([] { current_->mainView(); });
    }
    void TearDown() override
    {
        // A press still on its way (a test that failed mid-step) reaches no
        // later test.
        vell::removeTimer(pressTimer_);
        pressTimer_ = 0;
        Interface_C::setAfterDisplayHook(nullptr);
        current_ = nullptr;
        clearEventMakers();
        CombatFixture::TearDown();
    }

    // Runs the main loop through the steps.
    void run(std::initializer_list<MainStep> steps)
    {
        // Whatever time passed before the test has had its pass.
        gameworld->setVar(tagkey::XCReduce, 100);
        iface.ProcessEvents();
        gameworld->setVar(tagkey::XCReduce, 0);
        ASSERT_FALSE(iface.isTimerPending());
        steps_.assign(steps.begin(), steps.end());
        drainEvents();
        waitsForTime_ = false;
        restState_ = Rest_C::CLOSED;
        iface.sdlEventLoop();
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps not taken";
    }

    bool runAway = false;
    int restHours = 1;
    // What each rest that stopped by itself said.
    std::vector<std::string> stopsSaid;

private:
    // Fights and the rest screen.
    void player()
    {
        if (Event_4000_C* f = Event_4000_C::running()) {
            driver.last = &last();
            driver.frisk = true;
            if (runAway && f->getState() == Event_4000_C::ROUND_MENU) {
                SDL_Event pending;
                if (SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT)) == 0) {
                    pushKey(SDLK_r);
                    vell::pushRedraw();
                }
                return;
            }
            driver.drive();
            return;
        }
        // Each key once: a key more would reach the main view.
        const int state = Rest_C::getState();
        if (state == restState_)
            return;
        restState_ = state;
        if (state == Rest_C::ASKING) {
            pushKey(SDLKey(SDLK_0 + restHours));
            pushKey(SDLK_RETURN);
        } else if (state == Rest_C::RESTED || state == Rest_C::STOPPED) {
            if (state == Rest_C::STOPPED)
                stopsSaid.push_back(last().joined());
            pushKey(SDLK_SPACE);
        }
    }
    // The main view, drawn after a pass or a redraw: the next step.
    void mainView()
    {
        // Only once the loop has made its timer pass for the last key (a
        // redraw that comes first is not the end of its round).
        if (pressing_ || (waitsForTime_ && gameworld->getClock().getTicks() == pressedAt_) || iface.isTimerPending() ||
            Event_4000_C::running() || Rest_C::getState() != Rest_C::CLOSED || steps_.empty())
            return;
        const MainStep s = steps_.front();
        steps_.pop_front();
        if (s.fightsBefore >= 0) {
            EXPECT_EQ(int(gMet.size()), s.fightsBefore) << "before step " << stepNo_;
        }
        ++stepNo_;
        // Pressed a moment later, as a player would: the loop first ends
        // its round (the events waiting, then its timer pass).
        next_ = s.what == Do::Key ? s.key : s.what == Do::Rest ? SDLK_r : s.what == Do::End ? SDLK_ESCAPE
                                                                                        : SDLK_UNKNOWN;
        pressing_ = true;
        waitsForTime_ = s.what == Do::Key || s.what == Do::Rest;
        pressedAt_ = gameworld->getClock().getTicks();
        // The press itself is made on the main thread: no main view can be
        // drawn between its queueing and the end of `pressing_`. The game's
        // timers fire a one-shot timer once (SDL's own could fire it again,
        // and press the next step's key into whatever screen is up).
        pressTimer_ = vell::addTimer(20, [](uint32_t, void*) -> uint32_t {
            vell::pushTimerWork([](intptr_t) {
                pressing_ = false;
                if (next_ == SDLK_UNKNOWN)
                    vell::pushRedraw();
                else
                    pushKey(next_);
            }, 0);
            return 0;
        }, nullptr);
        ASSERT_NE(pressTimer_, 0);
    }

    static inline EncounterPaceTest* current_ = nullptr;
    static inline std::atomic<SDLKey> next_{SDLK_UNKNOWN};
    static inline std::atomic<bool> pressing_{false};
    std::deque<MainStep> steps_;
    int pressTimer_ = 0;
    int stepNo_ = 0;
    int restState_ = Rest_C::CLOSED;
    // The last key pressed passes time: its round ends once the clock moved.
    bool waitsForTime_ = false;
    uint32_t pressedAt_ = 0;
    fightdriver::FightDriver_S driver;
};

MainStep key(SDLKey k, int fightsBefore = -1) { return MainStep{Do::Key, k, fightsBefore}; }
MainStep idle(int fightsBefore = -1) { return MainStep{Do::Idle, SDLK_UNKNOWN, fightsBefore}; }
MainStep restKey(int fightsBefore = -1) { return MainStep{Do::Rest, SDLK_UNKNOWN, fightsBefore}; }
MainStep end(int fightsBefore) { return MainStep{Do::End, SDLK_UNKNOWN, fightsBefore}; }

// Won fights: the bodies frisked, the chest's gold taken and the chest
// left; the time they spend (a tick for the round, one for leaving the
// victory, the chest's 60) brings no fight of its own.
TEST_F(EncounterPaceTest, AFightWonAndItsChestLeftBringNoFightBeforeTheNextKey)
{
    vell::gameSrand(11);
    const uint32_t t0 = gameworld->getClock().getTicks();
    run({idle(0), idle(0), key(SDLK_SPACE, 0), idle(1), idle(1), idle(1), key(SDLK_LEFT, 1), idle(2), idle(2),
         idle(2), end(2)});
    ASSERT_EQ(gMet.size(), 2u);
    EXPECT_EQ(gMet[0].result, 0);
    EXPECT_EQ(gMet[1].result, 0);
    EXPECT_EQ(gMet[0].tick, t0 + 2) << "a wait: two ticks, then the roll";
    // The fight's rounds with orcs left (a tick each), leaving the victory
    // (a tick) and the chest (60 ticks), then the turn's tick.
    EXPECT_GE(gMet[1].tick, gMet[0].tick + 1 + 60 + 1);
    EXPECT_GT(member(0).getGold() + member(1).getGold(), 0) << "the chest was opened";
}

// Run from: the escape spends no time, and nothing comes until time passes.
TEST_F(EncounterPaceTest, AnEscapeBringsNoFightBeforeTheNextKey)
{
    runAway = true;
    vell::gameSrand(11);
    const uint32_t t0 = gameworld->getClock().getTicks();
    run({idle(0), key(SDLK_SPACE, 0), idle(1), idle(1), idle(1), key(SDLK_SPACE, 1), idle(2), idle(2), end(2)});
    ASSERT_EQ(gMet.size(), 2u);
    EXPECT_EQ(gMet[0].result, 1) << "escaped (seed 11)";
    EXPECT_EQ(gMet[1].result, 1) << "escaped (seed 11)";
    EXPECT_EQ(gMet[1].tick, t0 + 2 + 2) << "two waits and no time for running away";
}

// A fight breaks into a rest at its first step (every roll meets orcs), and
// the rest stops there and says why, whether the fight was won or run
// from: the main view then rolls nothing more for the rest's time, and
// the next 'r' starts a rest of its own, which the next fight stops again.
TEST_F(EncounterPaceTest, AFightThatBreaksIntoARestEndsIt)
{
    setWatchdog(kRestWatchdogSeconds);
    gameworld->getTagList().setInt(tagkey::RestTick, 20);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "running from the fight" : "winning the fight");
        runAway = escape;
        gMet.clear();
        stopsSaid.clear();
        vell::gameSrand(11);
        const uint32_t t0 = gameworld->getClock().getTicks();
        run({idle(), restKey(0), idle(1), idle(1), idle(1), restKey(1), idle(2), idle(2), end(2)});
        ASSERT_EQ(gMet.size(), 2u) << "one fight a rest";
        EXPECT_EQ(gMet[0].tick, t0 + 20) << "the first step of the first rest";
        for (const Met& m : gMet) {
            EXPECT_TRUE(m.resting);
            EXPECT_EQ(m.result, escape ? 1 : 0) << "fight at tick " << m.tick;
        }
        ASSERT_EQ(stopsSaid.size(), 2u);
        for (const std::string& said : stopsSaid)
            EXPECT_NE(said.find("Your rest was broken by wandering monsters."), std::string::npos) << said;
    }
}

} // namespace
