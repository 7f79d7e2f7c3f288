// The flowing text of pages 2 and 3: four streams of one sentence flow, a cell a step, along the
// channels of the picture (from the keyboard into the computer, round its memory, out to the
// screen and the printer), while two sets of display units take turns. Each stream is drawn as
// narrow windows onto padded copies of the sentence: moving a window's start by one moves the
// stream one cell; where the stream moves right or down the copy is reversed.
#pragma once

#include <string>
#include <string_view>

#include "basic_state.h"
#include "engine/course.h"

namespace zeb {

inline constexpr std::string_view flowSentence =
    "Now is the time for all good men to come to the aid of their country.";
static_assert(flowSentence.size() == 69);

// The padded copies the streams look onto.
struct FlowTexts {
    std::string s1, s2a, s2b, s3a, s3b, s4a, s4b, s4c;
};
const FlowTexts& flowTexts();

// MID(t, p, n): at most n characters of t from position p (1-based); empty beyond the end.
std::string_view midText(std::string_view text, int position, int count);

// One step of the whole animation. The caller restores its own colours afterwards.
void flowStep(Course& c, FlowState& f);

} // namespace zeb
