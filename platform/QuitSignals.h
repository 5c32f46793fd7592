// The signals that end the game (SIGINT, SIGTERM) keep the game's handling
// whatever a map script does: Python's signal module could ignore them,
// handle them itself or block them in the game's thread, and the game would
// then never end on Ctrl-C or SIGTERM. keepQuitSignals() notes the handlers
// that SDL installed at its start (which turn these signals into the quit
// event); restoreQuitSignals() puts them back when they were changed and
// unblocks the signals in the calling thread.
#pragma once

namespace vell {

// Call once SDL's event loop runs (after SDL_Init with the video).
void keepQuitSignals();

// Any thread; does nothing before keepQuitSignals. True when something had
// to be put back.
bool restoreQuitSignals();

} // namespace vell
