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

// A phase: its pace, its frames, whether it runs through them cyclesPerPhase times or once,
// and the phase it hands over to.
struct PhaseRule {
    AnimationPhase phase;
    float interval;
    int firstFrame;
    int lastFrame;
    bool cycles;
    AnimationPhase next;
};

constexpr PhaseRule phaseRules[] = {
    {AnimationPhase::typing, 0.01f, 1, 6, true, AnimationPhase::lookingUp},
    {AnimationPhase::lookingUp, 0.2f, 7, 18, false, AnimationPhase::swaying},
    {AnimationPhase::swaying, 0.07f, 19, 25, true, AnimationPhase::settling},
    {AnimationPhase::settling, 0.2f, 25, 33, false, AnimationPhase::typing},
};

// The frames again and again. The very first frame of a run enters with frameIndex 0: that
// cycle already counts, so the first typing phase has 22 cycles and every later one 23.
int cyclingPhase(AnimationState& a, const PhaseRule& rule)
{
    if (a.cycleCount >= cyclesPerPhase) {
        a.cycleCount = 0;
        a.animationPhase = rule.next;
        return 0;
    }
    if (a.frameIndex < rule.firstFrame) {
        a.frameIndex = rule.firstFrame;
        a.cycleCount = 1;
    }
    if (a.frameIndex > rule.lastFrame) a.frameIndex = rule.firstFrame;
    const int frame = a.frameIndex;
    a.frameIndex += 1;
    if (a.frameIndex > rule.lastFrame) {
        a.cycleCount += 1;
        a.frameIndex = rule.firstFrame;
    }
    return frame;
}

// The frames once through.
int oncePhase(AnimationState& a, const PhaseRule& rule)
{
    if (a.frameIndex < rule.firstFrame) a.frameIndex = rule.firstFrame;
    if (a.frameIndex > rule.lastFrame) {
        a.animationPhase = rule.next;
        return 0;
    }
    a.frameIndex += 1;
    return a.frameIndex - 1;
}

} // namespace

int advanceAnimation(AnimationState& a)
{
    // In the table's order, so that a phase that ends runs the next in the same step; the last
    // hands over to the first for the next step.
    int frame = 0;
    for (const PhaseRule& rule : phaseRules) {
        if (frame != 0 || a.animationPhase != rule.phase) continue;
        a.animationInterval = rule.interval;
        frame = rule.cycles ? cyclingPhase(a, rule) : oncePhase(a, rule);
    }
    return frame;
}

void resetAnimation(Course& c, AnimationState& a)
{
    a.animationOn = false;
    a.animationPhase = AnimationPhase::typing;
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
