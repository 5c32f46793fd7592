#include "platform/DisplayLoss.h"

#include "platform/ChildInheritance.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace vell {

namespace {

[[noreturn]] void endNow(const char* message, size_t length)
{
    // Only what is safe here: the display is gone and the heap may be in
    // the middle of a change made by the call that found out.
    const ssize_t written = ::write(2, message, length);
    (void)written;
    ::_exit(1);
}

int lostDisplay(Display*)
{
    static const char kMessage[] = "ERROR: The connection to the display was lost; the game ends without saving.\n";
    endNow(kMessage, sizeof kMessage - 1);
}

// The game's windows: the one the window manager knows (which carries the
// title) and the one drawn in, inside it.
bool ownWindow(Window w)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return false;
    return w == info.info.x11.wmwindow || w == info.info.x11.window;
}

int watchWindow(const SDL_Event* ev)
{
    if (ev->type != SDL_SYSWMEVENT)
        return 1;
    const XEvent& x = ev->syswm.msg->event.xevent;
    if (x.type == DestroyNotify && ownWindow(x.xdestroywindow.window)) {
        static const char kMessage[] = "ERROR: The game's window was destroyed; the game ends without saving.\n";
        endNow(kMessage, sizeof kMessage - 1);
    }
    return 0;   // no loop of the game reads the window system's events
}

} // namespace

void endOnLostDisplay()
{
    XSetIOErrorHandler(lostDisplay);
    withholdDisplayFromForks();
    SDL_SetEventFilter(watchWindow);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

} // namespace vell
