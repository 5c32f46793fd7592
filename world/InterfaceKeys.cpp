// The main view's key handler: walking and turning on the grid or freely,
// waiting, leaving for the menu, and the command keys.
#include "world/Interface.h"

#include "core/GameConfig.h"
#include "core/ModalLoop.h"
#include "rules/TagKeys.h"
#include "world/GameWorld.h"
#include "world/Map.h"
#include "world/Movement.h"

#include <random>
#include <utility>

namespace {

// Either shift key counts.
constexpr int kShiftBits = KMOD_LSHIFT | KMOD_RSHIFT;

// The walking bob is cosmetic: its own generator, never the game's dice.
int bobRoll()
{
    // The fixed seed makes the bob pattern repeat identically on every run. The result is 0 or 1,
    // which movement divides by 50 into a bob of 0 or 0.02.
    static std::minstd_rand dice(4711);
    return static_cast<int>(dice() % 2);
}

// The kinds are passed to turn and freeTurn as plain ints.
enum TurnKind { TURN_LEFT, TURN_AROUND, TURN_RIGHT };

} // namespace

// Nothing happens without a world and a map. Arrows and keypad 8/2/4/6 go to the grid or free
// movers, chosen by the option at the time of the key. Space waits: it marks the entry state like
// a step and advances the clock by 2.
void Interface_C::key(SDLKey sym, SDLMod mod)
{
    if (!currentWorld_ || !getCurrentMap())
        return;
    const bool free = gameConfig.freeNavigation;
    switch (sym) {
    case SDLK_UP:
    case SDLK_KP8:
        if (free)
            freeForward(mod);
        else
            stepForward(mod);
        break;
    case SDLK_DOWN:
    case SDLK_KP2:
        if (free)
            freeTurnAround();
        else
            turn(TURN_AROUND);
        break;
    case SDLK_LEFT:
    case SDLK_KP4:
        if (free)
            freeTurn(TURN_LEFT);
        else
            turn(TURN_LEFT);
        break;
    case SDLK_RIGHT:
    case SDLK_KP6:
        if (free)
            freeTurn(TURN_RIGHT);
        else
            turn(TURN_RIGHT);
        break;
    case SDLK_ESCAPE:
        quit(0);
        break;
    case SDLK_SPACE:
        // The low two bits of entryState_ become 1 after a step or wait and 2 after a turn, and
        // the other bits are kept.
        entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x01);
        advanceClock(2);
        markTimerPending();
        break;
    default: {
        // A copy: the command may change the table.
        const auto command = keyCommands_.find(sym);
        if (command != keyCommands_.end()) {
            const KeyCommand run = command->second;
            run(mod);
        }
        break;
    }
    }
}

// An empty command removes the binding, and a new one replaces any earlier binding for the key.
void Interface_C::setKeyCommand(SDLKey sym, KeyCommand command)
{
    if (command)
        keyCommands_[sym] = std::move(command);
    else
        keyCommands_.erase(sym);
}

// --- grid mode -------------------------------------------------------------------

void Interface_C::stepForward(SDLMod)
{
    // The step is refused when movement::stepAllowed rejects the wall with the current WalkThrough
    // value, or when it would leave the grid.
    Map_C* map = getCurrentMap();
    const int walkThrough = var(tagkey::WalkThrough);
    const int x = currentWorld_->getSquareX();
    const int y = currentWorld_->getSquareY();
    const int facing = getFacing();
    if (!movement::stepAllowed(map->isBlocked(x, y, facing), walkThrough))
        return;
    // Walking through walls never walks off the map.
    if (map->leavesGrid(x, y, facing))
        return;

    entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x01);
    const float fromX = getCurX(), fromZ = getCurZ();
    // Z runs opposite to dy. Facing 0 gives dy 1, so z drops by one, for example from −5 to −6.
    const movement::Step_S step = movement::stepFor(facing);
    if (step.dx)
        setCurX(fromX + float(step.dx));
    if (step.dy)
        setCurZ(fromZ - float(step.dy));

    // The new square is read after the position change, so events are looked up where the party
    // now stands.
    const int nx = currentWorld_->getSquareX();
    const int ny = currentWorld_->getSquareY();
    const bool smooth = gameConfig.smoothWalk;
    // The first half animates from the old square to the midpoint, unless the new cell asks for no
    // animation.
    if (smooth && !map->cellEventNoAnim(nx, ny))
        animateStep(fromX, fromZ, (fromX + getCurX()) / 2, (fromZ + getCurZ()) / 2, float(facing), true);
    if (map->hasCellEvent(nx, ny)) {
        markTimerPending();
        ProcessEvents();
    }
    if (smooth && getCurrentMap()) {
        // The event may have moved or turned the party: the second half
        // comes from half a square behind wherever it stands now.
        const movement::Step_S now = movement::stepFor(getFacing());
        const float toX = getCurX(), toZ = getCurZ();
        // The second half starts half a square behind in the current facing: x minus dx/2, and z
        // plus dy/2 because z runs opposite.
        animateStep(toX - now.dx * 0.5f, toZ + now.dy * 0.5f, toX, toZ, float(getFacing()), false);
    }
    advanceClock(2);
    markTimerPending();
    // When smooth walking is on and up is still held, repeatForward_ is set instead of queuing a
    // redraw.
    if (smooth && held(SDLK_UP, SDLK_KP8))
        repeatForward_ = true;
    else
        pushRedraw();
    // WalkThrough is cleared only after a completed step. A refused step returns before this line
    // and leaves it set.
    setVar(tagkey::WalkThrough, 0);
}

// A turn clears WalkThrough and the repeat flag for its own direction. It animates toward
// turnAnimationEnd, which takes the shorter way round, then stores the normalised facing and
// advances the clock by 1.
void Interface_C::turn(int kind)
{
    setVar(tagkey::WalkThrough, 0);
    if (kind == TURN_LEFT)
        repeatLeft_ = false;
    if (kind == TURN_RIGHT)
        repeatRight_ = false;
    const int from = getFacing();
    const movement::Turn t = kind == TURN_LEFT ? movement::Turn::Left
                           : kind == TURN_AROUND ? movement::Turn::Around
                                                 : movement::Turn::Right;
    if (gameConfig.smoothWalk)
        animateTurn(getCurX(), getCurZ(), float(from), float(movement::turnAnimationEnd(from, t)));
    setFacing(movement::turned(from, t));
    advanceClock(1);
    entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x02);
    markTimerPending();
    pushRedraw();
}

// --- animation -------------------------------------------------------------------

void Interface_C::drawFrame(float x, float z, float facing, float eye)
{
    // Draws one animation frame and swaps it at once, without the perception pane or the frame
    // hook that display adds.
    lastFrameFacing_ = facing;
    drawUL(x, z, facing, eye);
    clearUR(true);
    drawCharText();
    SDL_GL_SwapBuffers();
}

void Interface_C::animateStep(float fromX, float fromZ, float toX, float toZ, float facing, bool firstHalf)
{
    // Frames come from elapsed time at 25 ms each, so three frames cover about 50 ms. The loop
    // always ends on frame 3, exactly at the target. The first frame drawn is already 1/3 of the
    // way.
    const Uint32 start = SDL_GetTicks();
    const int r = bobRoll();
    // A game that is ending draws no more frames.
    while (!vell::quitAsked()) {
        const int k = movement::animFrame(SDL_GetTicks() - start, 3);
        const float f = k / 3.0f;
        drawFrame(fromX + (toX - fromX) * f, fromZ + (toZ - fromZ) * f, facing,
                  movement::stepEyeHeight(firstHalf, k, r));
        if (k >= 3)
            break;
    }
}

void Interface_C::animateTurn(float x, float z, float from, float to)
{
    // Same timing as animateStep but over five frames, interpolating the facing and taking eye
    // height from turnEyeHeight.
    const Uint32 start = SDL_GetTicks();
    const int r = bobRoll();
    while (!vell::quitAsked()) {
        const int k = movement::animFrame(SDL_GetTicks() - start, 5);
        drawFrame(x, z, from + (to - from) * k / 5.0f, movement::turnEyeHeight(k, r));
        if (k >= 5)
            break;
    }
}

// --- free navigation -----------------------------------------------------------

void Interface_C::freeForward(SDLMod mod)
{
    // The blocked check uses −vz as the map's y. Movement stops only when bits is 3 or more and
    // WalkThrough is 0. With a single bit, freeStep freezes just that axis, so the party slides
    // along the wall.
    repeatForward_ = repeatForwardShift_ = false;
    const bool shift = (mod & kShiftBits) != 0;
    const int walkThrough = var(tagkey::WalkThrough);
    Map_C* map = getCurrentMap();
    float vx = getViewX(), vz = getViewZ();
    const int bits = map->freeMoveBlocked(vx, -vz, getViewFacing());
    if (!(bits >= 3 && walkThrough == 0)) {
        movement::freeStep(vx, vz, getViewFacing(), bits, shift);
        setViewX(vx);
        setViewZ(vz);
        delay_(shift ? 10 : 20);
        // A turn key held while walking turns by 5° here. turnConsumed_ then makes the next
        // freeTurn event skip its own turn.
        if (held(SDLK_LEFT, SDLK_KP4)) {
            turnConsumed_ = true;
            setViewFacing((getViewFacing() + 5) % 360);
        }
        if (held(SDLK_RIGHT, SDLK_KP6)) {
            turnConsumed_ = true;
            setViewFacing((getViewFacing() + 355) % 360);
        }
        movement::bob(eyeHeight_, bobUp_, bobRoll());

        bool moved = false;
        // The grid square follows the view position, rounded by freeSquareX and freeSquareZ.
        // Events, the clock and the entry state respond only when the square changes.
        const int sx = movement::freeSquareX(getViewX());
        if (sx != static_cast<int>(getCurX())) {
            setCurX(float(sx));
            moved = true;
        }
        const int sz = movement::freeSquareZ(getViewZ());
        if (sz != static_cast<int>(getCurZ())) {
            setCurZ(float(sz));
            moved = true;
        }
        if (moved) {
            entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x01);
            if (map->hasCellEvent(currentWorld_->getSquareX(), currentWorld_->getSquareY()))
                ProcessEvents();
            advanceClock(2);
            markTimerPending();
            setVar(tagkey::WalkThrough, 0);
        }
    }
    delay_(shift ? 10 : 20);
    // Holding up keeps walking through repeatForward_, and shift held as well keeps it fast.
    if (held(SDLK_UP, SDLK_KP8)) {
        repeatForward_ = true;
        if (shift)
            repeatForwardShift_ = true;
    }
    pushRedraw();
}

void Interface_C::freeTurn(int kind)
{
    setVar(tagkey::WalkThrough, 0);
    const bool left = kind == TURN_LEFT;
    (left ? repeatLeft_ : repeatRight_) = false;
    if (turnConsumed_) {
        turnConsumed_ = false;
    } else {
        // Left adds 5° and right adds 355° (−5 mod 360). The grid facing, clock and entry state
        // follow only when the view lands on a right angle.
        const int vf = (getViewFacing() + (left ? 5 : 355)) % 360;
        setViewFacing(vf);
        movement::bob(eyeHeight_, bobUp_, bobRoll());
        if (vf % 90 == 0) {
            setFacing(vf);
            advanceClock(1);
            entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x02);
            markTimerPending();
        }
        delay_(10);
    }
    if (left ? held(SDLK_LEFT, SDLK_KP4) : held(SDLK_RIGHT, SDLK_KP6))
        (left ? repeatLeft_ : repeatRight_) = true;
    pushRedraw();
}

void Interface_C::freeTurnAround()
{
    setVar(tagkey::WalkThrough, 0);
    const int from = getViewFacing();
    // The animation runs from the old facing to old plus 180, which may pass 360.
    animateTurn(getViewX(), getViewZ(), float(from), float(from + 180));
    const int vf = (from + 180) % 360;
    setViewFacing(vf);
    // Off a right angle, the grid facing keeps its old value, but the clock advances anyway.
    if (vf % 90 == 0)
        setFacing(vf);
    advanceClock(1);
    entryState_ = static_cast<uint8_t>((entryState_ & ~0x03) | 0x02);
    markTimerPending();
    pushRedraw();
}
