// The four phases of the animation. Phase 1 types fast (frames 1 to 6 again and again), phase 2
// looks up (7 to 18 once, slowly), phase 3 sways (19 to 25 again and again), phase 4 settles
// (25 to 33 once). A phase that ends hands over to the next in the same step, except that phase
// 4 leaves phase 1 for the next step.
#include "lesson_animation.h"

#include "engine/pages.h"
#include "platform/clock.h"

namespace zeb {

namespace {

constexpr int cyclesPerPhase = 23;

int typingPhase(AnimationState& a)
{
    a.animationInterval = 0.01f;
    if (a.cycleCount >= cyclesPerPhase) {
        a.cycleCount = 0;
        a.animationPhase = 2;
        return 0;
    }
    if (a.frameIndex < 1) {
        // The very first frame of the run: this cycle already counts, so the first phase 1
        // has 22 cycles and every later one 23.
        a.frameIndex = 1;
        a.cycleCount = 1;
    }
    if (a.frameIndex > 6) a.frameIndex = 1;
    const int frame = a.frameIndex;
    a.frameIndex += 1;
    if (a.frameIndex > 6) {
        a.cycleCount += 1;
        a.frameIndex = 1;
    }
    return frame;
}

int lookingPhase(AnimationState& a)
{
    a.animationInterval = 0.2f;
    if (a.frameIndex < 7) a.frameIndex = 7;
    if (a.frameIndex >= 19) {
        a.animationPhase = 3;
        return 0;
    }
    a.frameIndex += 1;
    return a.frameIndex - 1;
}

int swayingPhase(AnimationState& a)
{
    a.animationInterval = 0.07f;
    if (a.cycleCount >= cyclesPerPhase) {
        a.cycleCount = 0;
        a.animationPhase = 4;
        return 0;
    }
    if (a.frameIndex < 19) {
        a.frameIndex = 19;
        a.cycleCount = 1;
    }
    const int frame = a.frameIndex;
    a.frameIndex += 1;
    if (a.frameIndex > 25) {
        a.cycleCount += 1;
        a.frameIndex = 19;
    }
    return frame;
}

int settlingPhase(AnimationState& a)
{
    a.animationInterval = 0.2f;
    if (a.frameIndex < 25) a.frameIndex = 25;
    if (a.frameIndex < 34) {
        a.frameIndex += 1;
        return a.frameIndex - 1;
    }
    a.animationPhase = 1;
    return 0;
}

} // namespace

int advanceAnimation(AnimationState& a)
{
    int frame = 0;
    if (a.animationPhase == 1) frame = typingPhase(a);
    if (frame == 0 && a.animationPhase == 2) frame = lookingPhase(a);
    if (frame == 0 && a.animationPhase == 3) frame = swayingPhase(a);
    if (frame == 0 && a.animationPhase == 4) frame = settlingPhase(a);
    return frame;
}

void resetAnimation(Course& c, AnimationState& a)
{
    a.animationOn = false;
    a.animationPhase = 1;
    a.animationInterval = 0;
    a.animationMark = clockSeconds(c.machine);
}

void animationStep(Course& c, AnimationState& a)
{
    if (!a.animationOn) return;
    const float now = clockSeconds(c.machine);
    // The clock steps back at midnight: count the wait from there rather than wait a day.
    if (now < a.animationMark) a.animationMark = now;
    if (now - a.animationMark < a.animationInterval) return;
    const int frame = advanceAnimation(a);
    if (frame == 0) return;
    a.animationMark = clockSeconds(c.machine);
    drawPage(c, AnimationFrames::pages[frame - 1]);
}

void toggleAnimation(Course& c, AnimationState& a)
{
    a.animationOn = !a.animationOn;
    if (a.animationOn) animationStep(c, a);
}

} // namespace zeb
