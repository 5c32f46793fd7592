/*
 * Stateless movement arithmetic used by the key handler and the view: grid steps per facing, turn
 * sums, the animation frame clock, eye-height bobbing, free-navigation steps and square rounding,
 * and a billboard angle. Facings are degrees: 0 steps +dy, 90 steps −dx, 180 steps −dy and 270
 * steps +dx. bob is the only function that updates caller variables rather than returning a value.
 */
#include "world/Movement.h"

#include <cmath>

namespace movement {

namespace {
constexpr double kPi = 3.1415926535898;
}

Step_S stepFor(int facing)
{
    switch (facing) {
    case 0: return {0, 1};
    case 90: return {-1, 0};
    case 180: return {0, -1};
    case 270: return {1, 0};
    // A facing off the four right angles gives a zero step.
    default: return {};
    }
}

int turned(int facing, Turn t)
{
    const int add = t == Turn::Left ? 90 : t == Turn::Around ? 180 : 270;
    // The double modulo keeps results in 0..359 even for negative input. For example, −180 turned
    // left gives −90, then 270.
    return (((facing + add) % 360) + 360) % 360;
}

int turnAnimationEnd(int facing, Turn t)
{
    // Gives the signed shortest sweep. Facing 0 turned right reaches 270, so way is 270, which
    // becomes −90, and the end value is −90 rather than 270.
    int way = turned(facing, t) - facing;
    if (way > 180)
        way -= 360;
    else if (way < -180)
        way += 360;
    return facing + way;
}

int squareX(float curX) { return static_cast<int>(curX); }
int squareY(float curZ) { return static_cast<int>(-curZ); }

int animFrame(uint32_t elapsedMs, int frames)
{
    // At 3 frames: 0 ms gives 1, 30 ms gives 2, and 60 ms or more gives 3.
    const uint32_t k = elapsedMs / 25 + 1;
    return k < static_cast<uint32_t>(frames) ? static_cast<int>(k) : frames;
}

float stepEyeHeight(bool firstHalf, int frame, int r)
{
    const float bobR = r / 50.0f;
    if (firstHalf) {
        switch (frame) {
        case 1: return 0.5f + bobR;
        case 2: return 0.52f + bobR;
        default: return 0.54f;
        }
    }
    switch (frame) {
    case 1: return 0.54f;
    case 2: return 0.52f + bobR;
    default: return 0.5f;
    }
}

float turnEyeHeight(int frame, int r)
{
    const float bobR = r / 50.0f;
    switch (frame) {
    case 1: return 0.5f + bobR;
    case 2: return 0.52f + bobR;
    case 3: return 0.54f;
    case 4: return 0.52f + bobR;
    default: return 0.5f;
    }
}

// The eye rises by r/50 until it reaches 0.54, then falls back to 0.5. With r 0 it stays put, and
// any value under 0.5 resets to the floor moving upward.
void bob(float& eyeHeight, bool& bobUp, int r)
{
    const float d = r / 50.0f;
    if (eyeHeight < 0.5f) {
        eyeHeight = 0.5f;
        bobUp = true;
    } else if (bobUp) {
        eyeHeight += d;
    } else {
        eyeHeight -= d;
        if (eyeHeight < 0.5f) {
            eyeHeight = 0.5f;
            bobUp = true;
        }
    }
    if (eyeHeight >= 0.54f - 1e-5f) {   // two steps of 0.02 reach the top
        eyeHeight = 0.54f;
        bobUp = false;
    }
}

void freeStep(float& viewX, float& viewZ, int viewFacing, int blockedBits, bool fast)
{
    // A fast step is 0.1 and a normal one 0.05. Bit 0x02 freezes x and bit 0x01 freezes z. Facing
    // 0 moves toward −z.
    const double d = fast ? 0.1 : 0.05;
    const double a = viewFacing * kPi / 180.0;
    if (!(blockedBits & 0x02))
        viewX = static_cast<float>(viewX - std::sin(a) * d);
    if (!(blockedBits & 0x01))
        viewZ = static_cast<float>(viewZ - std::cos(a) * d);
}

// Adding 0.5 before truncation rounds positive x to the nearest square. For z, −3.6 gives −4.1,
// which truncates to −4.
int freeSquareX(float viewX) { return static_cast<int>(viewX + 0.5f); }
int freeSquareZ(float viewZ) { return static_cast<int>(viewZ - 0.5f); }

double billboardAngle(int dx, int dy)
{
    // For dx 1 and dy 0, atan2 is 0, giving −90. With dx 0, a negative dy gives 180 and anything
    // else gives 0.
    if (dx != 0)
        return -((kPi / 2 - std::atan2(static_cast<double>(dy), static_cast<double>(dx))) / kPi * 180.0);
    if (dy < 0)
        return 180.0;
    return 0.0;
}

} // namespace movement
