// Pages 9 and 10 of the special-keys lesson: the learner presses any key, in keyboard mode scanCodes
// (every key comes as code 0 and its scan code, no command is posted), and the section shows
// the key's page with the key blinking; a lock key switches its light. PgUp and PgDn, read here,
// are the only way out.
#pragma once

#include "engine/course.h"
#include "keys_lesson_state.h"

namespace zeb {

// One run of the page 9 or 10 handler.
void keyExploration(Course& c, SpecialKeysState& state);
// Blinks the rectangle of state.keyScan until a key is read or the 18 seconds are over.
void blinkCurrentRect(Course& c, SpecialKeysState& state);
// Waits waitSeconds or until a key is read into state.exploreKey.
void waitKeyOrHalfSecond(Course& c, SpecialKeysState& state);

} // namespace zeb
