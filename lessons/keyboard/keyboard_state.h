// The typing lesson's state: the typing area, the page and practice state of the lesson, and the
// animation and the music that run in its background. Section entry sets the page state back;
// the animation's frame and cycle counts run on for the whole run.
#pragma once

#include <cstdint>

#include "engine/printer_trouble.h"
#include "typing_state.h"

namespace zeb {

// The animation's four phases, in their order.
enum class AnimationPhase { typing = 1, lookingUp = 2, swaying = 3, settling = 4 };

struct AnimationState {
    bool animationOn = false;
    AnimationPhase animationPhase = AnimationPhase::typing;
    float animationInterval = 0; // seconds between frames in the current phase
    float animationMark = 0; // clockSeconds() when the last frame was drawn
    int frameIndex = 0; // never reset: the animation goes on where it stopped
    int cycleCount = 0;
};

struct MusicState {
    bool musicOn = false;
    int tuneCounter = 1; // 1..7: odd tune A, even tune B, 7 the one before the first
    int phraseOfTuneA = 1; // 1..8
    int phraseOfTuneB = 1; // 1..12
    float phraseWait = 3.0f; // seconds from the last phrase to the next
    float musicMark = 0; // clockSeconds() when the last phrase was played
};

struct KeyboardLessonState {
    TypingState typing;
    AnimationState animation;
    MusicState music;
    int lastShownPage = 0; // 0 right after the section was entered
    int pageGroup = 1; // 1 pages 2-3, 2 pages 4-16, 3 pages 17-32
    uint16_t scriptSegment = 0; // where the next script byte is read
    uint16_t scriptOffset = 0;
    bool demoActive = false; // the page's own script is still being typed
    bool pageInitPending = false;
    bool autoTypeOn = false; // F8: the computer types on by itself
    bool autoScriptLoaded = false;
    bool capsOn = false; // the lesson's own model of the lock keys
    bool numOn = false;
    bool shiftHeld = false;
    bool shiftSeen = false; // shiftHeld as the indicators last showed it
    int paceHalf = 0; // 0 and 1: every second pass waits for a tick
    int restPhase = 0; // 0 and 1: every fourth pass adds a rest
    float paceMark = 0;
    PrintoutWatch printout; // F5's printout, while the print queue has still to say how it went
    bool printerTroubleShown = false; // row 2 says that the printer did not answer
};

} // namespace zeb
