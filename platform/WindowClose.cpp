#include "platform/WindowClose.h"

#include "platform/EventWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace vell {

namespace {

std::atomic<bool> threadsReady{false};
std::atomic<Display*> watched{nullptr};
Atom deleteWindow = None;

// Never takes an event from the queue: it only notes whether a close
// request is there. (Called with the display locked: no Xlib call here.)
Bool noteCloseRequest(Display*, XEvent* ev, XPointer found)
{
    if (ev->type == ClientMessage && ev->xclient.format == 32 &&
        static_cast<Atom>(ev->xclient.data.l[0]) == deleteWindow)
        *reinterpret_cast<bool*>(found) = true;
    return False;
}

} // namespace

void prepareDisplayForThreads()
{
    threadsReady = XInitThreads() != 0;
}

void watchWindowClose()
{
    if (!threadsReady)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    deleteWindow = XInternAtom(info.info.x11.display, "WM_DELETE_WINDOW", False);
    watched = info.info.x11.display;
}

void stopWatchingWindowClose()
{
    watched = nullptr;
}

bool windowCloseWaiting()
{
    Display* dpy = watched;
    if (!dpy)
        return false;
    bool found = false;
    XEvent unused;
    // Looks at what is queued, flushes, reads what the server sent.
    XCheckIfEvent(dpy, &unused, noteCloseRequest, reinterpret_cast<XPointer>(&found));
    if (XEventsQueued(dpy, QueuedAlready) > 0)
        wakeEventWait();
    return found;
}

} // namespace vell
