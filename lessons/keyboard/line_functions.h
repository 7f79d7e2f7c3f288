// The line functions of the typing lesson's last pages, F1 to F5, on whole lines of the typing
// area's text: split, join, cut onto the stack, paste back, print. Only F2 moves the cursor to
// another line; each ends with the cursor shown. The caller sets the keyboard mode around them.
#pragma once

#include "engine/course.h"
#include "typing_state.h"

namespace zeb {

// F1: the cursor's line splits at the cursor; the tail keeps its columns on a new line below.
void splitLine(Course& c, TypingState& t);
// F2: the next line's text joins the cursor's line at the cursor, as much of it as fits.
void joinNextLine(Course& c, TypingState& t);
// F3: the cursor's line onto the cut stack; the lines below move up.
void cutLine(Course& c, TypingState& t);
// F4: the last cut line back in at the cursor's line; the lines below move down.
void pasteLine(Course& c, TypingState& t);
// F5: lines 1 to lastTextLine, 66 characters each, then a form feed. A printer error ends the
// printing at once and is returned (0: every line went); the lesson says it on the screen.
int printTypingText(Course& c, const TypingState& t);

// The text operations underneath, without the screen.
// Line k out; the lines below up to lastTextLine move up one (lastTextLine stays).
void deleteTextLine(TypingState& t, int k);
// Line k + 1 becomes a copy of line k; the lines below move down one, lastTextLine + 1.
void openGapBelow(TypingState& t, int k);

} // namespace zeb
