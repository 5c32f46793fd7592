// Interface_C: the main game screen and its event loop. One global instance,
// `iface`, lives for the whole program: main runs init once, then per quest
// load and start, sdlEventLoop each time the game is to run, save when the
// menu asks, and fini at the end.
//
// The screen: the interface frame, the 3-D view (or a scene picture) in the
// upper-left pane, the text pane in the upper right, five status icons under
// the view and the party roster at the bottom. Everything 2-D is drawn in a
// 1024 x 768 orthographic space; the 3-D view and the text positions follow
// the window size.
#pragma once
#include "world/GameClock.h"
#include "world/ViewLayout.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ArchiveFile_C;
class CommonInterface_C;
class EventQueue_C;
class Map_C;
class MouseRegions_C;
class PicCache_C;
class ScrollPane_C;
class ra2dGameWorld;
class bl3dCharacter;
class WorldRulesEnv_C;
struct EventParams_S;
struct MessageBoxHost_S;

// The open save archive of the quest in play; null when none is open.
extern ArchiveFile_C* saveFile;

class Interface_C : public TickListener_C {
public:
    // Order of the interface pictures.
    enum Picture : int {
        PIC_FRAME, PIC_COMPASS_OFF, PIC_COMPASS_NORTH, PIC_COMPASS_WEST, PIC_COMPASS_SOUTH,
        PIC_COMPASS_EAST, PIC_MUSIC_OFF, PIC_MUSIC_ON, PIC_SHIELD_OFF, PIC_SHIELD_ON, PIC_SCRY_OFF,
        PIC_SCRY_ON, PIC_LIGHT_OFF, PIC_LIGHT_ON, PIC_COUNT
    };
    // A loaded interface picture.
    struct Pic_S {
        unsigned texId = 0;
        float ratioS = 0.0f;   // image width / texture width
        float ratioT = 0.0f;
        float width = 0.0f;    // draw size
        float height = 0.0f;
    };
    static const char* const kPicturePaths[PIC_COUNT];

    Interface_C();
    ~Interface_C() override;
    Interface_C(const Interface_C&) = delete;
    Interface_C& operator=(const Interface_C&) = delete;

    // --- life cycle --------------------------------------------------------------
    // Rescales the layout to the window, loads the pictures, sets the GL state
    // and lights. Needs the video mode. Always true.
    bool init(int width, int height);
    // Opens the quest's save archive, drops what was never committed (a save
    // cut off midway) and reads the world and the party (new ones when the
    // archive has none). It writes nothing into the quest's file: that is
    // written when the game saves (or play stores), without what was
    // dropped. False when the archive cannot be opened (an empty file, one
    // larger than a quest can be, one that runs the game out of memory
    // included, each left as it is) or its world cannot be read: nothing of
    // a broken quest is used, and lastLoadError() says why, naming the file
    // by its full path.
    // A quest whose file is read-only is played from a private copy, so that
    // nothing is ever written to it; it cannot be saved.
    bool load(const char* path);
    // Readies the loaded quest for play; a read-only quest says first that
    // it cannot be saved.
    bool start();
    void sdlEventLoop();
    // Stores the records that waited for a save (keepUnstored), the world
    // and the party, and commits the archive; an archive that an earlier
    // failed write left refusing changes is recovered first, with all it
    // held. A failure, or a quest whose file is read-only, is shown to the
    // player with its reason (and on the error stream) and gives false.
    // Nothing is written into a quest's file that another program changed,
    // moved or replaced since the game last wrote it (the player is told
    // so, the file and its folder named by their full paths); the quest can
    // then be stored anew at its path (anew: the player is asked, and
    // without a window the answer is no; or the answer is given), in place
    // of the file there, with everything the archive held. Where the folder
    // of that path is gone (or the folder its link leads into), or something
    // that is not a file stands there, nothing is offered; every look is
    // taken again when the answer comes.
    enum class StoreAnew { Ask, Yes, No };
    bool save(StoreAnew anew = StoreAnew::Ask);
    void fini();

    // --- the loop's parts ----------------------------------------------------
    void ProcessEvents();
    // The timer pass for the time that has passed (the main loop's after a
    // key, the rest's after each of its steps, a script's after it ticked
    // the game). It answers every clock advance made before it, and those
    // made while it runs (a fight, its chest, the Hall): no pass is left
    // pending after it, so the main loop rolls nothing more until time
    // passes again.
    void timerEvents();
    void tickAction(int ticks) override;
    void key(SDLKey sym, SDLMod mod);
    // The main view's command keys (every key but walking, turning, waiting
    // and ESC) open screens and party actions that live above the world:
    // the program fills this table at start-up (app/MainViewKeys.h).
    // A command gets the key's modifiers; an empty command removes the key.
    using KeyCommand = std::function<void(SDLMod mod)>;
    void setKeyCommand(SDLKey sym, KeyCommand command);
    int quit(int code);
    // Handles one SDL event as the main loop does.
    void dispatch(const SDL_Event& ev);

    // --- drawing -----------------------------------------------------------------
    void display();
    void drawBackground();
    void clearUR(bool force);
    void redrawUL();
    void drawUL(float x, float z, float facingDeg, float eyeHeight);
    // The view's click regions (forward, left, right, around) that drawUL
    // adds, for a screen that covers the view with a picture of its own.
    void addViewRegions();
    void drawULPic();
    void textUR(const char* text, bool wrap);
    void textB(const char* text);
    void drawIcons();
    void drawCharText();
    // Forgets the picture of the roster kept from the last draw.
    void invalidateRoster() { roster_.valid = false; }
    void calcLight();
    void buildPercepPane();
    void calcXC();

    // --- position ----------------------------------------------------------------
    float getCurX() const;
    float getCurZ() const;
    int getFacing() const;
    void setCurX(float x);
    void setCurZ(float z);
    // Refuses (false, nothing changed) any facing but 0, 90, 180 and 270.
    bool setFacing(int f);
    float getViewX() const;
    void setViewX(float x);
    float getViewZ() const;
    void setViewZ(float z);
    int getViewFacing() const;
    void setViewFacing(int f);
    float getEyeHeight() const { return eyeHeight_; }
    uint8_t getEntryState() const { return entryState_; }
    void clearEntryState() { entryState_ = 0; }
    Map_C* getCurrentMap() const;
    EventQueue_C* getEventQueue() const;
    MouseRegions_C* getMouseRegions() const { return mouseRegions_.get(); }
    ra2dGameWorld* getWorld() const { return currentWorld_; }
    int getURLineY(int n) const;
    // Changes the current map. False when the map cannot be built: the
    // party stays on its old map and square (the caller moves it only after
    // a change that worked) and the player is told in a message.
    bool newMap(const char* path);
    // Carries the party that has all fallen to the Hall of Adventurers: to
    // the town (built anew when the party is elsewhere), onto the Hall's
    // door facing north, and into the Hall, which sends it out by `exit`
    // (null: its own way out). False, and the party left where it fell,
    // when the town cannot be built.
    bool carryToHall(const EventParams_S* exit);
    void markTimerPending() { timerPending_ = true; }
    bool isTimerPending() const { return timerPending_; }
    void beginEventProcessing();
    void endEventProcessing();

    // --- scene pictures of the upper-left pane ---------------------------
    int setULPic(const char* nickname);
    bool picExists(const char* nickname) const;
    int clearULPic();
    bool curPicNamed(const char* nickname) const;

    // --- parts the screens use --------------------------------------------------
    // The text output (made for the window by init; a 1024 x 768 one before).
    CommonInterface_C& text();
    const ViewLayout_S& layout() const { return layout_; }
    const Pic_S& picture(int i) const { return pics_[i]; }
    bool isQuitting() const { return quitFlag_; }
    bool isInitDone() const { return initDone_; }
    // Text of the last failed save, empty after a good one.
    const std::string& lastSaveError() const { return saveError_; }
    // Why the last load failed (for the player), empty after a good one.
    const std::string& lastLoadError() const { return loadError_; }
    // The loaded quest's file is read-only: it is played, never saved.
    bool isReadOnlyQuest() const { return readOnly_; }
    // Shows a message over the main screen and waits for SPACE or ESC
    // (nothing is drawn before init or without a window).
    void showMessage(const std::string& msg);
    // Asks a question over the main screen: true for (Y)es. Without a
    // window (before init) nothing is asked and the answer is no.
    bool askPlayer(const std::string& question);
    // The last message shown by the interface.
    const std::string& lastMessage() const { return lastMessage_; }
    // How many times the whole party has fallen and been taken to the Hall
    // (screens that let time pass stop when it grows).
    int partyFalls() const { return partyFalls_; }
    // How many times wandering monsters came upon the party in the timer
    // pass: a fight, or a lone monster's offer to join (a rest stops when
    // it grows).
    int wanderersMet() const { return wanderersMet_; }
    // The facing of the last frame of a step or turn animation, as drawn:
    // the way the last turn went (a turn around from south that goes right
    // ends at 0, one that went left would end at 360).
    float lastFrameFacing() const { return lastFrameFacing_; }

    // The game's own delay and key-state reading; tests replace them so that
    // movement never depends on real time or a real keyboard.
    using DelayFn = void (*)(uint32_t ms);
    using HeldFn = bool (*)(SDLKey key);
    void setTiming(DelayFn delay, HeldFn held);
    // Called after every full redraw, before the buffer swap (tests read
    // the picture back there); null clears it.
    using DisplayHook = void (*)();
    static void setAfterDisplayHook(DisplayHook hook);

private:
    void stepForward(SDLMod mod);
    void turn(int kind);
    void freeForward(SDLMod mod);
    void freeTurn(int kind);
    void freeTurnAround();
    void animateStep(float fromX, float fromZ, float toX, float toZ, float facing, bool firstHalf);
    void animateTurn(float x, float z, float from, float to);
    void drawFrame(float x, float z, float facing, float eye);
    void advanceClock(int ticks);
    void pushRedraw();
    void setEntry(uint8_t bit);
    bool held(SDLKey a, SDLKey b) const;
    void drawPicAt(const Pic_S& p, float x, float y);
    void ortho();
    int32_t var(const char* key) const;
    void setVar(const char* key, int32_t v);
    void compactParty();
    // Names those the poison killed since the last pass.
    void tellPoisonDeaths();
    void allDead();
    void loadPictures();
    void dropQuest();
    void numberItemsAfterParty();
    bool loadQuest(const char* path);
    // Whether the archive's file is still the quest's file; when not, why
    // (in saveError_), and, when it can be and the answer is yes, the quest
    // is stored anew in its place. *told: the player has read why.
    bool questFileIsOurs(StoreAnew anew, bool* told);
    // The save's stores and commit, on a file that is the quest's own; a
    // failure's reason in saveError_.
    void storeQuest();
    // After a save that failed: when another program changed the quest's
    // file while it saved (or put another file in its place), saveError_
    // says so instead.
    void noteChangeWhileSaving();
    bool canShowBox() const;
    // What a message or question box needs of the main screen.
    MessageBoxHost_S boxHost();
    void setupGL();
    void freePictures();

    // The roster as last drawn, kept as a texture: printing eight rows of
    // text costs far more than drawing one picture, and the roster seldom
    // changes between frames.
    struct RosterRow_S {
        const void* member = nullptr;
        const char* name = nullptr;
        int32_t hp = 0, maxHp = 0, sp = 0, maxSp = 0, ac = 0, conditions = 0, classId = 0;
        bool operator==(const RosterRow_S& o) const
        {
            return member == o.member && name == o.name && hp == o.hp && maxHp == o.maxHp && sp == o.sp
                && maxSp == o.maxSp && ac == o.ac && conditions == o.conditions && classId == o.classId;
        }
    };
    struct RosterCache_S {
        unsigned texId = 0;
        int texW = 0, texH = 0;   // texture size
        int x = 0, y = 0, w = 0, h = 0;   // window pixels it holds
        bool valid = false;
        RosterRow_S rows[8];
    };
    void drawRosterText();
    bool rosterUnchanged(RosterRow_S (&rows)[8]) const;
    void setupRosterCache();
    // The timer pass itself (timerEvents).
    void timerPass();

    RosterCache_S roster_;
    std::unique_ptr<CommonInterface_C> text_;
    ViewLayout_S layout_;
    Pic_S pics_[PIC_COUNT];
    bool skipULOnce_ = false;
    bool timerPending_ = false;
    std::unique_ptr<PicCache_C> picCache_;
    std::unique_ptr<ScrollPane_C> percepPane_;
    bool percepValid_ = false;
    ra2dGameWorld* currentWorld_ = nullptr;
    bool soundOn_ = false;
    bool quitFlag_ = false;
    bool finiDone_ = false;
    bool initDone_ = false;
    uint8_t entryState_ = 0;
    uint8_t deferredEntry_ = 0;
    bool eventRunning_ = false;
    bool repeatForward_ = false;
    bool repeatForwardShift_ = false;
    bool repeatLeft_ = false;
    bool repeatRight_ = false;
    bool turnConsumed_ = false;
    float eyeHeight_ = 0.5f;
    float lastFrameFacing_ = 0.0f;
    bool bobUp_ = true;
    std::unique_ptr<MouseRegions_C> mouseRegions_;
    std::map<SDLKey, KeyCommand> keyCommands_;
    // What the rules ask of the quest in play; installed while one is loaded.
    std::unique_ptr<WorldRulesEnv_C> rulesEnv_;
    std::string saveError_;
    std::string loadError_;
    std::string questPath_;   // the loaded quest's file
    bool readOnly_ = false;
    std::string lastMessage_;
    std::vector<std::string> poisonKilled_;   // by the clock's ticks, not told yet
    int partyFalls_ = 0;
    int wanderersMet_ = 0;
    DelayFn delay_;
    HeldFn held_;
};

extern Interface_C iface;

// The hook set by Interface_C::setAfterDisplayHook.
Interface_C::DisplayHook& gAfterDisplayHook();
