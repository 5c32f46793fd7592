/*
 * Plays the movie named in the params at the size of the video surface, or the configured size
 * when none exists, keeping the game's GL state around it. It then draws the game's background
 * into both buffers and always returns 0.
 */
#include "events/Event_8000.h"

#include "core/GameConfig.h"
#include "core/ModalLoop.h"
#include "core/Movie.h"
#include "core/Startup.h"
#include "world/Interface.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstring>

Event_8000_C::Event_8000_C(const EventParams_S* params)
{
    if (!params)
        return;
    exitX_ = params->exitX;
    exitY_ = params->exitY;
    exitFacing_ = params->exitFacing;
    // Copies the name up to its first NUL, never using the array's last byte, so a name with no
    // terminator is cut short.
    file_.assign(params->name, strnlen(params->name, sizeof params->name - 1));
}

int Event_8000_C::invoke(Interface_C* iface)
{
    const SDL_Surface* screen = SDL_GetVideoSurface();
    const int w = screen ? screen->w : gameConfig.width;
    const int h = screen ? screen->h : gameConfig.height;
    // The movie sets its own view, texture and colour: the game's come back
    // when it ends.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    playMovie(file_.c_str(), w, h, soundActive(), false);
    glPopAttrib();
    vell::pushRedraw();
    if (iface) {
        iface->drawBackground();
        // Drawing before and after the swap fills both buffers, so the next frame does not show
        // what the movie left.
        SDL_GL_SwapBuffers();
        iface->drawBackground();
        iface->clearUR(true);
    }
    return 0;
}
