// The typing lesson's animation: a figure drawn frame by frame from pages of the section's page
// table while the learner works, in four phases of their own pace. One step per pass of the
// practice loop; a step draws at most one frame, and only when the phase's interval has passed.
#pragma once

#include <array>

#include "engine/course.h"
#include "keyboard_state.h"

namespace zeb {

// The table of the frames: the page of the section's page table that each draws, in order
// (frame i is pages[i - 1]).
struct AnimationFrames {
    static constexpr std::array<int, 33> pages = {35, 34, 2, 2, 34, 35, 36, 36, 36, 2, 2, 2, 37, 37, 37, 34,
        34, 34, 38, 37, 36, 36, 37, 38, 36, 36, 36, 2, 2, 2, 37, 37, 37};
};

// Off, phase 1, interval 0, the mark now: as on entering the section (the frame and cycle
// counts are kept).
void resetAnimation(Course& c, AnimationState& a);
// When the phase's interval has passed, the next frame (drawing its page of the table).
void animationStep(Course& c, AnimationState& a);
// The phases' rule alone: moves the state on and gives the frame to draw now (1..33), or 0 when
// a step that is due draws none (phase 4 handing over to phase 1).
int advanceAnimation(AnimationState& a);
// F7: on or off; switched on, a step at once. Off leaves the last frame on the screen.
void toggleAnimation(Course& c, AnimationState& a);

} // namespace zeb
