// The state of the special-keys lesson (section 3) while the learner is in it: the key being
// shown, the lights last sent to the keyboard, the key read in the exploration and the time
// limit of a key's demonstration.
#pragma once

#include <string>

namespace zeb {

struct SpecialKeysState {
    int keyScan = 0; // scan code of the key being shown
    int lockLights = 0; // indicator bits last sent: 1 Scroll Lock, 2 Num Lock, 4 Caps Lock
    std::string exploreKey; // the key read in the exploration: "" or code 0 and a scan code
    float demoLimit = 0; // seconds a key's demonstration lasts at most
    float demoStart = 0; // clockSeconds() when it began
    float demoElapsed = 0; // seconds since then, brought up to date after every cycle
    int savedPage = 0; // Page, kept while page 7 shows its keypad pictures
};

} // namespace zeb
