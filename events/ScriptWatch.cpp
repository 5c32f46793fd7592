#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "events/ScriptWatch.h"

#include "core/ModalLoop.h"
#include "core/QuitWatch.h"
#include "platform/ChildInheritance.h"
#include "platform/QuitSignals.h"
#include "platform/WorkFolder.h"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Watch_S {
    std::mutex mutex;
    std::vector<std::string> running;   // the scripts now running, innermost last
    pthread_t mainThread{};
    bool started = false;
    // The working folder from before a script's first move (taken by any
    // thread of the interpreter, under the lock), until the outermost run
    // ends; `moved` while it is not current for certain.
    std::unique_ptr<WorkFolder_C> folder;
    std::atomic<bool> moved{false};
    // Main thread only.
    PyObject* handler = nullptr;            // the game's handler of kNudgeSignal
    PyObject* signalModule = nullptr;
    PyObject* getsignal = nullptr;          // _signal.getsignal
    PyObject* signalNumber = nullptr;
};

// Never destroyed: a script may run while static objects go.
Watch_S& watch()
{
    static Watch_S* w = new Watch_S;
    return *w;
}

bool scriptRuns()
{
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    return !w.running.empty();
}

// The handler of kNudgeSignal, which the interpreter runs on the main
// thread: between two steps of a script, or inside a call that waits.
PyObject* checkForQuit(PyObject*, PyObject*)
{
    if (!scriptRuns())
        Py_RETURN_NONE;   // left over from a run that has ended
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_PumpEvents();
        SDL_Event ev;
        if (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_QUITMASK) > 0)
            vell::requestQuit();
    }
    if (!vell::quitRequested())
        Py_RETURN_NONE;
    PyErr_SetString(PyExc_KeyboardInterrupt, "the game is ending");
    return nullptr;
}

PyMethodDef checkForQuitDef = {"game_quit_check", checkForQuit, METH_VARARGS,
                               "stops the running script when the game is ending"};

// _signal.signal(kNudgeSignal, handler); false (the error cleared) when it
// cannot be set.
bool setNudgeHandler(PyObject* handler)
{
    Watch_S& w = watch();
    PyObject* r = w.signalModule ? PyObject_CallMethod(w.signalModule, "signal", "OO", w.signalNumber, handler)
                                 : nullptr;
    if (!r) {
        PyErr_Clear();
        return false;
    }
    Py_DECREF(r);
    return true;
}

// The game's handler of kNudgeSignal, unblocked in the main thread, whatever
// the script did. Any error that is set (the script's) stays as it is.
void keepNudgeHandler()
{
    Watch_S& w = watch();
    sigset_t nudge;
    sigemptyset(&nudge);
    sigaddset(&nudge, ScriptWatch_C::kNudgeSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &nudge, nullptr);
    if (!w.handler)
        return;
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyObject* now = PyObject_CallOneArg(w.getsignal, w.signalNumber);
    if (now != w.handler)
        setNudgeHandler(w.handler);
    Py_XDECREF(now);
    PyErr_Clear();
    PyErr_Restore(type, value, trace);
}

// The interpreter's audit hook, called before the call is made: os.chdir
// and os.fchdir, and anything done through ctypes (which can reach chdir()
// itself), may move the process to another folder. The folder is noted
// first.
int noteMove(const char* event, PyObject*, void*)
{
    if (std::strcmp(event, "os.chdir") != 0 && std::strncmp(event, "ctypes.", 7) != 0)
        return 0;
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.folder)
        w.folder = std::make_unique<WorkFolder_C>();
    w.moved = true;
    return 0;
}

// The quit watch's helper (on the watcher's thread).
void look(bool quitAsked)
{
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.running.empty())
        return;
    // A script may have ignored, caught or blocked the signals that end
    // the game.
    vell::restoreQuitSignals();
    if (quitAsked)
        ::pthread_kill(w.mainThread, ScriptWatch_C::kNudgeSignal);
}

std::string holder()
{
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.running.empty() ? std::string() : "the script '" + w.running.back() + "'";
}

} // namespace

ScriptWatch_C::ScriptWatch_C(const std::string& script)
{
    vell::closeOnExecAll();   // what libraries opened stays out of the programs the script starts
    Watch_S& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.running.push_back(script);
}

ScriptWatch_C::~ScriptWatch_C()
{
    Watch_S& w = watch();
    restoreWorkFolder();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.running.pop_back();
        if (w.running.empty())
            w.folder.reset();
    }
    // Whatever the script did to the signals that end the game, in this
    // thread too.
    vell::restoreQuitSignals();
    keepNudgeHandler();
}

void ScriptWatch_C::restoreWorkFolder()
{
    Watch_S& w = watch();
    if (!w.moved.exchange(false))
        return;
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.folder)
        w.folder->restore();
}

void ScriptWatch_C::start()
{
    Watch_S& w = watch();
    if (w.started)
        return;
    w.mainThread = ::pthread_self();
    // The interpreter forgets its hooks when it is finalized.
    if (PySys_AddAuditHook(noteMove, nullptr) != 0)
        PyErr_Clear();
    // The module of C beneath `signal`, whose functions take and give plain
    // numbers (the Python one converts them to its enums, which costs
    // microseconds per call).
    w.signalModule = PyImport_ImportModule("_signal");
    w.getsignal = w.signalModule ? PyObject_GetAttrString(w.signalModule, "getsignal") : nullptr;
    w.signalNumber = PyLong_FromLong(kNudgeSignal);
    w.handler = PyCFunction_New(&checkForQuitDef, nullptr);
    if (!w.getsignal || !w.signalNumber || !w.handler || !setNudgeHandler(w.handler)) {
        PyErr_Clear();
        std::fputs("WARNING: scripts that wait cannot be stopped when the game ends\n", stderr);
        Py_CLEAR(w.handler);
    }
    w.started = true;
    QuitWatch_C::start();
    QuitWatch_C::setHelper({look, holder});
}

void ScriptWatch_C::stop()
{
    Watch_S& w = watch();
    if (!w.started)
        return;
    QuitWatch_C::setHelper({});
    QuitWatch_C::stop();
    // A nudge still on its way finds nothing to do.
    if (w.handler) {
        PyObject* ignore = w.signalModule ? PyObject_GetAttrString(w.signalModule, "SIG_IGN") : nullptr;
        if (!ignore || !setNudgeHandler(ignore))
            PyErr_Clear();
        Py_XDECREF(ignore);
    }
    Py_CLEAR(w.handler);
    Py_CLEAR(w.signalNumber);
    Py_CLEAR(w.getsignal);
    Py_CLEAR(w.signalModule);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.folder.reset();
    }
    w.moved = false;
    w.started = false;
}
