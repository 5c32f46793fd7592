// Whether the player asked to close the game's window while the game's main
// thread reads no events (it is held by a map script, a blocking call or a
// long loop of the game's own): the window manager's close request
// (WM_DELETE_WINDOW) then waits unread in the display's queue, where another
// thread can see it without taking it away from SDL.
//
// Xlib is called from that other thread too, so its calls must be made safe
// for threads before anything opens the display:
//
//   vell::prepareDisplayForThreads();   // before SDL_Init
//   startVideo(...);
//   vell::watchWindowClose();           // main thread, once the window is open
//   ... vell::windowCloseWaiting() ...  // any thread
//   vell::stopWatchingWindowClose();    // before SDL_Quit closes the display
#pragma once

namespace vell {

// Makes Xlib safe to call from several threads (XInitThreads). Call first,
// before any X call of the process.
void prepareDisplayForThreads();

// Notes SDL's X display (main thread, after the video mode was set). Does
// nothing without an X11 window, or when prepareDisplayForThreads failed or
// came too late.
void watchWindowClose();

// Forgets the display; windowCloseWaiting is false from then on. Not while
// windowCloseWaiting runs on another thread (the quit watch calls both
// under one lock, core/QuitWatch.h).
void stopWatchingWindowClose();

// Any thread: true when a close request waits in the display's queue. It
// stays there for SDL, which turns it into the quit event when the main
// thread next reads its events. Reading the display may queue other events
// too: the main thread's wait is woken to look at them.
bool windowCloseWaiting();

} // namespace vell
