#include "world/Interface.h"

#include "audio/MasterAudio.h"
#include "core/ArchiveFile.h"
#include "core/CommonInterface.h"
#include "core/GameConfig.h"
#include "core/ImageLoad.h"
#include "core/ModalLoop.h"
#include "core/MouseRegions.h"
#include "core/PicCache.h"
#include "platform/EventWait.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "core/ScrollPane.h"
#include "core/TimerWork.h"
#include "rules/EnemyList.h"
#include "rules/Item.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/PoisonNews.h"
#include "rules/TagKeys.h"
#include "world/Event.h"
#include "world/GameWorld.h"
#include "world/Map.h"
#include "world/MapRenderer.h"
#include "world/Movement.h"
#include "world/PartyLight.h"
#include "world/QuestStores.h"
#include "world/WorldRulesEnv.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

Interface_C iface;
ArchiveFile_C* saveFile = nullptr;

const char* const Interface_C::kPicturePaths[PIC_COUNT] = {
    "pics/other/iface.dat",     "pics/other/compOff.dat",   "pics/other/compNorth.dat",
    "pics/other/compWest.dat",  "pics/other/compSouth.dat", "pics/other/compEast.dat",
    "pics/other/musicOff.dat",  "pics/other/musicOn.dat",   "pics/other/shieldOff.dat",
    "pics/other/shieldOn.dat",  "pics/other/scryOff.dat",   "pics/other/scryOn.dat",
    "pics/other/lightOff.dat",  "pics/other/lightOn.dat",
};

namespace {

constexpr int kDesignW = ViewLayout_S::kDesignWidth;
constexpr int kDesignH = ViewLayout_S::kDesignHeight;
constexpr SDLMod kShift = static_cast<SDLMod>(KMOD_LSHIFT | KMOD_RSHIFT);


void realDelay(uint32_t ms) { SDL_Delay(ms); }

bool realHeld(SDLKey key)
{
    SDL_PumpEvents();
    int n = 0;
    const Uint8* keys = SDL_GetKeyState(&n);
    return keys && key < n && keys[key] != 0;
}

} // namespace

Interface_C::Interface_C() : delay_(realDelay), held_(realHeld) {}

Interface_C::~Interface_C()
{
    if (!finiDone_)
        fini();
}

void Interface_C::setTiming(DelayFn delay, HeldFn held)
{
    delay_ = delay ? delay : realDelay;
    held_ = held ? held : realHeld;
}

Interface_C::DisplayHook& gAfterDisplayHook()
{
    static Interface_C::DisplayHook hook = nullptr;
    return hook;
}

void Interface_C::setAfterDisplayHook(DisplayHook hook) { gAfterDisplayHook() = hook; }

CommonInterface_C& Interface_C::text()
{
    if (!text_)
        text_ = std::make_unique<CommonInterface_C>(kDesignW, kDesignH);
    return *text_;
}

// --- life cycle ------------------------------------------------------------------

bool Interface_C::init(int width, int height)
{
    layout_ = ViewLayout_S();
    layout_.rescale(width, height);
    text_ = std::make_unique<CommonInterface_C>(width, height);
    text_->setTextLevel(gameConfig.textLevel);
    loadPictures();
    soundOn_ = gameConfig.sound;
    mouseRegions_.reset();
    if (gameConfig.mouseSupport) {
        mouseRegions_ = std::make_unique<MouseRegions_C>();
        mouseRegions_->makeCursors();
        SDL_ShowCursor(1);
    }
    setupGL();
    setupRosterCache();
    picCache_ = std::make_unique<PicCache_C>(12, 20);
    picCache_->loadIndex("data/picindex.dat");
    initDone_ = true;
    finiDone_ = false;
    return true;
}

void Interface_C::loadPictures()
{
    freePictures();
    const int quality = gameConfig.ifaceSmall ? 0 : 1;
    for (int i = 0; i < PIC_COUNT; ++i) {
        const TexInfo_S t = loadDATTex(kPicturePaths[i], quality, 1, 1);
        Pic_S& p = pics_[i];
        p.texId = static_cast<unsigned>(t.texID);
        p.ratioS = t.texWidth ? float(t.width) / float(t.texWidth) : 0.0f;
        p.ratioT = t.texHeight ? float(t.height) / float(t.texHeight) : 0.0f;
        // The frame covers the 1024 x 768 design space whatever the size
        // of the detail level's picture.
        p.width = i == PIC_FRAME ? float(kDesignW) : 64.0f;
        p.height = i == PIC_FRAME ? float(kDesignH) : 64.0f;
    }
}

void Interface_C::freePictures()
{
    for (Pic_S& p : pics_) {
        if (p.texId) {
            const GLuint id = p.texId;
            glDeleteTextures(1, &id);
        }
        p = Pic_S();
    }
}

void Interface_C::setupGL()
{
    if (gameConfig.fog)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);

    struct LightDef {
        GLenum light;
        GLfloat ambient[4], diffuse[4], specular[4];
    };
    const LightDef lights[4] = {
        {GL_LIGHT0, {0.625f, 0.625f, 0.575f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {GL_LIGHT1, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {GL_LIGHT2, {0.2f, 0.2f, 0.3f, 1}, {0.5f, 0.5f, 0.7f, 1}, {0.3f, 0.3f, 0.45f, 1}},
        {GL_LIGHT3, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const LightDef& l : lights) {
        glLightfv(l.light, GL_AMBIENT, l.ambient);
        glLightfv(l.light, GL_DIFFUSE, l.diffuse);
        glLightfv(l.light, GL_SPECULAR, l.specular);
    }
    glLightf(GL_LIGHT3, GL_QUADRATIC_ATTENUATION, 1.0f);
    const GLfloat modelAmbient[4] = {0.05f, 0.05f, 0.05f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT3);
    maprender::ensureDisplayLists();
}

void Interface_C::dropQuest()
{
    setRulesEnv(nullptr);
    rulesEnv_.reset();
    poisonKilled_.clear();
    delete party;
    party = nullptr;
    if (currentWorld_) {
        delete currentWorld_;
        currentWorld_ = nullptr;
        gameworld = nullptr;
    }
    installQuestStores(nullptr);
    delete saveFile;
    saveFile = nullptr;
    questPath_.clear();
    readOnly_ = false;
    percepPane_.reset();
    percepValid_ = false;
    entryState_ = deferredEntry_ = 0;
    eventRunning_ = false;
}

bool Interface_C::load(const char* path)
{
    // Whatever belonged to the quest before goes first.
    dropQuest();
    loadError_.clear();
    bool loaded = false;
    // No allocation that fails while the quest is read ends the game: the
    // load fails, and says why.
    bool noMemory = false;
    try {
        loaded = loadQuest(path);
    } catch (const std::bad_alloc&) {
        noMemory = true;
    } catch (const std::length_error&) {
        noMemory = true;
    }
    if (noMemory) {
        loadError_ = "there is not enough memory to read " + questPath_;
        std::fprintf(stderr, "ERROR: Could not load quest %s: %s\n", questPath_.c_str(), loadError_.c_str());
    }
    if (!loaded) {
        // Nothing of a quest that cannot be read is kept: no later save may
        // write over it.
        dropQuest();
        if (loadError_.empty())
            loadError_ = "it cannot be read";
        return false;
    }
    return true;
}

bool Interface_C::loadQuest(const char* path)
{
    // The quest's file by its full path, in every message too: the one the
    // game means, whatever the working folder is later.
    questPath_ = vell::fullPath(path ? path : "");
    const std::string shown = questPath_.empty() ? "(none)" : questPath_;
    // Records why for the player and the error stream; always false.
    auto fail = [this, &shown](const std::string& why) {
        loadError_ = why;
        std::fprintf(stderr, "ERROR: Could not load quest %s: %s\n", shown.c_str(), why.c_str());
        return false;
    };
    std::string error;
    // A FIFO or a device is never opened, nor read (which could wait for
    // good), nor written.
    if (vell::isOtherThanFile(questPath_))
        return fail(shown + " is not a regular file");
    // A read-only quest is played from a copy that no one else sees (gone
    // with the archive): the stores of play never reach its file.
    readOnly_ = vell::isReadOnlyFile(questPath_);
    std::string opened = questPath_;
    if (readOnly_) {
        if (vell::isHeld(questPath_.c_str()))
            return fail("the quest " + shown + " is in use by another game");
        opened = vell::privateCopy(questPath_, ArchiveFile_C::kLargestFile, &error);
        if (opened.empty())
            return fail("its file " + shown + " is read-only, and " + error);
    }
    // Held while in play; a file that went away is refused, never made.
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::openExisting(opened, &error, true);
    if (readOnly_) {
        std::remove(opened.c_str());
        if (archive)
            archive->dropPath();
    }
    if (!archive) {
        // The archive names the file it opened: the quest's, not its copy's.
        for (size_t at = error.find(opened); readOnly_ && at != std::string::npos; at = error.find(opened, at))
            error.replace(at, opened.size(), questPath_);
        if (error.find(questPath_) == std::string::npos)
            error = "its file " + shown + ": " + (error.empty() ? std::string("it cannot be opened") : error);
        return fail(error);
    }
    // Changes never committed are dropped, in memory: the file is written
    // only when the game saves (or play stores), which writes the quest
    // without them.
    if (!archive->forgetUncommitted())
        return fail("what its last save left unfinished cannot be undone (" +
                    (archive->errorText().empty() ? std::string("its file cannot be read") : archive->errorText()) +
                    ")");
    saveFile = archive.release();
    installQuestStores(saveFile);

    // A quest that has never been saved has no "world" yet; reading makes
    // none (the first save does).
    DirHandle_C world;
    if (saveFile->hasEntry("world")) {
        world = saveFile->openDir("world");
        if (!world || world->isBroken())
            return fail("the archive's world directory is damaged");
    }
    if (world && world->hasEntry("ra2d.dat")) {
        ra2dGameWorld::takeRefusedMap();
        std::unique_ptr<Storable_C> rec = world->load("ra2d.dat");
        auto* w = dynamic_cast<ra2dGameWorld*>(rec.get());
        // A world that cannot be read is never replaced by a new one: a
        // later save would overwrite the quest.
        if (!w) {
            const std::string refused = ra2dGameWorld::takeRefusedMap();
            return fail(refused.empty() ? "its world is damaged, or the map it stands on cannot be loaded" : refused);
        }
        rec.release();
        currentWorld_ = w;
    }
    const bool freshWorld = !currentWorld_;
    if (freshWorld) {
        currentWorld_ = new ra2dGameWorld(RefStr_C("ra2d.dat"));
        gameworld = currentWorld_;
        // A quest that cannot stand on its first map is no quest.
        if (!currentWorld_->newWorld())
            return fail(std::string("the map ") + ra2dGameWorld::START_MAP + " cannot be loaded");
    }
    gameworld = currentWorld_;
    // From here on the rules use this world's clock, serials and variables
    // (reading the party may number items).
    rulesEnv_ = std::make_unique<WorldRulesEnv_C>(currentWorld_);
    setRulesEnv(rulesEnv_.get());

    if (world && world->hasEntry("party.dat")) {
        std::unique_ptr<Storable_C> rec = world->load("party.dat");
        auto* p = dynamic_cast<bl3dParty*>(rec.get());
        // Never replaced by an empty party that a save would write over it.
        if (!p)
            return fail("its party is damaged");
        rec.release();
        party = p;
    }
    if (!party)
        party = new bl3dParty(RefStr_C("party.dat"));
    if (freshWorld)
        numberItemsAfterParty();

    currentWorld_->getClock().setListener(this);
    if (!getCurrentMap())
        return fail("it has no map to stand on");
    return true;
}

// A quest made from the template starts with a new world whose item serials
// begin at the first one, while the ready-made adventurers already carry
// items: new items must not share a serial (and so the owner keys of their
// stat modifiers) with those.
void Interface_C::numberItemsAfterParty()
{
    uint64_t highest = 0;
    auto note = [&highest](const ListObject_C* item) {
        if (item && item->getSerial() > highest)
            highest = item->getSerial();
    };
    for (int i = 0; i < party->getCount(); ++i) {
        bl3dPartyChar* m = party->getMember(i);
        if (!m)
            continue;
        for (int slot = 0; slot < SLOT_COUNT; ++slot)
            note(m->getSlotItem(slot));
        for (int k = 0; k < m->getPack()->count(); ++k)
            note(m->getPack()->at(k));
    }
    currentWorld_->skipItemSerialsThrough(highest);
}

bool Interface_C::save(StoreAnew anew)
{
    saveError_.clear();
    bool told = false;   // the player has read why already
    if (!saveFile || !currentWorld_) {
        saveError_ = "no quest is loaded";
    } else if (readOnly_ || saveFile->isReadOnly()) {
        // Marked read-only since it was loaded, too: its owner's mark holds
        // (the file at the quest's place, whatever the working folder is).
        saveError_ = "the quest's file " + questPath_ + " is read-only";
    } else if (!questFileIsOurs(anew, &told)) {
        // Nothing was written: saveError_ says why.
    } else {
        // Looked at once, as the save begins, and again around its commit.
        ArchiveFile_C::SaveScope saving(*saveFile);
        storeQuest();
        if (!saveError_.empty())
            noteChangeWhileSaving();
    }
    if (saveError_.empty())
        return true;

    std::fprintf(stderr, "ERROR: Could not save the game: %s\n", saveError_.c_str());
    if (!told)
        showMessage("#4The game could not be saved!#0 (" + saveError_ + ")");
    return false;
}

void Interface_C::storeQuest()
{
    std::string waiting;
    // The archive's own reason, when a write of it failed.
    auto because = [](const std::string& what) {
        const std::string& why = saveFile->errorText();
        return why.empty() ? what : what + ": " + why;
    };
    if (!saveFile->recover()) {
        // A write that failed earlier left the archive refusing changes; its
        // last commit and every change since are intact, and it takes
        // changes again once its file can be written.
        saveError_ = because("the save archive cannot be written");
    } else if (!storeUnstored(saveFile, &waiting)) {
        saveError_ = because("what was kept for this save (" + waiting + ") could not be stored");
    } else {
        DirHandle_C world = saveFile->openDir("world");
        if (!world || world->isBroken())
            saveError_ = "the archive's world directory cannot be written";
        else if (!world->store(*currentWorld_) || !currentWorld_->mapStatesStored())
            saveError_ = because("the world could not be stored");
        else if (party && (!world->store(*party) || !party->lastWriteOk()))
            saveError_ = party->lastWriteError().empty() ? because("the party could not be stored")
                                                         : party->lastWriteError();
        else if (!saveFile->commit())
            saveError_ = because("the archive could not be committed");
    }
}

namespace {
using Check = ArchiveFile_C::FileCheck;

// What another program did to the quest's file, found as a save begins
// (nothing was written) or while it saved (the quest was not saved there).
// The file and its folder by their full paths: the ones the game means,
// whatever the working folder is now; a file that is a link leads into the
// folder that matters.
std::string outsideChangeText(Check check, const ArchiveFile_C& archive, bool whileSaving)
{
    const std::string& file = archive.path();
    const std::string target = vell::linkTarget(file);
    const std::string when = whileSaving ? " while the game saved it" : " since the game last wrote it";
    // How a finding that the quest may be stored anew ends.
    auto ending = [whileSaving](const char* nothingWritten) {
        return std::string(whileSaving ? ", and the quest was not saved there; the next Save offers to store it anew"
                                       : nothingWritten);
    };
    switch (check) {
    case Check::Ours:
    case Check::Unknown:
        break;
    case Check::NoFolder:
        return (target == file ? "the quest's folder " + vell::folderOf(file)
                               : "the folder " + vell::folderOf(target) + " that the quest's file " + file +
                                     " leads into") +
               " was moved or removed by another program" +
               (whileSaving ? " while the game saved the quest, which was not saved there"
                            : " since the game last wrote the quest, and nothing was written") +
               "; once a folder of that name is back, Save offers to store the quest anew in it";
    case Check::NotAFile:
        return "something that is not a file stands in the place of the quest's file " + file +
               (whileSaving ? ", put there while the game saved, and the quest was not saved"
                            : ", and nothing was written") +
               "; the game stores nothing in its place";
    case Check::Changed:
        return "the quest's file " + file + " was changed by another program" + when +
               ending(", and nothing was written into it");
    case Check::Replaced:
        return "another program put another file in the place of the quest's file " + file + when +
               ending(", and nothing was written into either");
    case Check::Gone:
        return "the quest's file " + file + " was moved or removed by another program" + when +
               ending(", and nothing was written into it");
    }
    return std::string();
}
} // namespace

void Interface_C::noteChangeWhileSaving()
{
    // A save that failed because another program changed the file, or put
    // another in its place, says so as a change found before the save does.
    const Check check = saveFile->checkFile();
    if (check != Check::Ours && check != Check::Unknown)
        saveError_ = outsideChangeText(check, *saveFile, true);
}

bool Interface_C::questFileIsOurs(StoreAnew anew, bool* told)
{
    const Check check = saveFile->checkFile();
    if (check == Check::Ours)
        return true;
    if (check == Check::Unknown) {
        saveError_ = "whether the quest's file " + saveFile->path() + " is still its own cannot be told (" +
                     saveFile->errorText() + ")";
        return false;
    }
    saveError_ = outsideChangeText(check, *saveFile, false);
    // Nothing is stored anew where its folder is gone, nor over something
    // that is not a file.
    if (check == Check::NoFolder || check == Check::NotAFile)
        return false;
    const std::string& file = saveFile->path();
    // The looks that decide whether it may be stored anew are taken before
    // the question (nothing is asked in vain) and again at the answer.
    if (!saveFile->canStoreAnew()) {
        saveError_ += "; the quest cannot be stored anew, for " + saveFile->errorText();
        return false;
    }
    bool yes = anew == StoreAnew::Yes;
    if (anew == StoreAnew::Ask && canShowBox()) {
        *told = true;
        yes = askPlayer("#4The game could not be saved!#0 (" + saveError_ +
                        ".)  Store the whole quest, as it stands now, in its place?" +
                        (check == Check::Gone ? "" : "  The file there now is then lost."));
    }
    if (!yes)
        return false;
    if (!saveFile->storeAnew()) {
        saveError_ = "the quest could not be stored anew at " + file + ": " + saveFile->errorText();
        *told = false;
        return false;
    }
    saveError_.clear();
    return true;
}

namespace {
// The main screen behind a message: the frame, the banner and the 3-D view
// (whatever screen was shown before, the title menu included, is covered).
void drawMainScreenBehind()
{
    iface.drawBackground();
    iface.clearUR(false);
    iface.redrawUL();
}
} // namespace

bool Interface_C::canShowBox() const
{
    return initDone_ && SDL_GetVideoSurface() && !vell::quitRequested();
}

void Interface_C::showMessage(const std::string& msg)
{
    lastMessage_ = msg;
    if (canShowBox())
        messageBox(boxHost(), msg.c_str(), this == &iface ? drawMainScreenBehind : nullptr);
}

bool Interface_C::askPlayer(const std::string& question)
{
    lastMessage_ = question;
    return canShowBox() && questionBox(boxHost(), question.c_str(), this == &iface ? drawMainScreenBehind : nullptr);
}

MessageBoxHost_S Interface_C::boxHost()
{
    MessageBoxHost_S host;
    host.text = &text();
    host.regions = mouseRegions_.get();
    host.clearUR = [this](bool force) { clearUR(force); };
    host.drawCharText = [this] { drawCharText(); };
    host.drawBackground = [this] { drawBackground(); };
    return host;
}

bool Interface_C::start()
{
    if (!currentWorld_ || !getCurrentMap())
        return false;
    if (readOnly_) {
        std::fprintf(stderr, "WARNING: the quest %s is read-only: it is played, but cannot be saved\n",
                     questPath_.c_str());
        showMessage("#4This quest's file is read-only:#0 you may play on, but the quest cannot be saved.");
    }
    entryState_ |= 0x01;
    skipULOnce_ = true;
    pushRedraw();
    timerPending_ = true;
    maserAudio.mapChange(getCurrentMap()->getFileName());
    calcLight();
    return true;
}

void Interface_C::fini()
{
    setRulesEnv(nullptr);
    rulesEnv_.reset();
    delete party;
    party = nullptr;
    delete saveFile;
    saveFile = nullptr;
    installQuestStores(nullptr);
    if (initDone_) {
        freePictures();
        if (roster_.texId) {
            const GLuint id = roster_.texId;
            glDeleteTextures(1, &id);
        }
    }
    roster_ = RosterCache_S();
    percepPane_.reset();
    if (picCache_) {
        picCache_->fini();
        picCache_.reset();
    }
    if (currentWorld_) {
        delete currentWorld_;
        currentWorld_ = nullptr;
        gameworld = nullptr;
    }
    mouseRegions_.reset();
    initDone_ = false;
    finiDone_ = true;
}

// --- the main loop ---------------------------------------------------------------

void Interface_C::sdlEventLoop()
{
    Map_C* map = getCurrentMap();
    if (!currentWorld_ || !map)
        return;
    quitFlag_ = false;
    drawBackground();
    map->drawEnv();
    display();
    drawBackground();

    if (currentWorld_->songID != 0)
        maserAudio.playSong(currentWorld_->songID, static_cast<unsigned>(currentWorld_->songBits));
    else if (maserAudio.isSongPlaying())
        maserAudio.stopSong();

    entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x01);
    ProcessEvents();

    while (!quitFlag_) {
        if (vell::quitRequested()) {
            quitFlag_ = true;   // the game is ending (quit event seen elsewhere)
            break;
        }
        SDL_Event ev;
        const int heldKey = mouseRegions_ ? mouseRegions_->heldKey() : 0;
        const bool repeating = repeatForward_ || repeatLeft_ || repeatRight_ || heldKey != 0;
        // Nothing to repeat and nothing pending: sleep until something
        // happens instead of spinning a core. A square entered since the
        // last pass (a random event or a square's event that moved the
        // party) is processed before the next key, so no waiting then.
        bool took = false;
        if (!repeating && !timerPending_ && entryState_ == 0 && vell::waitEvent(&ev)) {
            dispatch(ev);
            took = true;
        }
        // The keys that came meanwhile, up to one that passed time or moved
        // the party: its timer pass and its square come before the next
        // key, however many keys a slow pass let pile up. So a seeded game
        // meets the same rolls at any speed.
        while (!quitFlag_ && !vell::quitRequested() && !(took && (timerPending_ || entryState_ != 0)) &&
               SDL_PollEvent(&ev)) {
            dispatch(ev);
            took = true;
        }
        if (quitFlag_ || vell::quitRequested())
            break;
        ProcessEvents();

        const int held = mouseRegions_ ? mouseRegions_->heldKey() : 0;
        if (repeatForward_ || held == SDLK_UP || held == SDLK_KP8) {
            SDL_Event k{};
            k.type = SDL_KEYDOWN;
            k.key.state = SDL_PRESSED;
            k.key.keysym.sym = SDLK_UP;
            k.key.keysym.mod = repeatForwardShift_ ? kShift : KMOD_NONE;
            SDL_PushEvent(&k);
            repeatForward_ = repeatForwardShift_ = false;
        }
        if (repeatLeft_ || held == SDLK_LEFT || held == SDLK_KP4) {
            vell::pushKeyEvent(SDLK_LEFT, true);
            repeatLeft_ = false;
        }
        if (repeatRight_ || held == SDLK_RIGHT || held == SDLK_KP6) {
            vell::pushKeyEvent(SDLK_RIGHT, true);
            repeatRight_ = false;
        }
    }
}

void Interface_C::dispatch(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_KEYDOWN:
        key(ev.key.keysym.sym, ev.key.keysym.mod);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (gameConfig.mouseSupport)
            vell::forwardMouseEvent(ev, mouseRegions_.get());
        break;
    case SDL_VIDEOEXPOSE:
        drawBackground();
        display();
        drawBackground();
        break;
    case SDL_USEREVENT:
        if (ev.user.code == vell::kRedrawCode)
            display();
        else
            vell::runTimerWork(ev);
        break;
    case SDL_QUIT:
        // Window closed, Ctrl-C or SIGTERM: the game ends as the menu's quit
        // ends it, without saving.
        vell::requestQuit();
        quit(0);
        break;
    default:
        break;
    }
}

void Interface_C::ProcessEvents()
{
    Map_C* map = getCurrentMap();
    // A game that is ending leads on to nothing: the square's event and the
    // clock's pass would only hold it up.
    if (!map || vell::quitAsked())
        return;
    map->processEvents(currentWorld_->getSquareX(), currentWorld_->getSquareY(), this);
    if (!quitFlag_ && timerPending_) {
        timerEvents();
        // The time that passed shows: nightfall, the weather, spell points,
        // a light or a song that ended. (A wait draws nothing else.)
        if (!quitFlag_)
            display();
    }
}

void Interface_C::timerEvents()
{
    timerPass();
    // Cleared after the pass: a clock advance made by the pass itself (a
    // fight and its chest, a random event, the Hall after the party's
    // death) asks for none, and neither does the advance of a rest's step
    // or of a script that made its own pass.
    timerPending_ = false;
}

void Interface_C::timerPass()
{
    Map_C* map = getCurrentMap();
    if (!map || !currentWorld_)
        return;
    const int x = currentWorld_->getSquareX();
    const int y = currentWorld_->getSquareY();
    // Wandering monsters come only where no random event did.
    if (!map->hasCellEvent(x, y) && map->rollRandomEvents(this) == 0) {
        const int met = map->randMonster(this);
        if (met == Map_C::ENCOUNTER_FIGHT_RUN || met == Map_C::ENCOUNTER_JOIN_OFFER)
            ++wanderersMet_;
    }

    // A random event may have taken the party to another map.
    if (Map_C* now = getCurrentMap())
        now->wetherCheck(*currentWorld_);

    if (!party)
        return;
    tellPoisonDeaths();
    compactParty();
    for (int i = party->getCount() - 1; i >= 0; --i) {
        bl3dPartyChar* m = party->getMember(i);
        if (m && m->isDead() && m->isJoinedMonster())
            party->letMonsterGo(i, bl3dParty::Overflow::CarryAnyway);
    }
    if (!party->anyoneAlive())
        allDead();
}

void Interface_C::tellPoisonDeaths()
{
    std::vector<std::string> dead;
    for (const std::string& name : poisonKilled_) {
        // One raised since (in the fight that went on) is not named.
        const bl3dPartyChar* m = party->findMember(name.c_str());
        if ((!m || m->isDead()) && std::find(dead.begin(), dead.end(), name) == dead.end())
            dead.push_back(name);
    }
    poisonKilled_.clear();
    if (!dead.empty())
        showMessage(poisonnews::killed(dead));
}

void Interface_C::compactParty()
{
    for (;;) {
        const int n = party->getCount();
        int firstDead = -1;
        bool livingAfter = false;
        for (int i = 0; i < n; ++i) {
            const bl3dPartyChar* m = party->getMember(i);
            if (!m)
                continue;
            if (m->isDead()) {
                if (firstDead < 0)
                    firstDead = i;
            } else if (firstDead >= 0) {
                livingAfter = true;
                break;
            }
        }
        if (!livingAfter)
            return;
        bl3dPartyChar* dead = party->detachAt(firstDead);
        if (!dead || !party->addMember(dead)) {
            delete dead;   // cannot happen with a roster that just had room
            return;
        }
    }
}

void Interface_C::allDead()
{
    ++partyFalls_;
    clearUR(false);
    setULPic("AllDead");
    int state = 1;
    ModalLoop_C loop(
        state, [&state](const SDL_keysym& k) {
            if (k.sym == SDLK_SPACE)
                state = 0;
        },
        [this] {
            clearUR(false);
            drawULPic();
            drawCharText();
            glColor3f(0, 0, 0);
            textUR("All of your brave party has perished.", true);
            glColor3f(0, 0, 0);
            text().printStr(layout_.upperRight.left, getURLineY(0), "(SPACE) to Continue");
        });
    loop.setFrame([this] { drawBackground(); });
    loop.run();
    if (vell::quitRequested())
        return;

    if (!carryToHall(nullptr))
        return;
    // Back on the street: the message must not stay on the screen.
    skipULOnce_ = false;
    pushRedraw();
}

bool Interface_C::carryToHall(const EventParams_S* exit)
{
    if (party)
        tellPoisonDeaths();   // a script's fall goes straight to the Hall
    const Map_C* now = getCurrentMap();
    if ((!now || std::strcmp(now->getFileName(), ra2dGameWorld::START_MAP) != 0)
        && !newMap(ra2dGameWorld::START_MAP))
        return false;
    setCurX(13.0f);
    setViewX(13.0f);
    setCurZ(-24.0f);
    setViewZ(-24.0f);
    setFacing(0);
    setViewFacing(0);
    clearULPic();
    if (std::unique_ptr<Event_C> hall = createMapEvent(EVENT_HALL, exit))
        hall->invoke(this);
    return true;
}

void Interface_C::tickAction(int)
{
    if (party) {
        for (int i = 0; i < party->getCount(); ++i) {
            bl3dPartyChar* m = party->getMember(i);
            if (!m)
                continue;
            const bool wasAlive = !m->isDead();
            m->effectTick();   // a poison is the only timed effect that hurts
            if (wasAlive && m->isDead())
                poisonKilled_.emplace_back(m->getName());
            m->getStatBlock()->recompute();
        }
    }
    if (!enemyList.empty()) {
        enemyList.rewind();
        while (bl3dMonsterList* g = enemyList.nextGroup()) {
            for (uint32_t i = 0; i < g->getSize(); ++i) {
                bl3dMonster* m = g->getMonster(static_cast<int>(i));
                if (!m)
                    continue;
                m->effectTick();
                m->getStatBlock()->recompute();
            }
        }
        enemyList.rewind();
    }
    if (currentWorld_)
        while (currentWorld_->getEventQueue().popDue(this)) {
        }
    percepValid_ = false;
    maserAudio.tick();
    timerPending_ = true;
}

int Interface_C::quit(int code)
{
    quitFlag_ = true;
    return code;
}

// --- position ------------------------------------------------------------------

float Interface_C::getCurX() const { return currentWorld_ ? currentWorld_->CurX : 0.0f; }
float Interface_C::getCurZ() const { return currentWorld_ ? currentWorld_->CurZ : 0.0f; }
int Interface_C::getFacing() const { return currentWorld_ ? currentWorld_->facing : 0; }
float Interface_C::getViewX() const { return currentWorld_ ? currentWorld_->viewX : 0.0f; }
float Interface_C::getViewZ() const { return currentWorld_ ? currentWorld_->viewZ : 0.0f; }
int Interface_C::getViewFacing() const { return currentWorld_ ? currentWorld_->viewFacing : 0; }

void Interface_C::setViewX(float x)
{
    if (currentWorld_)
        currentWorld_->viewX = x;
}
void Interface_C::setViewZ(float z)
{
    if (currentWorld_)
        currentWorld_->viewZ = z;
}
void Interface_C::setViewFacing(int f)
{
    if (currentWorld_)
        currentWorld_->viewFacing = f;
}

void Interface_C::setEntry(uint8_t bit)
{
    if (eventRunning_)
        deferredEntry_ |= bit;
    else
        entryState_ |= bit;
}

void Interface_C::setCurX(float x)
{
    if (!currentWorld_)
        return;
    currentWorld_->CurX = x;
    if (static_cast<int>(x) != static_cast<int>(currentWorld_->viewX + 0.5f))
        currentWorld_->viewX = x;
    setEntry(0x01);
}

void Interface_C::setCurZ(float z)
{
    if (!currentWorld_)
        return;
    currentWorld_->CurZ = z;
    if (static_cast<int>(z) != static_cast<int>(currentWorld_->viewZ - 0.5f))
        currentWorld_->viewZ = z;
    setEntry(0x01);
}

bool Interface_C::setFacing(int f)
{
    if (!currentWorld_ || !movement::isFacing(f))
        return false;
    currentWorld_->facing = f;
    if (currentWorld_->viewFacing != f)
        currentWorld_->viewFacing = f;
    setEntry(0x02);
    return true;
}

Map_C* Interface_C::getCurrentMap() const { return currentWorld_ ? currentWorld_->getCurrentMap() : nullptr; }

EventQueue_C* Interface_C::getEventQueue() const
{
    return currentWorld_ ? &currentWorld_->getEventQueue() : nullptr;
}

int Interface_C::getURLineY(int n) const
{
    const int lh = const_cast<Interface_C*>(this)->text().getLineHeight();
    return n > 0 ? layout_.upperRight.top - n * lh : layout_.upperRight.bottom - n * lh;
}

bool Interface_C::newMap(const char* path)
{
    if (!currentWorld_)
        return false;
    const bool ok = currentWorld_->newMap(path);
    clearUR(false);
    if (!ok)
        showMessage(std::string("#4That way is barred!#0 (the map ") + (path ? path : "") + " cannot be loaded)");
    return ok;
}

void Interface_C::beginEventProcessing() { eventRunning_ = true; }

void Interface_C::endEventProcessing()
{
    entryState_ = deferredEntry_;
    deferredEntry_ = 0;
    eventRunning_ = false;
}

int Interface_C::setULPic(const char* nickname)
{
    if (!picCache_)
        return -1;
    const int r = picCache_->picSet(nickname);
    if (r == 0)
        drawULPic();
    else
        redrawUL();   // no picture of that name: the pane must not keep the last one
    return r;
}

bool Interface_C::picExists(const char* nickname) const
{
    return picCache_ && picCache_->picSearch(nickname) != nullptr;
}

int Interface_C::clearULPic()
{
    if (picCache_)
        picCache_->picClear();
    return 0;
}

bool Interface_C::curPicNamed(const char* nickname) const
{
    return picCache_ && picCache_->curPicNamed(nickname);
}

int32_t Interface_C::var(const char* key) const { return currentWorld_ ? currentWorld_->getVar(key) : 0; }

void Interface_C::setVar(const char* key, int32_t v)
{
    if (currentWorld_)
        currentWorld_->setVar(key, v);
}

void Interface_C::advanceClock(int ticks)
{
    if (currentWorld_)
        currentWorld_->getClock().advance(ticks, this);
}

void Interface_C::pushRedraw() { vell::pushRedraw(); }

bool Interface_C::held(SDLKey a, SDLKey b) const { return held_(a) || held_(b); }

// --- light and encounters ----------------------------------------------------------

void Interface_C::calcLight()
{
    const PartyLight_S l = computePartyLight(static_cast<uint32_t>(var(tagkey::MunLt1)),
                                             static_cast<uint32_t>(var(tagkey::MagLt1)));
    if (Map_C* map = getCurrentMap())
        map->setPartyLight(l.colour, l.radius);
}

void Interface_C::calcXC()
{
    const XCValues_S v = computeXC(static_cast<uint32_t>(var(tagkey::XCState)));
    setVar(tagkey::XCBonus, v.bonus);
    setVar(tagkey::XCReduce, v.reduce);
}
