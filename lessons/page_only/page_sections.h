// The three sections that have no exercise of their own: the welcome (section 1), the course's
// own keys on a picture of the keyboard (section 2) and the closing page (section 8). Their
// words and pictures come from the tables of sets 0, 1 and 6; these handlers fix the timing,
// the blinking keys and the handling of the navigation commands. Rely on the engine's page
// drawing, waits and navigation rules.
#pragma once

#include "engine/course.h"

namespace zeb {

// A key cap on section 2's keyboard picture: every one is 3 rows high. The picture is the
// special-keys lesson's, 12 rows lower, and these are its keys' rectangles moved down with it.
struct BlinkRect {
    int row = 0;
    int column = 0;
    int columns = 0;
};

constexpr BlinkRect pageDownRect{21, 74, 4};
constexpr BlinkRect pageUpRect{17, 74, 4};
constexpr BlinkRect altRect{23, 8, 7};
constexpr BlinkRect escRect{15, 68, 4};

struct PageSectionsState {
    // clockSeconds() when page 6's highlight began: its 15 seconds outlast the waits, which
    // restart the one stopwatch every half second.
    float highlightStart = 0;
};

// Section 1: two pages that turn by themselves after 24 and 7 seconds.
void introductionSection(Course& c);
// Section 2: page 1 turns by itself after 14 seconds; pages 2 to 8 blink the keys they teach.
void courseKeysSection(Course& c, PageSectionsState& state);
// Section 8: page 19 of set 6, from which the learner can only go back into section 7.
void closingPage(Course& c);

} // namespace zeb
