// Section 5, the typing lesson: the computer types each page's lesson into the typing area, then
// the learner practises there with the whole keyboard, with indicators for the lock keys and
// Shift; from page 17 on the function keys add the line functions, printing, music, the
// animation switch and typing by the computer.
#pragma once

#include "engine/course.h"
#include "keyboard_state.h"

namespace zeb {

// Scripts typed by the computer: the pages' own and the text it types on by itself (F8).
constexpr int autoTypeScript = 42;
int pageScript(int page);

void keyboardLesson(Course& c, KeyboardLessonState& k);
// Runs the handler of the current Page.
void runKeyboardPage(Course& c, KeyboardLessonState& k);
// One page's demonstration and practice, until a navigation command.
void practiceLoop(Course& c, KeyboardLessonState& k);
// Every second pass waits for a clock tick, every fourth adds a rest.
void paceStep(Course& c, KeyboardLessonState& k);
// One byte of the script: a character, a new line, or its end.
void playStep(Course& c, KeyboardLessonState& k);
void scriptNewLine(Course& c, KeyboardLessonState& k);
void scriptWrap(Course& c, KeyboardLessonState& k, char typed);
// One key as readKey gives it.
void dispatchKey(Course& c, KeyboardLessonState& k, const std::string& key);
void drawCaseAndKeypadIndicators(Course& c, const KeyboardLessonState& k);
void drawScrollLockIndicator(Course& c, const KeyboardLessonState& k);

} // namespace zeb
