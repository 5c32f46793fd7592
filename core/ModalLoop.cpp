/*
 * Runs the modal event loop and keeps the state that loops and other threads share. Redraw and key
 * events are pushed into the SDL queue, the quit state lives in two atomics that any thread may
 * set, and one after-display hook is guarded by a mutex. run() takes events by waiting or by
 * polling and passes each to handle(). handle() sends keys, redraw requests, exposes, quit and
 * mouse events to their targets, and redraw() draws the frame, the display and the hook, then
 * swaps the buffers.
 */
#include "core/ModalLoop.h"

#include "core/MouseRegions.h"
#include "core/TimerWork.h"
#include "platform/EventWait.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex hookMutex;
ModalLoop_C::DrawFn afterDisplayHook;
// quitting is the recorded request that ends every loop. quitNoted is only the quit watch's note,
// so quitAsked() can be true while run() keeps going.
std::atomic<bool> quitting{false};
std::atomic<bool> quitNoted{false};

} // namespace

namespace vell {

void pushRedraw()
{
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;
    ev.user.type = SDL_USEREVENT;
    ev.user.code = kRedrawCode;
    SDL_PushEvent(&ev);
    wakeEventWait();
}

void pushKeyEvent(int key, bool down)
{
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.type = ev.type;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = SDLKey(key);
    ev.key.keysym.mod = KMOD_NONE;
    // unicode is set only for keys 1..127, where the SDL key code equals the ASCII character;
    // every other key carries 0.
    ev.key.keysym.unicode = (key > 0 && key < 128) ? Uint16(key) : 0;
    SDL_PushEvent(&ev);
    wakeEventWait();
}

void requestQuit() { quitting.store(true); }
bool quitRequested() { return quitting.load(); }
void clearQuitRequest()
{
    quitting.store(false);
    quitNoted.store(false);
}
void noteQuitAsked(bool asked) { quitNoted.store(asked); }
bool quitAsked() { return quitting.load() || quitNoted.load(); }

int regionButton(Uint8 sdlButton)
{
    if (sdlButton == SDL_BUTTON_LEFT)
        return 0;
    if (sdlButton == SDL_BUTTON_MIDDLE)
        return 1;
    return 2;
}

bool forwardMouseEvent(const SDL_Event& ev, MouseRegions_C* regions)
{
    switch (ev.type) {
    case SDL_MOUSEMOTION:
        if (regions)
            regions->mouseMove(ev.motion.x, ev.motion.y, 0);
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (regions)
            regions->mouseDown(ev.button.x, ev.button.y, regionButton(ev.button.button));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (regions)
            regions->mouseUp(ev.button.x, ev.button.y, regionButton(ev.button.button));
        return true;
    default:
        return false;
    }
}

} // namespace vell

ModalLoop_C::ModalLoop_C(int& state, KeyFn key, DrawFn display)
    : state_(state), key_(std::move(key)), display_(std::move(display))
{
}

void ModalLoop_C::setAfterDisplayHook(DrawFn hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    afterDisplayHook = std::move(hook);
}

void ModalLoop_C::redraw(bool withFrame)
{
    if (withFrame && frame_)
        frame_();
    if (display_)
        display_();
    // The hook is copied under the lock and called outside it, so a hook that calls
    // setAfterDisplayHook() does not deadlock on the non-recursive hookMutex.
    DrawFn hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = afterDisplayHook;
    }
    if (hook)
        hook();
    if (swap_)
        SDL_GL_SwapBuffers();
    // After an expose the frame goes into the other buffer as well, under
    // the next redraw, which draws only its own parts. Drawn before the swap
    // it would cover the screen: the frame picture is opaque.
    if (withFrame && frame_)
        frame_();
}

bool ModalLoop_C::handle(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_KEYDOWN:
        if (key_)
            key_(ev.key.keysym);
        // Only the redraw and expose cases return true. A key that changes the state asks for a
        // redraw, and that redraw draws on a later event.
        return false;
    case SDL_USEREVENT:
        // Timer work takes precedence: an SDL_USEREVENT that runTimerWork() handles never counts
        // as a redraw, whatever its code.
        if (vell::runTimerWork(ev))
            return false;
        if (ev.user.code != vell::kRedrawCode)
            return false;
        redraw(false);
        return true;
    case SDL_VIDEOEXPOSE:
        redraw(true);
        return true;
    case SDL_QUIT:
        vell::requestQuit();
        return false;
    default:
        vell::forwardMouseEvent(ev, mouse_);
        return false;
    }
}

int ModalLoop_C::run()
{
    // The first redraw is pushed only when the loop will actually run, so a loop that starts with
    // state 0 or with a quit pending leaves no stray redraw for the next loop.
    if (initialRedraw_ && state_ > 0 && !vell::quitRequested())
        vell::pushRedraw();
    SDL_Event ev;
    while (state_ > 0 && !vell::quitRequested()) {
        // A polling loop with no idle work has nothing to do between events:
        // it sleeps until the next one, as a waiting loop does.
        if (!polling_ || !idle_) {
            if (!vell::waitEvent(&ev))
                break;   // the event system is gone: nothing can end the loop
            handle(ev);
            continue;
        }
        bool any = false;
        // The state and the quit flag are checked again after each event, so an event that ends
        // the screen leaves the rest of the queue for whichever loop runs next.
        while (state_ > 0 && !vell::quitRequested() && SDL_PollEvent(&ev)) {
            any = true;
            handle(ev);
        }
        if (state_ <= 0 || vell::quitRequested())
            break;
        if (idle_)
            idle_();
        if (!any)
            SDL_Delay(5);
    }
    return state_;
}
