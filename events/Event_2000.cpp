/*
 * Runs a map square's Python script as an event and serves the script's callbacks while it runs.
 * Construction imports the module named in the event parameters and keeps its fireEvent callable,
 * plus a one-item argument tuple holding this event's handle. invoke loads the square's U and S
 * flags from the map's tag list, calls the script, then endEvent writes the flags back, removes
 * dead joined monsters and moves the party to the exit. While the call is in progress runDepth_ is
 * nonzero, so running(handle) returns this event to the script's callbacks for pictures, audio,
 * input, tags, party changes, combat, chests and nested events. Poisonings made during the run are
 * collected and told before the next input or event and again after the script returns.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "events/Event_2000.h"

#include "audio/MasterAudio.h"
#include "core/CommonInterface.h"
#include "core/GameConfig.h"
#include "core/ModalLoop.h"
#include "core/MouseRegions.h"
#include "core/RefStr.h"
#include "core/ScrollPane.h"
#include "core/TagList.h"
#include "events/Chest.h"
#include "events/EventAPI.h"
#include "events/ScriptWatch.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "rules/EnemyList.h"
#include "rules/Item.h"
#include "rules/ItemList.h"
#include "rules/ItemType.h"
#include "rules/Money.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/PoisonNews.h"
#include "rules/SavingThrow.h"
#include "rules/StatBlock.h"
#include "rules/TagKeys.h"
#include "world/ListKeys.h"
#include "world/PaneText.h"
#include "world/GameWorld.h"
#include "world/Interface.h"
#include "world/Map.h"
#include "world/Movement.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

// Longest text stringInput accepts, not counting the trailing "_" cursor.
constexpr int kInputMax = 40;

// Every live scripted event by its handle. Handles count up and are never
// reused, so a handle kept by a script never reaches a later event.
struct HandleTable_S {
    // Filled by the constructor and erased by the destructor, so a handle only maps to an event
    // that still exists.
    std::map<int, Event_2000_C*> live;
    // Starts at 1, so handle 0 and negative handles never name an event; running() refuses them.
    int next = 1;
};

// Never destroyed: events held by other globals may outlive any static.
HandleTable_S& handles()
{
    static HandleTable_S* table = new HandleTable_S;
    return *table;
}

// Copies s and truncates it to max bytes; a null pointer gives an empty string. For example,
// cut("abcdef", 3) gives "abc".
std::string cut(const char* s, size_t max)
{
    std::string out = s ? s : "";
    if (out.size() > max)
        out.resize(max);
    return out;
}

// Leaves any range check on index to getMember; with no party every lookup gives null.
bl3dPartyChar* member(int index)
{
    return party ? party->getMember(index) : nullptr;
}

// The display name of an item, charges included.
bool itemNamed(const bl3dItem* item, const char* name)
{
    if (!item)
        return false;
    RefStr_C shown;
    item->getDisplayName(shown);
    // Exact, case-sensitive comparison, so the script must name an item as it is displayed; a null
    // item never matches.
    return std::strcmp(shown.c_str(), name) == 0;
}

} // namespace

// --- construction ------------------------------------------------------------------

Event_2000_C::Event_2000_C(const EventParams_S* params)
{
    // Without params the script name stays empty, so importScript does nothing and the event never
    // becomes ready; invoke still runs endEvent.
    if (params) {
        scriptName_ = cut(params->name, 255);
        baseExitX_ = params->exitX;
        baseExitY_ = params->exitY;
        baseExitFacing_ = params->exitFacing;
    }
    HandleTable_S& t = handles();
    // The handle must exist before importScript, because the argument tuple built there carries
    // it.
    handle_ = t.next++;
    t.live[handle_] = this;
    importScript();
}

Event_2000_C::~Event_2000_C()
{
    // Audio is stopped and Python references are dropped before the handle leaves the table.
    stopSpecAudio();
    releaseScript();
    handles().live.erase(handle_);
}

void Event_2000_C::importScript()
{
    // When no module is named or the interpreter may not be used on this thread, ready_ stays
    // false and every run returns -999 from callFireEvent.
    if (scriptName_.empty() || !scriptingOnThisThread())
        return;
    PyObject* module = nullptr;
    {
        // A module runs its top level when imported: a script may hang there too.
        ScriptWatch_C watch(scriptName_);
        module = PyImport_ImportModule(scriptName_.c_str());
    }
    if (!module) {
        // A failed import during shutdown is reported as a stopped script; otherwise the Python
        // error is cleared so it cannot leak into a later call.
        if (vell::quitRequested())
            reportStoppedScript(scriptName_.c_str());
        else
            PyErr_Clear();   // a square without its script: not ready, nothing said
        return;
    }
    // Only the function is kept; the module reference is released right away.
    PyObject* fire = PyObject_GetAttrString(module, "fireEvent");
    Py_DECREF(module);
    if (!fire || !PyCallable_Check(fire)) {
        PyErr_Clear();
        Py_XDECREF(fire);
        return;
    }
    // Built once and reused on every call, so the script always receives this event's handle to
    // pass back to running().
    args_ = Py_BuildValue("(i)", handle_);
    if (!args_) {
        PyErr_Clear();
        Py_DECREF(fire);
        return;
    }
    // ready_ is set only here, after both references are held.
    fireEvent_ = fire;
    ready_ = true;
}

void Event_2000_C::releaseScript()
{
    ready_ = false;
    // After finalization, Py_CLEAR would touch interpreter memory that no longer exists, so the
    // pointers are only forgotten.
    if (!Py_IsInitialized()) {
        fireEvent_ = args_ = nullptr;   // gone with the interpreter
        return;
    }
    Py_CLEAR(fireEvent_);
    Py_CLEAR(args_);
}

// Returns null for handles outside 1..INT32_MAX, for unknown handles, and for events whose script
// call is not in progress. A callback made with a stale handle, or after the run has ended,
// therefore reaches nothing.
Event_2000_C* Event_2000_C::running(long handle)
{
    const HandleTable_S& t = handles();
    auto it = t.live.find(static_cast<int>(handle));
    if (handle < 1 || handle > INT32_MAX || it == t.live.end() || it->second->runDepth_ == 0)
        return nullptr;
    return it->second;
}

// Entries stay in the table; each event only loses its Python references and readiness, so its
// later runs skip the script.
void Event_2000_C::releaseAllScripts()
{
    for (auto& entry : handles().live)
        entry.second->releaseScript();
}

// --- the run -------------------------------------------------------------------------

int Event_2000_C::invoke(Interface_C* iface)
{
    // The same square cannot run inside its own run (a random event of the
    // timer pass started from its own tickGame): that run would share this
    // one's input and flags.
    if (runDepth_ > 0 || !iface)
        return 0;
    // The exit is reset to the event line's values on each run, so a setExit from an earlier run
    // does not carry over. The exit map defaults to the current map's file.
    iface_ = iface;
    map_ = iface->getCurrentMap();
    exitX_ = baseExitX_;
    exitY_ = baseExitY_;
    exitFacing_ = baseExitFacing_;
    exitMap_ = map_ ? cut(map_->getFileName(), 255) : std::string();

    // Map rows run along negative z: a curZ of -7.0 gives squareY_ 7.
    squareX_ = static_cast<int32_t>(iface->getCurX());
    squareY_ = static_cast<int32_t>(-iface->getCurZ());
    lFlagU_ = 0;
    lFlagS_ = 0;
    if (map_) {
        char keyU[32], keyS[32];
        squareKey(keyU, sizeof keyU, 'U');
        squareKey(keyS, sizeof keyS, 'S');
        lFlagU_ = map_->getTagList()->intValue(keyU);
        lFlagS_ = map_->getTagList()->intValue(keyS);
        // Keeps the upper 16 bits of the stored S flag and fills the low bits from the square
        // state and the entry state shifted by 8. For example, a stored 0x00030000 with square
        // state 0x05 and entry state 2 gives 0x00030205.
        lFlagS_ = static_cast<int32_t>((static_cast<uint32_t>(lFlagS_) & 0xffff0000u)
                                       | map_->getSquareState(squareX_, squareY_)
                                       | (static_cast<uint32_t>(iface->getEntryState()) << 8));
    }
    // Reset per run, so getTag("Combat") and getTag("Chest") read 0 until combat() or chest() runs
    // in this run.
    combatResult_ = 0;
    chestResult_ = 0;
    audioActive_ = false;
    audioName_.clear();
    poisoned_.clear();

    // callFireEvent gives -999 when not ready, -1000 on a script error, -1 for a non-integer
    // result, and otherwise the script's integer. Poisonings from the last callbacks are told
    // before the event ends.
    int r = callFireEvent();
    tellPoisoned();
    // A script that returns -1 itself is treated the same as one that returns nothing.
    if (r == -1)
        r = 0;   // nothing returned: moved like a 0
    vell::pushRedraw();
    endEvent(r);
    return 0;
}

int Event_2000_C::callFireEvent()
{
    // -999 lies outside the range that endEvent moves on, so an event without a script leaves the
    // party where it stands.
    if (!ready_ || !scriptingOnThisThread())
        return -999;
    // Raised only around the call: running() finds this event only now, and invoke refuses to run
    // it again until the call returns.
    ++runDepth_;
    PyObject* result = nullptr;
    {
        ScriptWatch_C watch(scriptName_);
        result = PyObject_CallObject(fireEvent_, args_);
    }
    --runDepth_;
    if (!result) {
        if (vell::quitRequested())
            reportStoppedScript(scriptName_.c_str());   // the game ends: the script was stopped
        else
            reportScriptError(scriptName_.c_str());
        return -1000;
    }
    int r = -1;
    // Any non-integer result, None for example, keeps -1. Python's True is an integer and gives 1.
    // Values beyond 32 bits are clamped: 2**40 gives INT32_MAX and -2**40 gives INT32_MIN.
    if (PyLong_Check(result)) {
        int overflow = 0;
        const long v = PyLong_AsLongAndOverflow(result, &overflow);
        if (!overflow && v >= INT32_MIN && v <= INT32_MAX)
            r = static_cast<int>(v);
        else
            r = overflow < 0 || v < INT32_MIN ? INT32_MIN : INT32_MAX;
        PyErr_Clear();
    }
    Py_DECREF(result);
    return r;
}

int Event_2000_C::endEvent(int r)
{
    // The upper-left picture is cleared only when this event has drawn, so an event that showed
    // nothing leaves the view alone.
    if (drawn_ && iface_)
        iface_->clearULPic();
    stopSpecAudio();
    if (map_) {
        storeFlag('U', lFlagU_);
        storeFlag('S', lFlagS_);
    }
    removeDeadMonsters();
    // When nobody is alive, the party goes to the Hall and the script's exit is ignored.
    if (party && !party->anyoneAlive()) {
        carryToHall();
        return 0;
    }
    // 1 means stay, and so do -999, -1000 and anything lower, INT32_MIN included. 0, 2 or -5 all
    // move the party to the exit.
    if (r != 1 && r > -999 && iface_) {
        Map_C* now = iface_->getCurrentMap();
        const std::string from = now ? now->getFileName() : "";
        // The exit map is loaded only when it differs from the current map's file.
        if (!exitMap_.empty() && exitMap_ != from) {
            if (!iface_->newMap(exitMap_.c_str()))
                return 0;   // the map cannot be built: the party stays (the player was told)
            now = iface_->getCurrentMap();
        }
        // An exit off the grid, on a square that cannot be entered or with
        // no facing would leave the party nowhere, walled in or unable to
        // step (the script's own exits are refused when set; this is the
        // exit of the map's event line).
        if (now && (!now->canStand(exitX_, exitY_) || !movement::isFacing(exitFacing_))) {
            std::fprintf(stderr, "ERROR: the script '%s' sends the party to (%d, %d) facing %d of %s, where it "
                                 "cannot stand; it stays\n",
                         scriptName_.c_str(), exitX_, exitY_, exitFacing_, now->getFileName());
            // When a different map was loaded for a refused exit, the previous map is loaded back
            // so the party remains where it was.
            if (!from.empty() && from != now->getFileName())
                iface_->newMap(from.c_str());
            return 0;
        }
        // y becomes negative z again, the reverse of the conversion in invoke.
        iface_->setCurX(static_cast<float>(exitX_));
        iface_->setCurZ(-static_cast<float>(exitY_));
        iface_->setFacing(exitFacing_);
    }
    return 0;
}

void Event_2000_C::squareKey(char* out, size_t size, char kind) const
{
    // Gives "f", x and y padded to three digits, and then the kind: (5, 12, 'U') gives
    // "f005x012U". Larger or negative values make the key wider.
    std::snprintf(out, size, "f%03dx%03d%c", squareX_, squareY_, kind);
}

void Event_2000_C::storeFlag(char kind, int32_t value)
{
    char key[32];
    squareKey(key, sizeof key, kind);
    // map_ must be non-null; each caller checks it first.
    map_->getTagList()->setInt(key, value);
}

void Event_2000_C::removeDeadMonsters()
{
    if (!party)
        return;
    // i advances only past kept members; after a removal the same index is examined again.
    for (int i = 0; i < party->getCount();) {
        bl3dPartyChar* m = party->getMember(i);
        if (m && m->isJoinedMonster() && m->getCurHP() < 1)
            party->letMonsterGo(i, bl3dParty::Overflow::CarryAnyway);
        else
            ++i;
    }
}

// The facing is checked first. An empty map name means the current map. Without a game world or a
// file name, any square passes. why must point to a string.
bool Event_2000_C::exitUsable(const std::string& mapFile, int x, int y, int facing, std::string* why) const
{
    char text[160];
    if (!movement::isFacing(facing)) {
        std::snprintf(text, sizeof text, "facing %d: a facing is 0, 90, 180 or 270", facing);
        *why = text;
        return false;
    }
    const Map_C* current = iface_ ? iface_->getCurrentMap() : nullptr;
    const std::string file = !mapFile.empty() ? mapFile : current ? current->getFileName() : "";
    std::string reason;
    if (gameworld && !file.empty() && !gameworld->canStand(file.c_str(), x, y, &reason)) {
        *why = "(" + std::to_string(x) + ", " + std::to_string(y) + ") of " + file + ": " + reason;
        return false;
    }
    return true;
}

// The whole party fell to the script: to the town's Hall of Adventurers,
// without the main view's message.
void Event_2000_C::carryToHall()
{
    if (!iface_)
        return;
    EventParams_S params;
    // A fixed square and facing handed to the interface's own carryToHall.
    params.exitX = 13;
    params.exitY = 24;
    params.exitFacing = 0;
    iface_->carryToHall(&params);
}

// --- screen and input ------------------------------------------------------------------

bool Event_2000_C::showPicture(const char* nickname)
{
    // A nickname the interface does not know is refused and the current picture is kept. Before
    // the first display, the picture is only recorded and appears with that first draw.
    const std::string name = cut(nickname, 63);
    if (!iface_ || !iface_->picExists(name.c_str()))
        return false;
    picture_ = name;
    if (drawn_)
        display();
    return true;
}

void Event_2000_C::clearPicture()
{
    picture_.clear();
    if (drawn_)
        display();
}

bool Event_2000_C::playSpecAudio(const char* name)
{
    // A new sound replaces the previous one. A negative result from pushSpecAudio means nothing
    // was pushed, so nothing will be popped later.
    stopSpecAudio();
    audioName_ = cut(name, 255);
    audioActive_ = maserAudio.pushSpecAudio(audioName_.c_str(), false) >= 0;
    if (!audioActive_)
        audioName_.clear();
    return audioActive_;
}

void Event_2000_C::stopSpecAudio()
{
    // Pops only what this event pushed, keeping pushes and pops paired on the shared audio stack.
    if (!audioActive_)
        return;
    maserAudio.popSpecAudio();
    audioActive_ = false;
    audioName_.clear();
}

void Event_2000_C::newTextPane(const std::vector<std::string>& texts, int bottomLine)
{
    const ViewLayout_S& l = iface_->layout();
    // Callers pass negative bottom lines, -(labels + 1) for options and -1 for text input, so the
    // pane ends above the lines display() writes at negative indexes.
    textPane_ = std::make_unique<ScrollPane_C>(0, l.upperRight.left, l.upperRight.right, iface_->getURLineY(1),
                                               iface_->getURLineY(bottomLine));
    for (const std::string& t : texts)
        textPane_->addText(t.c_str(), &iface_->text());
}

int Event_2000_C::optionInput(const std::vector<std::string>& texts, const std::vector<std::string>& labels,
                              const std::vector<int>& keys)
{
    // Pending poisonings are added as one more text line of this same prompt instead of a prompt
    // of their own, and then forgotten.
    std::vector<std::string> shown = texts;
    forgetEndedPoisons();
    if (!poisoned_.empty()) {
        shown.push_back(poisonnews::poisoned(poisoned_));
        poisoned_.clear();
    }
    // Without an interface nothing waits, and the key chosen last, if any, is returned again.
    if (!iface_)
        return chosenKey_;
    // These point at the caller's vectors only while the loop runs, and are reset before the
    // vectors can go away.
    labels_ = &labels;
    keys_ = &keys;
    inputMode_ = 1;
    newTextPane(shown, -(static_cast<int>(labels.size()) + 1));
    inputLoop();
    labels_ = nullptr;
    keys_ = nullptr;
    inputMode_ = 0;
    return chosenKey_;
}

const char* Event_2000_C::stringInput(const std::vector<std::string>& texts)
{
    // Unlike optionInput, poisonings are told in a separate prompt before the text prompt.
    tellPoisoned();
    if (!iface_) {
        input_.clear();
        return input_.c_str();
    }
    inputMode_ = 2;
    newTextPane(texts, -1);
    // "_" is the cursor; key() inserts characters before it and removes it on Return.
    input_ = "_";
    inputLoop();
    if (!input_.empty() && input_.back() == '_')
        input_.pop_back();   // ended by the quit event: no cursor either
    inputMode_ = 0;
    // The pointer stays valid until input_ next changes.
    return input_.c_str();
}

int Event_2000_C::maxOptionLabels() const
{
    if (!iface_)
        return INT32_MAX;   // nothing is shown
    const int lineHeight = iface_->text().getLineHeight();
    const int paneLines = (iface_->getURLineY(1) - iface_->getURLineY(0)) / lineHeight + 1;
    return paneLines - 3;   // one line of text and the blank line above the options
}

std::string Event_2000_C::inputLine() const
{
    if (!iface_)
        return "? " + input_;
    const ViewLayout_S& l = iface_->layout();
    const int width = l.upperRight.right - l.upperRight.left;
    const CommonInterface_C& text = iface_->text();
    size_t from = 0;
    // Drops leading characters until "? " plus the rest fits the panel width, so the end of the
    // typed text and the cursor stay visible.
    while (from < input_.size() && text.widthStr(("? " + input_.substr(from)).c_str()) > width)
        ++from;
    return "? " + input_.substr(from);
}

void Event_2000_C::inputLoop()
{
    // The loop watches looping_ by reference; key() ends it by setting looping_ to 0.
    looping_ = 1;
    ModalLoop_C loop(
        looping_, [this](const SDL_keysym& k) { key(k.sym, k.mod); }, [this] { display(); });
    // Buffers are not swapped by the loop, because display() swaps them itself.
    loop.setMouse(gameConfig.mouseSupport ? iface_->getMouseRegions() : nullptr)
        .setFrame([this] { iface_->drawBackground(); })
        .setPolling(true)
        .setSwap(false);
    loop.run();
    looping_ = 0;
}

void Event_2000_C::key(int sym, int modifiers)
{
    if (inputMode_ == 2) {
        // Only a to z, with Shift for capitals, and space are typed, up to kInputMax characters;
        // any other key falls through to scrolling.
        const int typed = static_cast<int>(input_.size()) - 1;   // without the cursor
        if (sym >= 'a' && sym <= 'z' && typed < kInputMax) {
            const char c = static_cast<char>((modifiers & (KMOD_LSHIFT | KMOD_RSHIFT)) ? sym - 'a' + 'A' : sym);
            input_.insert(input_.size() - 1, 1, c);
            vell::pushRedraw();
            return;
        }
        if (sym == SDLK_SPACE && typed < kInputMax) {
            input_.insert(input_.size() - 1, 1, ' ');
            vell::pushRedraw();
            return;
        }
        if (sym == SDLK_BACKSPACE || sym == SDLK_DELETE) {
            if (typed > 0)
                input_.erase(input_.size() - 2, 1);
            vell::pushRedraw();
            return;
        }
        if (sym == SDLK_RETURN) {
            // Return drops the cursor, so the result is only the typed text.
            input_.pop_back();
            looping_ = 0;
            return;
        }
    } else if (inputMode_ == 1 && keys_) {
        // Only a listed key ends the option prompt, and chosenKey_ keeps that key for optionInput
        // to return.
        for (int k : *keys_)
            if (k == sym) {
                chosenKey_ = sym;
                looping_ = 0;
                return;
            }
    }
    if (!textPane_)
        return;
    bool moved = moveListByKey(textPane_.get(), sym, true);
    // Home and End replace whatever moveListByKey reported for the same key.
    if (sym == SDLK_HOME)
        moved = textPane_->home();
    else if (sym == SDLK_END)
        moved = textPane_->end();
    if (moved)
        vell::pushRedraw();
}

void Event_2000_C::display()
{
    if (!iface_)
        return;
    MouseRegions_C* regions = gameConfig.mouseSupport ? iface_->getMouseRegions() : nullptr;
    if (regions) {
        // Regions are rebuilt on each frame and hovered at the pointer's current position, so
        // highlights follow the mouse.
        regions->clear();
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        regions->mouseMove(x, y, 1);
    }
    iface_->clearUR(false);
    if (!picture_.empty()) {
        // The picture is loaded only when a different one is current, not on every frame.
        if (!iface_->curPicNamed(picture_.c_str()))
            iface_->setULPic(picture_.c_str());
        iface_->drawULPic();
    } else {
        iface_->clearULPic();
        iface_->redrawUL();
    }
    iface_->drawCharText();
    glColor3f(0, 0, 0);
    if (textPane_)
        textPane_->drawPane(&iface_->text(), regions);
    PaneText_C pane(*iface_);
    if (inputMode_ == 2) {
        pane.line(-1, inputLine().c_str());
    } else if (inputMode_ == 1 && labels_ && keys_) {
        // Labels fill the last lines, the final one at index 0, each drawn with its key.
        const int count = static_cast<int>(labels_->size());
        for (int i = 0; i < count; ++i)
            pane.line(i - (count - 1), (*labels_)[static_cast<size_t>(i)].c_str(), (*keys_)[static_cast<size_t>(i)]);
    }
    SDL_GL_SwapBuffers();
    // showPicture, clearPicture and endEvent check this before touching the view.
    drawn_ = true;
}

// --- tags and time ------------------------------------------------------------------------

int Event_2000_C::setTag(const char* name, int32_t value)
{
    // "Combat" and "lFlagS" can only be read by the script; setting them returns -2 and changes
    // nothing.
    if (!std::strcmp(name, "Combat") || !std::strcmp(name, "lFlagS"))
        return -2;
    if (!std::strcmp(name, "lFlagU")) {
        lFlagU_ = value;
        // Written to the map at once as well as at endEvent, so the value survives even if the run
        // stops early.
        if (map_)
            storeFlag('U', value);
        return 0;
    }
    if (gameworld)
        gameworld->setVar(name, value);
    return 0;
}

int32_t Event_2000_C::getTag(const char* name) const
{
    if (!std::strcmp(name, "Combat"))
        return combatResult_;
    if (!std::strcmp(name, "lFlagS"))
        return lFlagS_;
    if (!std::strcmp(name, "lFlagU"))
        return lFlagU_;
    if (!std::strcmp(name, "Chest"))
        return chestResult_;
    // Any other name is a game-world variable, read as 0 when there is no game world.
    return gameworld ? gameworld->getVar(name) : 0;
}

int Event_2000_C::tick(int ticks)
{
    // Zero or negative tick counts are refused with -2.
    if (ticks <= 0)
        return -2;
    if (gameworld)
        gameworld->getClock().advance(ticks, iface_);
    // Timer events may start a random event; this same event refuses to run inside itself because
    // of the runDepth_ check in invoke.
    if (iface_)
        iface_->timerEvents();
    return 0;
}

bool Event_2000_C::setExit(const char* map, int x, int y, int facing, std::string* why)
{
    // A null map keeps the current exit map. An empty name clears it, so endEvent stays on
    // whatever map is current.
    std::string nextMap = map ? cut(map, 255) : exitMap_;
    if (map && *map) {
        // A map named by a script: a regular file of the game's folder,
        // spelled one way whatever link or folder leads to it, so that a
        // map already in play is found again with its state (a device or a
        // FIFO would be read for ever).
        std::string refused;
        nextMap = vell::gameFile(nextMap, &refused);
        if (nextMap.empty()) {
            if (why)
                *why = "the map " + cut(map, 255) + " is " + refused;
            return false;
        }
    }
    // A negative value keeps the current one: setExit(nullptr, -1, 5, -1) changes only y. Nothing
    // is assigned unless the whole exit passes exitUsable.
    const int32_t nextX = x >= 0 ? x : exitX_;
    const int32_t nextY = y >= 0 ? y : exitY_;
    const int32_t nextFacing = facing >= 0 ? facing : exitFacing_;
    std::string reason;
    if (!exitUsable(nextMap, nextX, nextY, nextFacing, &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    exitMap_ = nextMap;
    exitX_ = nextX;
    exitY_ = nextY;
    exitFacing_ = nextFacing;
    return true;
}

// --- party ------------------------------------------------------------------------------------

bool Event_2000_C::isPC(int index) const
{
    const bl3dPartyChar* m = member(index);
    return m && m->isPC();
}

bool Event_2000_C::hasItem(int index, const char* name) const
{
    const bl3dPartyChar* m = member(index);
    if (!m)
        return false;
    // Equipped slots are searched before the pack.
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (itemNamed(m->getSlotItem(slot), name))
            return true;
    for (int i = 0; i < m->getPack()->count(); ++i)
        if (itemNamed(static_cast<const bl3dItem*>(m->getPack()->at(i)), name))
            return true;
    return false;
}

bool Event_2000_C::removeItem(int index, const char* name)
{
    bl3dPartyChar* m = member(index);
    if (!m)
        return false;
    // The pack is searched before the slots, so a copy in the pack is removed before an equipped
    // one; only the first match is deleted.
    for (int i = 0; i < m->getPack()->count(); ++i) {
        auto* item = static_cast<bl3dItem*>(m->getPack()->at(i));
        if (itemNamed(item, name)) {
            m->getPack()->unlink(item);
            delete item;
            return true;
        }
    }
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (itemNamed(m->getSlotItem(slot), name)) {
            delete m->takeFromSlot(slot);
            return true;
        }
    return false;
}

bool Event_2000_C::modifyXP(int index, int amount)
{
    // Negative amounts are ignored, and the result is true even for a missing member.
    if (bl3dPartyChar* m = member(index); m && amount >= 0)
        m->addXP(amount);
    return true;
}

bool Event_2000_C::modifyHP(int index, int amount)
{
    bl3dPartyChar* m = member(index);
    if (!m)
        return false;
    // HP changes only for a living member. A joined monster reports true even at 0 HP, since
    // endEvent removes it afterwards.
    if (m->getCurHP() > 0)
        m->changeHP(amount);
    return m->isJoinedMonster() || m->getCurHP() > 0;
}

bool Event_2000_C::modifySP(int index, int amount, bool force)
{
    bl3dPartyChar* m = member(index);
    if (!m)
        return false;
    // The sum is done in 64 bits so it cannot overflow. With 3 SP and an amount of -5, the call
    // fails unless forced; when forced, addSP receives -5.
    if (amount < 0 && static_cast<int64_t>(m->getCurSP()) + amount < 0 && !force)
        return false;
    m->addSP(amount);
    return true;
}

// A failure (a negative amount larger than the points left, without force)
// writes nothing.
bool Event_2000_C::modifyBP(int index, int amount, bool force)
{
    bl3dPartyChar* m = member(index);
    if (!m)
        return false;
    // Only characters with class bit 0x2 have song points; for others nothing is written, and the
    // result is true only for non-negative amounts.
    if (!m->isClass(0x2))
        return amount >= 0;
    TagList_C* attrs = m->getTagList();
    const int64_t cur = attrs->intValue(tagkey::CurSongs);
    const int64_t max = attrs->intValue(tagkey::MaxSongs);
    int64_t next = cur + amount;
    const bool failed = amount < 0 && next < 0;
    if (failed && !force)
        return false;
    // With 2 current and 10 maximum: -5 forced gives 0 and returns false, and +20 gives 10 and
    // returns true.
    if (next > max)
        next = max;
    else if (next < 0)
        next = 0;   // forced
    attrs->setInt(tagkey::CurSongs, static_cast<int32_t>(next));
    return !failed;
}

bool Event_2000_C::modifyGold(int index, int amount, bool takeAll)
{
    bl3dPartyChar* m = member(index);
    if (!m)
        return false;
    if (amount >= 0) {
        money::receive(*m, amount);
        return true;
    }
    // INT32_MIN has no positive int32 counterpart, so it becomes INT32_MAX; -50 costs 50.
    const int32_t cost = amount == INT32_MIN ? INT32_MAX : -amount;
    if (money::pay(*m, cost))
        return true;
    // When the full amount cannot be paid, takeAll empties the purse, but the result stays false.
    if (takeAll)
        money::pay(*m, m->getGold());
    return false;
}

int Event_2000_C::savingThrow(const char* kind, int index, int bonus)
{
    bl3dPartyChar* m = member(index);
    // Returns 0 for a save, 1 for a failure, and -1 for a missing member or an unknown kind. Kinds
    // are matched without regard to case.
    if (!m || !kind)
        return -1;
    struct Element_S {
        const char* name;
        int element;
    };
    static const Element_S elements[] = {
        {"fire", ELEMENT_FIRE}, {"water", ELEMENT_WATER}, {"earth", ELEMENT_EARTH}, {"air", ELEMENT_AIR}};
    for (const Element_S& e : elements)
        if (!strcasecmp(kind, e.name))
            return rollElementResist(m, e.element) ? 0 : 1;
    if (!strcasecmp(kind, "dex"))
        return vell::gameRand() % 25 >= m->getStatBlock()->getCur(STAT_DX) ? 1 : 0;
    if (!strcasecmp(kind, "con"))
        return vell::gameRand() % 25 >= m->getStatBlock()->getCur(STAT_CN) ? 1 : 0;
    struct Save_S {
        const char* name;
        int index;
    };
    // Several kinds share one saving-throw index: paralyzation, poison and death all use 0.
    static const Save_S saves[] = {{"paralyzation", 0}, {"poison", 0}, {"death", 0}, {"stoning", 2},
                                   {"polymorph", 2},    {"breath", 3}, {"spells", 4}, {"psionics", 5}};
    for (const Save_S& s : saves)
        if (!strcasecmp(kind, s.name))
            return rollSavingThrow(m, s.index, bonus) ? 0 : 1;
    return -1;
}

void Event_2000_C::poison(int index, int diceCount, int diceSides, int bonus, int tickStride, bool allowSave,
                          int duration)
{
    bl3dPartyChar* m = member(index);
    if (!m)
        return;
    m->poison(static_cast<uint32_t>(duration), diceSides, diceCount, bonus, tickStride, allowSave);
    const std::string name = m->getName();
    // Each name is recorded once, however often the character is poisoned in this run.
    if (std::find(poisoned_.begin(), poisoned_.end(), name) == poisoned_.end())
        poisoned_.push_back(name);
}

void Event_2000_C::forgetEndedPoisons()
{
    poisoned_.erase(std::remove_if(poisoned_.begin(), poisoned_.end(),
                                   [](const std::string& name) {
                                       const bl3dPartyChar* m = party ? party->findMember(name.c_str()) : nullptr;
                                       // Names of members no longer in the party, dead or cured,
                                       // are dropped, so only poisonings still in effect are told.
                                       return !m || m->isDead() || !m->isPoisoned();
                                   }),
                    poisoned_.end());
}

void Event_2000_C::tellPoisoned()
{
    forgetEndedPoisons();
    if (poisoned_.empty())
        return;
    static const std::vector<std::string> labels{"(SPACE) to Continue"};
    static const std::vector<int> keys{SDLK_SPACE};
    // A prompt with no text of its own; optionInput adds the poison line, and only space ends it.
    optionInput({}, labels, keys);
}

// --- events started by the script ------------------------------------------------------

int Event_2000_C::combat()
{
    std::unique_ptr<Event_C> fight = createEncounterEvent(ENCOUNTER_FIGHT, nullptr);
    int r = 999;
    if (fight) {
        tellPoisoned();
        r = fight->invoke(iface_);
    }
    // Maps the fight's result: -1 gives 3, 0 gives 1, 1 gives 2, and anything else, or no fight at
    // all, gives 999.
    switch (r) {
    case -1: combatResult_ = 3; break;
    case 0: combatResult_ = 1; break;
    case 1: combatResult_ = 2; break;
    default: combatResult_ = 999; break;
    }
    return combatResult_;
}

int Event_2000_C::chest(int trap, int lock, int gold, const std::vector<std::string>& names, int randomCount,
                        const char* description)
{
    auto box = std::make_unique<Chest_S>();
    box->trap = trap;
    box->lock = static_cast<uint8_t>(lock);
    box->gold = gold;
    std::snprintf(box->description, sizeof box->description, "%s", description ? description : "something");
    // Named items are checked in order; an unknown third name returns -102. Items are pushed at
    // the front, so the list holds them in reverse order.
    for (size_t i = 0; i < names.size(); ++i) {
        bl3dItemType* type = masterITL.findByName(names[i].c_str());
        if (!type) {
            std::fprintf(stderr, "ERROR: the script '%s' names the item '%s', which the game does not have\n",
                         scriptName_.c_str(), names[i].c_str());
            return -(static_cast<int>(i) + 100);
        }
        box->items.pushFront(type->newInstance());
    }
    // Random items come from the current map's table; without an interface or map none are added.
    for (int i = 0; i < randomCount; ++i)
        if (Map_C* m = iface_ ? iface_->getCurrentMap() : nullptr)
            if (bl3dItem* item = m->randItem())   // a table entry naming no type gives none
                box->items.pushFront(item);

    EventParams_S params;
    params.chest = box.get();
    std::unique_ptr<Event_C> event = createEncounterEvent(ENCOUNTER_CHEST, &params);
    int r = -1;
    if (event) {
        // When no event is created, box still owns the chest and frees it on return.
        box.release();   // the chest event owns it now
        tellPoisoned();
        r = event->invoke(iface_);
    }
    // 0 gives 1, 1 gives 2, and anything else gives -1.
    chestResult_ = r == 0 ? 1 : r == 1 ? 2 : -1;
    return chestResult_;
}

bool Event_2000_C::callEvent(int type, const std::vector<std::string>& args, std::string* why)
{
    EventParams_S params;
    if (!args.empty())
        std::snprintf(params.name, sizeof params.name, "%s", args[0].c_str());
    // Arguments 1 to 3 override the exit; a negative or too-large value keeps this event's own.
    // strtol reads "abc" as 0, which is then used.
    auto exitItem = [&args](size_t i, int32_t own) {
        if (i >= args.size())
            return own;
        const long v = std::strtol(args[i].c_str(), nullptr, 10);
        return v < 0 || v > INT32_MAX ? own : static_cast<int32_t>(v);
    };
    params.exitX = exitItem(1, exitX_);
    params.exitY = exitItem(2, exitY_);
    params.exitFacing = exitItem(3, exitFacing_);

    std::unique_ptr<Event_C> event;
    // A movie never checks the exit; another map event type is checked against the current map
    // first; this event's own type and any other type create nothing and return false.
    if (type == EVENT_MOVIE) {
        event = createEncounterEvent(ENCOUNTER_MOVIE, &params);
    } else if (isMapEventId(type) && type != typeId()) {
        // A building puts the party on its exit of the current map.
        std::string reason;
        if (!exitUsable("", params.exitX, params.exitY, params.exitFacing, &reason)) {
            if (why)
                *why = reason;
            return false;
        }
        event = createMapEvent(type, &params);
    }
    if (!event)
        return false;
    tellPoisoned();
    // The nested event's result is not used; true only means it was run.
    event->invoke(iface_);
    return true;
}
