#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "StoryRoad.h"

#include "core/TagList.h"
#include "events/EventAPI.h"
#include "platform/Random.h"
#include "rules/EnemyList.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/SavingThrow.h"

#include <cstring>
#include <strings.h>

namespace {

// The handle that the scripts are given and pass back.
constexpr int kHandle = 1;
// The square's system word: the party stepped onto it (its entry byte).
constexpr int32_t kEntered = 1 << 8;
// A fight's end, as the script reads it: won, fled, the party fell, neither.
constexpr int kWon = 1, kPartyFell = 3, kUndecided = 999;
// A chest left shut.
constexpr int kLeftShut = 2;

StoryRoad_C* gRoad = nullptr;

// The member of an index; null with IndexError set.
bl3dPartyChar* memberAt(int index)
{
    // Valid indexes run from 0 to count-1; with no party every index fails.
    if (party && index >= 0 && index < party->getCount())
        return party->getMember(index);
    // Returning null with the error set makes the script's call raise, so its step returns -1000.
    PyErr_Format(PyExc_IndexError, "party member %d does not exist", index);
    return nullptr;
}

TagList_C& worldVars() { return *rulesEnv().worldTags(); }

PyObject* boolean(bool b) { return PyBool_FromLong(b ? 1 : 0); }

} // namespace

// The stand-in's methods, with the game's argument formats.
struct StandInApi {
    static PyObject* quiet(PyObject*, PyObject*) { Py_RETURN_TRUE; }

    static PyObject* optionInput(PyObject*, PyObject* a)
    {
        int h;
        PyObject *texts, *labels, *keys;
        if (!PyArg_ParseTuple(a, "iO!O!O!:optionInput", &h, &PyList_Type, &texts, &PyList_Type, &labels, &PyList_Type,
                              &keys))
            return nullptr;
        if (PyList_GET_SIZE(keys) == 0) {
            PyErr_SetString(PyExc_ValueError, "optionInput: no keys");
            return nullptr;
        }
        PyObject* first = PyList_GET_ITEM(keys, 0);
        // The list gives a borrowed reference, but the caller owns what is returned, so the count
        // is raised first.
        Py_INCREF(first);
        return first;
    }

    static PyObject* getGameTime(PyObject*, PyObject*) { return PyLong_FromUnsignedLong(rulesEnv().currentTick()); }

    static PyObject* getTag(PyObject*, PyObject* a)
    {
        int h;
        const char* name;
        if (!PyArg_ParseTuple(a, "is:getTag", &h, &name))
            return nullptr;
        // The entry bit is 1 << 8 = 256, so a script testing its square's word against 256 finds
        // that the party has just stepped on.
        if (!std::strcmp(name, "lFlagS"))
            return PyLong_FromLong(kEntered);
        if (!std::strcmp(name, "lFlagU"))
            return PyLong_FromLong(0);
        // Zero until a combat of the current step, because step() resets it.
        if (!std::strcmp(name, "Combat"))
            return PyLong_FromLong(gRoad->combatResult_);
        if (!std::strcmp(name, "Chest"))
            return PyLong_FromLong(gRoad->chestResult_);
        // Any other name is a world variable from the rules environment's list.
        return PyLong_FromLong(worldVars().intValue(name));
    }

    static PyObject* setTag(PyObject*, PyObject* a)
    {
        int h, value;
        const char* name;
        if (!PyArg_ParseTuple(a, "isi:setTag", &h, &name, &value))
            return nullptr;
        worldVars().setInt(name, value);
        return PyLong_FromLong(0);
    }

    static PyObject* tickGame(PyObject*, PyObject* a)
    {
        int h, ticks;
        if (!PyArg_ParseTuple(a, "ii:tickGame", &h, &ticks))
            return nullptr;
        // A count of zero or less passes no time and answers -2.
        if (ticks <= 0)
            return PyLong_FromLong(-2);
        gRoad->wait(ticks);
        return PyLong_FromLong(0);
    }

    static PyObject* getPartyCount(PyObject*, PyObject*) { return PyLong_FromLong(party ? party->getCount() : 0); }

    static PyObject* modifyHP(PyObject*, PyObject* a)
    {
        int h, i, amount;
        if (!PyArg_ParseTuple(a, "iii:modifyHP", &h, &i, &amount))
            return nullptr;
        bl3dPartyChar* m = memberAt(i);
        if (!m)
            return nullptr;
        // A fallen member is left as is. The answer is whether the member stands afterwards: with
        // 5 HP and an amount of -7 the member ends at or below zero, so False.
        if (m->getCurHP() > 0)
            m->changeHP(amount);
        return boolean(m->getCurHP() > 0);
    }

    static PyObject* modifySP(PyObject*, PyObject* a)
    {
        int h, i, amount, force = 0;
        if (!PyArg_ParseTuple(a, "iii|i:modifySP", &h, &i, &amount, &force))
            return nullptr;
        bl3dPartyChar* m = memberAt(i);
        if (!m)
            return nullptr;
        // A drain larger than what is left is refused without the force flag: with 3 SP and -5,
        // the sum is -2, so False and nothing changes. The sum is widened so it cannot wrap.
        if (amount < 0 && int64_t(m->getCurSP()) + amount < 0 && !force)
            return boolean(false);
        m->addSP(amount);
        return boolean(true);
    }

    // Songs keep no one alive on this road: nothing changes.
    static PyObject* modifyBP(PyObject*, PyObject* a)
    {
        int h, i, amount, force = 0;
        if (!PyArg_ParseTuple(a, "iii|i:modifyBP", &h, &i, &amount, &force))
            return nullptr;
        // Only the index is checked.
        return memberAt(i) ? boolean(true) : nullptr;
    }

    static PyObject* savingThrow(PyObject*, PyObject* a)
    {
        int h, i, bonus;
        const char* kind;
        if (!PyArg_ParseTuple(a, "isii:savingThrow", &h, &kind, &i, &bonus))
            return nullptr;
        bl3dPartyChar* m = memberAt(i);
        if (!m)
            return nullptr;
        // The comparison ignores case, so "Poison" passes too.
        if (strcasecmp(kind, "poison") != 0) {
            PyErr_Format(PyExc_ValueError, "savingThrow: the road knows the poison save only, not '%s'", kind);
            return nullptr;
        }
        // The script reads the inverse of the roll: 0 when rollSavingThrow returns true, 1 when it
        // returns false.
        return PyLong_FromLong(rollSavingThrow(m, 0, bonus) ? 0 : 1);
    }

    static PyObject* poison(PyObject*, PyObject* a)
    {
        int h, i, count, sides, bonus, stride, allowSave, duration;
        if (!PyArg_ParseTuple(a, "iiiiiiii:poison", &h, &i, &count, &sides, &bonus, &stride, &allowSave, &duration))
            return nullptr;
        bl3dPartyChar* m = memberAt(i);
        if (!m)
            return nullptr;
        // The duration goes first, and the script's count and sides reach poison in the other
        // order.
        m->poison(static_cast<uint32_t>(duration), sides, count, bonus, stride, allowSave != 0);
        ++gRoad->poisonings_;
        Py_RETURN_NONE;
    }

    // The groups as the game draws them (base + 0..extra monsters), then
    // the fight.
    static PyObject* combat(PyObject*, PyObject* a)
    {
        int h;
        PyObject* groups;
        if (!PyArg_ParseTuple(a, "iO!:combat", &h, &PyList_Type, &groups))
            return nullptr;
        // Cleared first so that monsters of an earlier fight do not join this one.
        enemyList.clear();
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(groups); ++i) {
            const char* name;
            int base, extra, distance;
            if (!PyArg_ParseTuple(PyList_GET_ITEM(groups, i), "siii:combat enemy", &name, &base, &extra, &distance))
                return nullptr;
            bl3dMonsterType* type = masterMTL.findByName(name);
            if (!type) {
                PyErr_Format(PyExc_ValueError, "combat: the game has no monster '%s'", name);
                return nullptr;
            }
            // base 2 with extra 3 gives 2 + a draw of 0..3, so 2 to 5 monsters.
            enemyList.add(base + vell::gameRandMod(extra + 1), type, distance);
        }
        StoryRoad_C& road = *gRoad;
        // With the clock running, poison can fell members during the fight; they are added to the
        // road's count.
        road.lastFight_ = road.sim_.fight(true);
        ++road.fights_;
        road.fellOnTheClock_ += road.lastFight_.fellOnTheClock;
        // Emptied again so that a later fight starts from no foes.
        enemyList.clear();
        // Won gives 1, the party fell gives 3, and a fight still going at the round limit gives
        // 999.
        road.combatResult_ = road.lastFight_.won ? kWon : road.lastFight_.partyFell ? kPartyFell : kUndecided;
        return PyLong_FromLong(road.combatResult_);
    }

    static PyObject* chest(PyObject*, PyObject*)
    {
        gRoad->chestResult_ = kLeftShut;
        return PyLong_FromLong(kLeftShut);
    }
};

namespace {

// Only these names exist on the module, so a script that calls any other function raises. The null
// entry ends the table.
PyMethodDef standInMethods[] = {
    {"showPicture", StandInApi::quiet, METH_VARARGS, "shows nothing"},
    {"clearPicture", StandInApi::quiet, METH_VARARGS, "shows nothing"},
    {"playSpecAudio", StandInApi::quiet, METH_VARARGS, "plays nothing"},
    {"stopSpecAudio", StandInApi::quiet, METH_VARARGS, "plays nothing"},
    {"optionInput", StandInApi::optionInput, METH_VARARGS, "the first option offered"},
    {"getGameTime", StandInApi::getGameTime, METH_VARARGS, "the clock's tick"},
    {"getTag", StandInApi::getTag, METH_VARARGS, "a world variable, or the square's word"},
    {"setTag", StandInApi::setTag, METH_VARARGS, "sets a world variable"},
    {"tickGame", StandInApi::tickGame, METH_VARARGS, "passes ticks of the clock"},
    {"getPartyCount", StandInApi::getPartyCount, METH_VARARGS, "the party's count"},
    {"modifyHP", StandInApi::modifyHP, METH_VARARGS, "changes a member's hit points"},
    {"modifySP", StandInApi::modifySP, METH_VARARGS, "changes a member's spell points"},
    {"modifyBP", StandInApi::modifyBP, METH_VARARGS, "changes nothing"},
    {"savingThrow", StandInApi::savingThrow, METH_VARARGS, "a member's poison save"},
    {"poison", StandInApi::poison, METH_VARARGS, "poisons a member"},
    {"combat", StandInApi::combat, METH_VARARGS, "the fight, played by the simulation"},
    {"chest", StandInApi::chest, METH_VARARGS, "the chest, left shut"},
    {nullptr, nullptr, 0, nullptr},
};

// A size of -1 means the module keeps no per-module state; all its state lives in the road behind
// gRoad.
PyModuleDef standInModule = {
    PyModuleDef_HEAD_INIT, "eventAPI", nullptr, -1, standInMethods, nullptr, nullptr, nullptr, nullptr,
};

} // namespace

StoryRoad_C::StoryRoad_C(EncounterSim_C& sim) : sim_(sim)
{
    // The error names the simulation's fault when it has one, otherwise the interpreter's.
    if (!sim.ok() || !startScripting("story_road")) {
        error_ = sim.ok() ? "the interpreter did not start" : sim.error();
        return;
    }
    PyObject* module = PyModule_Create(&standInModule);
    // Placing the module in the import table makes a script's "import eventAPI" find this module
    // rather than search for a file.
    if (!module || PyDict_SetItemString(PyImport_GetModuleDict(), "eventAPI", module) != 0) {
        PyErr_Clear();
        error_ = "the stand-in eventAPI could not be made";
    } else {
        ok_ = true;
        gRoad = this;
    }
    // The table holds its own reference, so ours is dropped on both paths; a null module is
    // skipped.
    Py_XDECREF(module);
}

StoryRoad_C::~StoryRoad_C()
{
    // Cleared before the interpreter stops, so no callback can reach a road that is going away.
    gRoad = nullptr;
    stopScripting();
}

void StoryRoad_C::newQuest()
{
    // Only the world variables and the counters reset; the party and the clock stay as they are.
    rulesEnv().worldTags()->clearAll();
    fights_ = poisonings_ = fellOnTheClock_ = 0;
    lastFight_ = FightEnd_S();
}

int StoryRoad_C::step(const char* module)
{
    if (!ok_)
        return -1000;
    // Reset so that getTag reads 0 for Combat and Chest until this step fights or meets a chest.
    combatResult_ = chestResult_ = 0;
    // Python caches imports, so a module's top-level code runs once per interpreter; later steps
    // only call fireEvent again.
    PyObject* m = PyImport_ImportModule(module);
    PyObject* fire = m ? PyObject_GetAttrString(m, "fireEvent") : nullptr;
    PyObject* r = fire ? PyObject_CallFunction(fire, "i", kHandle) : nullptr;
    int result = -1000;
    if (r)
        result = PyLong_Check(r) ? static_cast<int>(PyLong_AsLong(r)) : -1;
    else {
        // Reached whether the module was missing, had no fireEvent, or raised.
        reportScriptError(module);
        error_ = std::string("the script '") + module + "' raised (its traceback is on the error stream)";
    }
    Py_XDECREF(r);
    Py_XDECREF(fire);
    Py_XDECREF(m);
    return result;
}

// Two ticks a square: three squares pass 6 ticks.
void StoryRoad_C::walk(int steps) { wait(2 * steps); }

// passTicks returns the members who fell in the meantime, and they are added to the quest's count.
void StoryRoad_C::wait(int ticks) { fellOnTheClock_ += sim_.passTicks(ticks); }
