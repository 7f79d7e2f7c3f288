// Section 7, the BASIC practice: fourteen pages. Pages 1 to 4 explain programs and BASIC, with the
// flowing text on pages 2 and 3; page 5 is a simulated DOS prompt at which the learner starts
// VARDEX BASIC; pages 6 to 13 are the practice with the simulated interpreter, whose window keeps
// what was typed while each page draws its instructions above it; page 14 scrolls the
// interpreter's keywords through row 2.
#pragma once

#include <array>
#include <string_view>

#include "basic_state.h"
#include "engine/course.h"

namespace zeb {

// The marquee's text: line 0 is blank, lines 1 to 9 are 80 characters each, final blank included.
extern const std::array<std::string_view, 10> keywordReference;

void basicPracticeSection(Course& c, BasicState& b);
void runBasicPage(Course& c, BasicState& b);
// Waits for a navigation command; on pages 2 and 3 the text flows meanwhile.
void pageWait(Course& c, BasicState& b);
void keywordMarquee(Course& c);

} // namespace zeb
