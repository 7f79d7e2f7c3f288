// The title sequence: the display check, two title screens with their tunes, the scrolling of
// the first screen, and the start values every section relies on.
#pragma once

#include "course.h"

namespace zeb {

enum class TitleTune { first, second };

// Plays the title, or only sets its start values when c.start asks to skip it.
void titleSequence(Course& c);
void playTitleTune(Course& c, TitleTune which);
void scrollTitle(Course& c);
void fillNoteTable(TitleState& title);
void fillKeyboardRects(TitleState& title);

} // namespace zeb
