// mksavegame: writes the quest template "data/savegame.dat", the save
// archive that every new quest starts as a copy of.
//   mksavegame ITEMS CLASSES ACTIONS PARTY OUT
// ITEMS, CLASSES and ACTIONS are the built "data/item.dat", "data/class.dat"
// and "data/actions.dat";
// PARTY is the readable list of ready-made adventurers
// (content/savegame/party.txt):
//   member NAME / class ID / race N / sex male|female /
//   stats ST IQ WI DX CN CH / [attribute KEY VALUE]... / [carry ITEM-ID]... /
//   [knows ACTION-ID]... / end
// attribute sets one of the character's own integer attributes (such as the
// item-creation skills of "CreateAbility"); carry puts a new item of that
// type into the pack; knows teaches a built-in action: a spell goes into the
// spell book (the second list), anything else into the first list.
// Each adventurer is made by character creation's own code (race and class
// modifiers folded into the base stats, hit and spell points from the class
// dice, gold, the standard actions, the class's starting items and gifts),
// with the game dice seeded by a
// fixed number so that the template is the same on every build. The archive
// holds every adventurer under its name in "hall" and the party of them in
// "world/party.dat". The world itself is set up by the game when the quest
// is first loaded.
//
//   mksavegame ITEMS CLASSES ACTIONS PARTY OUT QUEST
// writes a prepared quest instead: the same party, standing where and when
// the readable QUEST says (the whole-program tests start from such quests,
// tests/game/quests/*.txt), run from the game folder, whose maps it builds:
//   map PATH               the map the party stands on ("maps/...cfg")
//   square X Y             its square (x across, y northward)
//   facing 0|90|180|270    north, west, south, east
//   time HH:MM:SS          the time of the quest's first day (a tick is 15 s)
//   var KEY VALUE          a world variable
//   sprung X Y             the traps of a square of the map sprung, as a
//                          party that met them leaves them (the map's state)
//   member ... end         an adventurer in the hall, not in the party (the
//                          member block of PARTY)
// The world is the game's own: set up as a new quest's, moved to the map
// and square, and stored by the world's record code, as the game saves it.
#include "rules/Action.h"
#include "rules/ActionList.h"
#include "actions/Catalogue.h"
#include "core/ArchiveFile.h"
#include "platform/Random.h"
#include "actions/Songs.h"
#include "rules/CharCreation.h"
#include "rules/ClassDef.h"
#include "rules/ClassDefFile.h"
#include "rules/ItemList.h"
#include "rules/Item.h"
#include "rules/ItemType.h"
#include "rules/MonsterType.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/StatBlock.h"
#include "tools/SourceReader.h"
#include "world/GameClock.h"
#include "world/GameWorld.h"
#include "world/Map.h"
#include "world/Movement.h"
#include "world/QuestStores.h"
#include "app/GameEvents.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTemplateSeed = 1207;

struct MemberSource_S {
    std::string name;
    int32_t classId = 0;
    int32_t race = 0;
    bool male = true;
    std::vector<int64_t> stats;
    std::vector<std::pair<std::string, int32_t>> attributes;
    std::vector<int32_t> carried;
    std::vector<int32_t> known;
    int line = 0;
};

// Where and when a prepared quest stands.
struct QuestSource_S {
    std::string map = ra2dGameWorld::START_MAP;
    int x = 13, y = 24, facing = 0;
    uint32_t ticks = GameClock_C::START_TICKS;
    std::vector<std::pair<std::string, int32_t>> vars;
    std::vector<std::pair<int, int>> sprung;
};

// A line outside the member blocks (`in` on it): true when it was one of the
// source's own (an error, if any, said on `in`).
using OtherLine = std::function<bool(SourceReader_C& in)>;

// The member blocks of the source at `path`, at most `most` of them; the
// other lines go to `other` (none are allowed without it).
// The rest of the line as KEY VALUE (a whole number that fits 32 bits),
// added to `out`; anything else is the source's error.
void keyValue(SourceReader_C& in, const char* what, std::vector<std::pair<std::string, int32_t>>& out) {
    const std::vector<std::string> w = in.words();
    int64_t v = 0;
    if (w.size() == 2 && SourceReader_C::number(w[1], v) && v >= INT32_MIN && v <= INT32_MAX)
        out.emplace_back(w[0], static_cast<int32_t>(v));
    else
        in.error(std::string(what) + " needs KEY VALUE");
}

bool readMembers(const char* path, std::vector<MemberSource_S>& out, size_t most = MAX_PARTY,
                 const OtherLine& other = nullptr) {
    SourceReader_C in(path);
    if (!in.opened()) {
        std::fprintf(stderr, "mksavegame: cannot open %s\n", path);
        return false;
    }
    MemberSource_S cur;
    bool open = false;
    while (in.next()) {
        const std::string& k = in.keyword();
        std::vector<int64_t> n;
        if (k == "member") {
            if (open)
                in.error("member inside a member block");
            cur = MemberSource_S();
            cur.name = in.rest();
            cur.line = in.line();
            open = !cur.name.empty() && cur.name.size() < 32;
            if (!open)
                in.error("member needs a name of 1 to 31 characters");
        } else if (!open) {
            if (!other || !other(in))
                in.error("'" + k + "' outside a member block");
        } else if (k == "class" && in.numbers(n, 1)) {
            cur.classId = static_cast<int32_t>(n[0]);
        } else if (k == "race" && in.numbers(n, 1) && n[0] >= 1 && n[0] <= 9) {
            cur.race = static_cast<int32_t>(n[0]);
        } else if (k == "sex" && (in.rest() == "male" || in.rest() == "female")) {
            cur.male = in.rest() == "male";
        } else if (k == "stats" && in.numbers(n, 6)) {
            cur.stats = n;
        } else if (k == "attribute") {
            keyValue(in, "attribute", cur.attributes);
        } else if (k == "carry" && in.numbers(n, 1)) {
            if (!masterITL.findById(static_cast<int32_t>(n[0])))
                in.error("carry: no item " + std::to_string(n[0]));
            cur.carried.push_back(static_cast<int32_t>(n[0]));
        } else if (k == "knows" && in.numbers(n, 1)) {
            if (!masterActionList.getAction(static_cast<int32_t>(n[0])))
                in.error("knows: no action " + std::to_string(n[0]));
            cur.known.push_back(static_cast<int32_t>(n[0]));
        } else if (k == "end") {
            if (cur.classId == 0 || cur.race == 0 || cur.stats.size() != 6)
                in.error("member " + cur.name + " needs class, race and stats");
            for (const MemberSource_S& m : out)
                if (m.name == cur.name)
                    in.error("member " + cur.name + " given twice");
            out.push_back(cur);
            open = false;
        } else {
            in.error("bad line '" + k + " " + in.rest() + "'");
        }
    }
    if (open)
        in.error("member " + cur.name + " has no end");
    if (out.size() > most)
        in.error("more than " + std::to_string(most) + " members");
    return in.ok();
}

// The lines of a prepared quest's source besides its members.
bool questLine(SourceReader_C& in, QuestSource_S& q) {
    const std::string& k = in.keyword();
    std::vector<int64_t> n;
    if (k == "map") {
        q.map = in.rest();
        if (q.map.empty())
            in.error("map needs the map's path");
    } else if (k == "square") {
        if (in.numbers(n, 2) && n[0] >= 0 && n[1] >= 0 && n[0] < 10000 && n[1] < 10000) {
            q.x = static_cast<int>(n[0]);
            q.y = static_cast<int>(n[1]);
        } else {
            in.error("square needs X Y");
        }
    } else if (k == "facing") {
        if (in.numbers(n, 1) && movement::isFacing(static_cast<int>(n[0])))
            q.facing = static_cast<int>(n[0]);
        else
            in.error("facing is 0, 90, 180 or 270");
    } else if (k == "time") {
        unsigned h = 0, m = 0, sec = 0;
        char end = 0;
        if (std::sscanf(in.rest().c_str(), "%u:%u:%u%c", &h, &m, &sec, &end) == 3 && h < 24 && m < 60 && sec < 60 &&
            sec % 15 == 0) {
            const uint32_t day = GameClock_C::START_TICKS - GameClock_C::START_TICKS % GameClock_C::TICKS_PER_DAY;
            q.ticks = day + h * GameClock_C::TICKS_PER_HOUR + m * GameClock_C::TICKS_PER_MINUTE + sec / 15;
        } else {
            in.error("time needs HH:MM:SS, the seconds a multiple of 15");
        }
    } else if (k == "var") {
        keyValue(in, "var", q.vars);
    } else if (k == "sprung") {
        if (in.numbers(n, 2) && n[0] >= 0 && n[1] >= 0 && n[0] < 10000 && n[1] < 10000)
            q.sprung.emplace_back(static_cast<int>(n[0]), static_cast<int>(n[1]));
        else
            in.error("sprung needs X Y");
    } else {
        return false;
    }
    return true;
}

bool knowsAction(ActionList& list, int32_t id) {
    for (bool more = list.first(); more;) {
        bl3dAction* a = list.next();
        if (!a)
            break;
        if (a->actionID() == id)
            return true;
    }
    return false;
}

// Why the member may not know the action at its class and level; empty when
// it may. Spells go by the highest spell level the member may learn ("SPlv")
// and, for the Magician, by its school ("Path"); songs by "SongLvl"; skills
// by the member's level.
std::string cannotKnow(bl3dPartyChar& m, const bl3dAction& a) {
    const TagList_C& t = *m.getTagList();
    if (!a.isForClass(m.getClassId()))
        return "not an action of its class";
    if (a.isSpell()) {
        if (a.getLevel() > t.intValue("SPlv"))
            return "a spell of level " + std::to_string(a.getLevel()) + " (it learns up to level " +
                   std::to_string(t.intValue("SPlv")) + ")";
        if (m.getClassId() == 0x100 && a.school() != t.intValue("Path"))
            return "a spell of another school";
        return "";
    }
    if (dynamic_cast<const bl3dSong*>(&a))
        return a.getLevel() > t.intValue("SongLvl") ? "a song above its song level" : "";
    return a.getLevel() > m.getLevel() ? "a skill of a higher level" : "";
}

// One adventurer as character creation makes it; null (with a message) when
// its class does not exist or does not take it.
std::unique_ptr<bl3dPartyChar> makeMember(const MemberSource_S& src) {
    const ClassDef_S* cls = findClassDef(src.classId);
    if (!cls) {
        std::fprintf(stderr, "mksavegame: member %s: no class 0x%x\n", src.name.c_str(), src.classId);
        return nullptr;
    }
    const CreationRace_S& race = *creationRace(src.race);

    bl3dStatBlock stats;
    for (int i = 0; i < 6; ++i)
        stats.setBase(i, static_cast<int32_t>(src.stats[static_cast<size_t>(i)]));
    addRaceModifiers(stats, race);
    stats.deriveCreation(race.factor);
    if (!cls->allows(src.race, &stats)) {
        std::fprintf(stderr, "mksavegame: member %s: class %s does not take this race or these stats\n",
                     src.name.c_str(), cls->name.c_str());
        return nullptr;
    }
    // Made as character creation makes a new adventurer: the rolled points
    // and gold, the standard actions, the starting items and every gift of
    // its class, the data-defined actions among them.
    const ClassRoll_S roll = classStep(*cls, stats);
    const std::string portrait = std::string(race.prefix) + (src.male ? "Male" : "Female");
    std::unique_ptr<bl3dPartyChar> member =
        makeCreatedChar(src.name.c_str(), *cls, src.race, src.male, portrait.c_str(), stats, roll);
    for (const auto& a : src.attributes)
        member->getTagList()->setInt(a.first.c_str(), a.second);
    for (int32_t id : src.carried)
        if (bl3dItemType* t = masterITL.findById(id))
            member->getPack()->pushFront(t->newInstance());
    for (int32_t id : src.known) {
        bl3dAction* a = masterActionList.getAction(id);
        if (!a)
            continue;
        const std::string why = cannotKnow(*member, *a);
        if (!why.empty()) {
            std::fprintf(stderr, "mksavegame: member %s cannot know 0x%08x (%s): %s\n", src.name.c_str(),
                         unsigned(id), a->name().c_str(), why.c_str());
            return nullptr;
        }
        ActionList* list = a->isSpell() ? member->actions2() : member->actions();
        if (!knowsAction(*list, id))
            list->add(a, 0);
    }
    member->getStatBlock()->recompute();
    return member;
}

// The world of a prepared quest, as a new quest's world is set up and then
// moved to the quest's map, square and time; null (with a message) when
// the map cannot be built or the party cannot stand there.
std::unique_ptr<ra2dGameWorld> makeWorld(const QuestSource_S& q) {
    auto world = std::make_unique<ra2dGameWorld>(RefStr_C("ra2d.dat"));
    world->getClock().setTicks(q.ticks);
    std::string why;
    if (!world->newWorld() || !world->newMap(q.map.c_str()) || !world->canStand(q.map.c_str(), q.x, q.y, &why)) {
        std::fprintf(stderr, "mksavegame: the party cannot stand on %s (%d, %d)%s%s\n", q.map.c_str(), q.x, q.y,
                     why.empty() ? "" : ": ", why.c_str());
        return nullptr;
    }
    world->CurX = world->viewX = static_cast<float>(q.x);
    world->CurZ = world->viewZ = -static_cast<float>(q.y);
    world->facing = world->viewFacing = q.facing;
    for (const auto& v : q.vars)
        world->setVar(v.first.c_str(), v.second);
    Map_C* map = world->getCurrentMap();
    for (const auto& sq : q.sprung) {
        if (sq.first >= map->getWidth() || sq.second >= map->getHeight()) {
            std::fprintf(stderr, "mksavegame: sprung: no square (%d, %d) on %s\n", sq.first, sq.second,
                         q.map.c_str());
            return nullptr;
        }
        map->springTraps(true, false, sq.first, sq.second, sq.first, sq.second);
    }
    return world;
}

bool writeTemplate(const std::string& path, const std::vector<MemberSource_S>& sources,
                   const std::vector<MemberSource_S>& recruits = {}, const QuestSource_S* quest = nullptr) {
    const std::string tmp = path + ".tmp";
    std::remove(tmp.c_str());
    bool ok = false;
    {
        std::string error;
        std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(tmp, true, &error);
        if (!archive) {
            std::fprintf(stderr, "mksavegame: cannot write %s: %s\n", tmp.c_str(), error.c_str());
            return false;
        }
        installQuestStores(archive.get());
        bl3dParty party(RefStr_C("party.dat"));
        ok = true;
        for (const MemberSource_S& src : sources) {
            std::unique_ptr<bl3dPartyChar> m = makeMember(src);
            if (!m || !party.addMember(m.get())) {
                ok = false;
                break;
            }
            m.release();
        }
        // Recruits rest in the hall alone: stored there as the Hall stores
        // a new adventurer.
        for (size_t i = 0; ok && i < recruits.size(); ++i) {
            std::unique_ptr<bl3dPartyChar> m = makeMember(recruits[i]);
            ok = m && bl3dParty::getHall() && bl3dParty::getHall()->storeMember(*m);
        }
        DirHandle_C world = ok ? archive->openDir("world") : DirHandle_C();
        ok = ok && world && world->store(party) && party.lastWriteOk();
        if (ok && quest) {
            std::unique_ptr<ra2dGameWorld> w = makeWorld(*quest);
            // New items number on from those the adventurers carry.
            if (w)
                w->skipItemSerialsThrough(rulesEnv().nextItemSerial());
            ok = w && world->store(*w) && w->mapStatesStored();
        }
        ok = ok && archive->commit();
        installQuestStores(nullptr);
    }
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "mksavegame: could not write the quest template %s\n", path.c_str());
        std::remove(tmp.c_str());
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: mksavegame ITEMS CLASSES ACTIONS PARTY OUT [QUEST]\n");
        return 2;
    }
    registerRulesTypes();
    initActions();
    struct ActionsGone {
        ~ActionsGone() { masterActionList.destroyAll(); }
    } actionsGone;
    if (masterITL.load(argv[1]) < 0) {
        std::fprintf(stderr, "mksavegame: cannot read the item types of %s\n", argv[1]);
        return 1;
    }
    if (vell::loadClassFile(argv[2]) < 0)
        return 1;
    // The classes' gifts name data-defined actions too.
    if (masterActionList.load(argv[3]) <= 0) {
        std::fprintf(stderr, "mksavegame: cannot read the actions of %s\n", argv[3]);
        return 1;
    }
    std::vector<MemberSource_S> members;
    if (!readMembers(argv[4], members))
        return 1;
    std::vector<MemberSource_S> recruits;
    QuestSource_S quest;
    if (argc == 7) {
        registerWorldTypes();
        registerGameEvents();
        Map_C::setLoadPictures(false);
        // The maps' wandering monsters name the game's monster types.
        if (masterMTL.load("data/monsters.dat") < 0) {
            std::fprintf(stderr, "mksavegame: cannot read the monster types of data/monsters.dat\n");
            return 1;
        }
        if (!readMembers(argv[6], recruits, SIZE_MAX, [&quest](SourceReader_C& in) { return questLine(in, quest); }))
            return 1;
        for (const MemberSource_S& r : recruits)
            for (const MemberSource_S& m : members)
                if (r.name == m.name) {
                    std::fprintf(stderr, "mksavegame: %s: %s is a member of the party already\n", argv[6],
                                 r.name.c_str());
                    return 1;
                }
    }
    vell::gameSrand(kTemplateSeed);
    const bool ok = writeTemplate(argv[5], members, recruits, argc == 7 ? &quest : nullptr);
    masterMTL.clear();
    masterITL.clear();
    return ok ? 0 : 1;
}
