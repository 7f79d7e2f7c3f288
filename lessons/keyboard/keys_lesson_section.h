// Section 3: the special keys. Pages 1 to 8 show the keys on a picture of the keyboard, page 7
// switches Num Lock's light by itself and page 8 lights all three lights; on pages 9 and 10
// the learner presses any key and sees it explained (keys_lesson_exploration.h). Relies on the
// engine's page drawing, waits and navigation rules and on the title's key table.
#pragma once

#include "engine/course.h"
#include "keys_lesson_state.h"

namespace zeb {

// Pages 95 to 102 picture the lights (95 + lockLights), 103 and 104 the keypad with Num Lock
// off and on, 11 to 94 explain the keys (10 + scan code).
constexpr int specialKeysPages = 10;
constexpr int firstLightsPage = specialKeysPages + 85;
constexpr int keypadOffPage = specialKeysPages + 93;
constexpr int keypadOnPage = keypadOffPage + 1;

void specialKeysSection(Course& c, SpecialKeysState& state);
// The handler of the current Page (1 to 10).
void runSpecialKeysPage(Course& c, SpecialKeysState& state);

} // namespace zeb
