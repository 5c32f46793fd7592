// What the game does when its X display goes away under it (a closed remote
// session, a crashed desktop): Xlib reports the lost connection from
// whatever call next touches the display, and the usual way out (exit with
// its clean-up) then calls the display again and hangs or crashes. The game
// instead says so on the error stream and ends at once, with exit code 1,
// saving nothing: a quest is written only when the player saves it.
//
// The game's window destroyed by another program (not closed through the
// window manager, which asks the game to quit) ends the game the same way:
// the window, and every drawing the game would make, is gone.
//
// A forked copy of the game (a map script's os.fork) is left without the
// display's connection (ChildInheritance.h): the window goes when the game
// ends, and a copy that touches the display ends as above.
#pragma once

namespace vell {

// Installs the handler; call after SDL's video started (SDL installs one of
// its own then, which this one replaces). It also watches for the window's
// destruction, through SDL's event filter (the window-system events are
// looked at there and never queued).
void endOnLostDisplay();

} // namespace vell
