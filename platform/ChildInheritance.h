// What a program started from the game's process takes along from it. Map
// scripts run inside the game and may start programs that live on
// (os.system("... &"), subprocess) or fork the game itself (os.fork). None
// of them may keep the quest's lock or the game's window once the game
// ends, nor the game's open files meanwhile:
//   - every descriptor the game opens itself is opened close-on-exec;
//   - descriptors that libraries open (the music that SDL_mixer streams, for
//     instance) are marked close-on-exec by closeOnExecAll(), which the start
//     of every script run calls;
//   - a forked copy of the process (which runs no exec, and so keeps every
//     descriptor) gets, at once, an empty read-only file (/dev/null) in
//     place of the descriptors that hold a quest's lock (ioHold) and of the
//     game's display connections: the lock and the window go with the game.
//     A copy that then touches the display meets the lost-display handler
//     (DisplayLoss.h) and ends; one that writes to the quest's descriptor
//     gets an error, never another file.
// The calls below are safe from any thread.
#pragma once

namespace vell {

// Marks every open descriptor above the standard three (0, 1 and 2)
// close-on-exec, through the kernel's close_range where it can, else
// through closeOnExecListed().
void closeOnExecAll();
// The same, one descriptor at a time through the listing of /proc/self/fd
// (for a kernel without close_range's flag); does nothing without /proc.
void closeOnExecListed();

// The descriptor holds a quest's lock: a forked copy of the process gets
// /dev/null in its place. A descriptor that, by the time of the fork, names
// another file than it did here is left alone. Without room for it among
// the few kept (more quests held at once than a game ever holds), a copy
// keeps it.
void withholdFromForks(int fd);
// Before the descriptor is closed: no longer withheld.
void stopWithholding(int fd);
// The connections of SDL's video to the X display are withheld from forked
// copies as well, from now on (those open at the time of each fork).
void withholdDisplayFromForks();

} // namespace vell
