// Fixture of the scripted-event tests: the party screens' quest and party,
// the interpreter started as the game starts it (once per program), the test
// scripts of tests/fixtures/scripts first on the module path, the game's
// events registered, and recording stand-ins for the fight and the chest.
//
//   TEST_F(ScriptedEvent, X) {
//       join("Ann", 0x4);
//       auto r = probe({"api.getPartyCount(h)", "api.isPC(h, 5)"});
//       EXPECT_EQ(r, (Results{"1", "IndexError"}));
//   }
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "../gui/PartyScreenFixture.h"
#include "events/Chest.h"
#include "events/EventAPI.h"
#include "events/Event_2000.h"
#include "app/GameEvents.h"
#include "rules/EnemyList.h"
#include "rules/Item.h"
#include "rules/ItemType.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"
#include "rules/MonsterTypeRecord.h"
#include "world/Map.h"

#include <string>
#include <vector>

namespace scripted {

using Results = std::vector<std::string>;

// The module's methods, in the order of its table, each with its docstring.
struct ApiMethod {
    // The name under which a script calls the method through the module.
    const char* name;
    const char* doc;
};
// Built on the first call and kept for the rest of the program. Every caller gets a reference to
// the same vector, so the order here is the one fixed order that checks compare against.
inline const std::vector<ApiMethod>& apiMethods()
{
    static const std::vector<ApiMethod> methods = {
        {"showPicture", "shows the given picture in UL"},
        {"clearPicture", "clears any picture in UL"},
        {"playSpecAudio", "begins playback of audio in spec channel"},
        {"stopSpecAudio", "stops playback of audio in spec channel"},
        {"optionInput", "displays text and options and returns chosen option"},
        {"stringInput", "displays text and returns the string that was input"},
        {"getGameTime", "gets the current game time in ticks"},
        {"setTag", "sets tag to value"},
        {"getTag", "gets value for tag"},
        {"tickGame", "ticks game for a number of ticks"},
        {"getPartyCount", "gets number of party members"},
        {"isPC", "checks if the party member is a PC"},
        {"hasItem", "checks if the party member has the item"},
        {"modifyXP", "modifies the party member's XP"},
        {"modifyHP", "modifies the party member's HP"},
        {"modifySP", "modifies the party member's SP"},
        {"modifyBP", "modifies the party member's BP"},
        {"modifyGold", "modifies the party member's gold"},
        {"callEvent", "calls an event with args"},
        {"setExit", "sets the party's map, position and location"},
        {"savingThrow", "rolls a saving throw"},
        {"removeItem", "removes an item from a party member"},
        {"combat", "executes a combat session"},
        {"poison", "poisons the party member"},
        {"giveItems", "gives items to the party (4001 Event)"},
        {"chest", "runs a chest event (4001)"},
    };
    return methods;
}

// A call of a probe's table and what it gives.
struct Case {
    // Python source of one probe step, written as the tests write them, e.g. "api.isPC(h, 5)".
    std::string call;
    const char* expected;   // repr of the result, or the exception's name
};

// The size is asserted first, so the loop never reads past the end of got. Because this is a void
// helper, a failed ASSERT returns only from here. Each differing result is tagged with its call
// text; for example, one result against two cases fails on the size and checks nothing else.
inline void expectCases(const Results& got, const std::vector<Case>& cases)
{
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].expected) << cases[i].call;
}

// Keeps the cases' order, so probe's results line up with the cases index by index in expectCases.
inline std::vector<std::string> calls(const std::vector<Case>& cases)
{
    std::vector<std::string> out;
    for (const Case& c : cases)
        out.push_back(c.call);
    return out;
}

// What a recording stand-in saw.
struct Started {
    // The event id the recorder was made with: EVENT_COMBAT, EVENT_CHEST, or a map event id such
    // as 1000 or 1012.
    int type = 0;
    // A copy of the event's parameters. For a chest event its chest pointer is nulled after
    // copying, because the recorder takes the chest.
    EventParams_S params;
    std::vector<std::pair<std::string, int>> groups;   // fight: monster type, count
    // Parallel to groups: distances[g] is the distance that enemyList.groupAt gave for group g.
    std::vector<int> distances;
    int32_t trap = 0, lock = 0, gold = 0;               // chest
    std::string description;
    // The display names of the chest's items, in the chest list's order.
    std::vector<std::string> items;
};
inline std::vector<Started>& started()
{
    // One list shared by every recorder. SetUp clears it, so within a test the entries pile up in
    // the order the events were made.
    static std::vector<Started> s;
    return s;
}
// What the next stand-in returns from invoke.
inline int& standInResult()
{
    static int r = 0;
    return r;
}
// Runs inside a stand-in's invoke, when set (nesting tests).
inline std::function<void()>& duringStandIn()
{
    // Empty unless a test sets it. Both SetUp and TearDown reset it, so a lambda holding a
    // finished test's locals is never called.
    static std::function<void()> f;
    return f;
}

// Stands in for the game's fight, chest and building events. It records at construction what it
// was given; invoke only runs the hook and returns the preset result.
class Recorder_C : public Event_C {
public:
    // p may be null, and then only the type is recorded. A combat's groups are read from the
    // global enemyList here, so the list must be filled before the event is made.
    Recorder_C(int type, const EventParams_S* p) : type_(type)
    {
        Started s;
        s.type = type;
        if (p)
            s.params = *p;
        if (p && p->chest) {
            chest_.reset(p->chest);   // a chest event owns its chest
            s.trap = chest_->trap;
            s.lock = chest_->lock;
            s.gold = chest_->gold;
            s.description = chest_->description;
            for (int i = 0; i < chest_->items.count(); ++i) {
                RefStr_C n;
                static_cast<bl3dItem*>(chest_->items.at(i))->getDisplayName(n);
                s.items.push_back(n.c_str());
            }
            // Nulled so that the record in started() holds no pointer to the chest, which chest_
            // frees along with the recorder.
            s.params.chest = nullptr;
        }
        if (type == EVENT_COMBAT) {
            int d = 0;
            // The loop ends at the first group index for which groupAt gives null; d receives that
            // group's distance. A group with no first monster is recorded with an empty name.
            for (int g = 0; bl3dMonsterList* group = enemyList.groupAt(g, &d); ++g) {
                s.groups.emplace_back(group->getMonster(0) ? group->getMonster(0)->getName() : "",
                                      static_cast<int>(group->getSize()));
                s.distances.push_back(d);
            }
        }
        started().push_back(s);
    }
    int typeId() const override { return type_; }
    int invoke(Interface_C*) override
    {
        if (duringStandIn())
            duringStandIn()();
        return standInResult();
    }

private:
    int type_;
    std::unique_ptr<Chest_S> chest_;
};

// A maker with the event id fixed at compile time, so one template serves every registration in
// SetUp. p is passed on to the recorder unchanged.
template <int Id>
std::unique_ptr<Event_C> record(const EventParams_S* p)
{
    return std::make_unique<Recorder_C>(Id, p);
}

class ScriptedEvent : public partyscreens::PartyScreenFixture {
protected:
    void SetUp() override
    {
        PartyScreenFixture::SetUp();
        // If the party-screen setup failed fatally, nothing below is done.
        if (HasFatalFailure())
            return;
        // Both the start and the path insert happen only on the first test, so the fixtures folder
        // is put at the head of sys.path once and does not pile up.
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(startScripting("test_events"));
            // The folder is pasted into Python source inside single quotes, so VELL_TEST_FIXTURES
            // must hold no quote or backslash.
            const std::string add = std::string("import sys\nsys.path.insert(0, '") + VELL_TEST_FIXTURES + "/scripts')\n";
            ASSERT_EQ(PyRun_SimpleString(add.c_str()), 0);
        }
        registerGameEvents();
        // Registered after registerGameEvents, so fights, chests and map events 1000 and 1012 make
        // recorders instead of the game's events, as the tests expect.
        registerEncounterEvent(ENCOUNTER_FIGHT, record<EVENT_COMBAT>);
        registerEncounterEvent(ENCOUNTER_CHEST, record<EVENT_CHEST>);
        registerMapEvent(1000, record<1000>);
        registerMapEvent(1012, record<1012>);
        started().clear();
        standInResult() = 0;
        duringStandIn() = nullptr;
        // A fixed seed makes scripted rolls repeat, for example which members the needle trap
        // poisons.
        seedScriptRandom(99);
        gameConfig.mouseSupport = false;
        standOn(2, 2, 0);
    }

    void TearDown() override
    {
        // The hook is dropped first, then the enemies and the monster types that tests added, then
        // the event makers; the base fixture comes last.
        duringStandIn() = nullptr;
        enemyList.clear();
        masterMTL.clear();
        clearEventMakers();
        PartyScreenFixture::TearDown();
    }

    static void standOn(int x, int y, int facing)
    {
        // Map y is stored as negative z: standOn(2, 2, 0) sets z to -2. Both the current and the
        // view values are set.
        iface.setCurX(float(x));
        iface.setViewX(float(x));
        iface.setCurZ(-float(y));
        iface.setViewZ(-float(y));
        iface.setFacing(facing);
        iface.setViewFacing(facing);
        iface.clearEntryState();
    }

    // Sets a global of a test script.
    static void setGlobal(const char* module, const char* name, const std::string& pythonValue)
    {
        // pythonValue is pasted in as source: setGlobal("probe", "ret", "1") runs "import probe"
        // and then "probe.ret = 1". The import loads the module if it is not yet loaded.
        const std::string code =
            std::string("import ") + module + "\n" + module + "." + name + " = " + pythonValue + "\n";
        ASSERT_EQ(PyRun_SimpleString(code.c_str()), 0) << code;
    }
    // The repr of a global of a test script.
    static std::string global(const char* module, const char* name)
    {
        PyObject* m = PyImport_ImportModule(module);
        PyObject* v = m ? PyObject_GetAttrString(m, name) : nullptr;
        PyObject* r = v ? PyObject_Repr(v) : nullptr;
        std::string out = r ? PyUnicode_AsUTF8(r) : "<none>";
        PyErr_Clear();
        Py_XDECREF(r);
        Py_XDECREF(v);
        Py_XDECREF(m);
        return out;
    }

    // One run of a scripted square with that script and exit.
    static void runScript(const char* script, int exitX = 9, int exitY = 9, int exitFacing = 180)
    {
        EventParams_S p;
        // snprintf cuts a name that is too long to fit p.name and always ends it with a
        // terminator.
        std::snprintf(p.name, sizeof p.name, "%s", script);
        p.exitX = exitX;
        p.exitY = exitY;
        p.exitFacing = exitFacing;
        std::unique_ptr<Event_C> e = createMapEvent(2000, &p);
        // Event 2000 must be the game's scripted event; a failed ASSERT here returns only from
        // runScript.
        ASSERT_NE(dynamic_cast<Event_2000_C*>(e.get()), nullptr) << "the game registers its scripted event";
        EXPECT_EQ(e->invoke(&iface), 0);
    }

    // Runs the probe script over the expressions; their results in order.
    Results probe(const std::vector<std::string>& steps, const char* ret = "1")
    {
        // Each step becomes a single-quoted Python string in which every backslash and quote gets
        // a backslash before it; for example, f('a') becomes 'f(\'a\')'.
        std::string list = "[";
        for (const std::string& s : steps) {
            std::string q;
            for (char c : s) {
                if (c == '\\' || c == '\'')
                    q += '\\';
                q += c;
            }
            list += "'" + q + "',";
        }
        list += "]";
        setGlobal("probe", "steps", list);
        // ret is source too: "None" is None, and "'text'" is a str.
        setGlobal("probe", "ret", ret);
        runScript("probe");
        Results out;
        // Read after the run. A missing module or results attribute gives an empty list, which is
        // what tests of stopped scripts expect. PyList_GetItem returns borrowed references, so
        // only v and m are released.
        PyObject* m = PyImport_ImportModule("probe");
        PyObject* v = m ? PyObject_GetAttrString(m, "results") : nullptr;
        for (Py_ssize_t i = 0; v && i < PyList_Size(v); ++i)
            out.push_back(PyUnicode_AsUTF8(PyList_GetItem(v, i)));
        PyErr_Clear();
        Py_XDECREF(v);
        Py_XDECREF(m);
        return out;
    }

    // A monster type of that name in the master list.
    void monsterType(const char* name)
    {
        MonsterTypeRecord_S rec;
        rec.name = name;
        // Pushed at the head, so the newest type comes first. Every type shares monsterActions_;
        // TearDown clears masterMTL before the fixture and its member are destroyed.
        masterMTL.pushFront(std::make_unique<bl3dMonsterType>(rec, monsterActions_));
    }

    // The whole square the world reports, unlike the float positions that standOn sets on the
    // interface.
    static int squareX() { return gameworld->getSquareX(); }
    static int squareY() { return gameworld->getSquareY(); }

private:
    ActionList monsterActions_;
};

} // namespace scripted
