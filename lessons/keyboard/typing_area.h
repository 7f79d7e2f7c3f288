// The typing area of the typing lesson: the framed window of 12 rows by 66 columns onto the 55
// lines of TypingText, and every key action that edits the text or moves the cursor. The lesson's
// pages decide which key reaches which action and when keys are read at all; the clicks, beeps and
// rests here are skipped while the lesson's copy of the sound-off setting (c.engine.soundOff) is
// set.
#pragma once

#include <functional>
#include <string_view>

#include "engine/course.h"
#include "typing_state.h"

namespace zeb {

enum class ScrollDirection { up, down };

// Every line of the text and every slot of the cut stack blank; the stack empty.
void clearTypingText(TypingState& t);
// Row 4 to 15, column 7 to 73 blank in 7 on 0.
void blankTypingArea(Course& c);
// Rows firstRow..15 of the window one row up or down; the row left behind is blank in
// attribute 0 and every caller writes a text line into it at once. The whole window is firstRow 4.
void scrollWindow(Course& c, ScrollDirection direction, int firstRow);
// Line n, all 66 characters, at (row, 8) with the cursor hidden. Text lines go to the screen as
// glyphs: a control code the learner typed shows as its character and moves nothing.
void showTextLine(Course& c, const TypingState& t, int row, int n);
// The cursor at (editRow, editColumn): shown, or a plain move that keeps its visibility.
void showCursor(Course& c, const TypingState& t);
void moveCursor(Course& c, const TypingState& t);

// The next and the previous text line: the cursor moves, or with scroll-lock mode on (and at the
// window's edges) the text scrolls under it, until the window reaches line 55 or line 1.
void lineDown(Course& c, TypingState& t);
void lineUp(Course& c, TypingState& t);
// Carries the partial word at the end of the cursor's line to the next line (editColumn is 8).
void wrapWord(Course& c, TypingState& t);
// The same with another way to the next line (the scripts' own new line, which may start the
// text again).
void wrapWord(Course& c, TypingState& t, const std::function<void()>& nextLine);
// One character at the cursor, in overtype or insert mode, with a one-tick rest after it.
void typeCharacter(Course& c, TypingState& t, char character);
// One column on; past column 73 a click and the next line, carrying the word when the advance
// comes from a typed character other than a blank.
void advanceCursor(Course& c, TypingState& t, bool fromTyping);

// The key actions.
void enterKey(Course& c, TypingState& t);
void tabKey(Course& c, TypingState& t);
void shiftTabKey(Course& c, TypingState& t);
void backspaceKey(Course& c, TypingState& t);
void rightKey(Course& c, TypingState& t);
void leftKey(Course& c, TypingState& t);
void downKey(Course& c, TypingState& t);
void upKey(Course& c, TypingState& t);
void homeKey(Course& c, TypingState& t);
void endKey(Course& c, TypingState& t);
void insKey(Course& c, TypingState& t);
void delKey(Course& c, TypingState& t);
// Ctrl+Home: the text cleared, the area blanked, the cursor on (4, 8) of line 1.
void clearTypingArea(Course& c, TypingState& t);

// The typing area's share of the key table: a key as readKey gives it (one character, or code 0
// and a scan code). Characters other than 8 to 13 are typed; 8, 9 and 13 are Backspace, Tab and
// Enter; 10 to 12 do nothing; extended 15, 71, 72, 75, 77, 79, 80, 82, 83 and 119 are Shift+Tab,
// Home, Up, Left, Right, End, Down, Ins, Del and Ctrl+Home. False for every other key (the
// caller's: Shift, the lock keys, the function keys, ...).
bool typingAreaKey(Course& c, TypingState& t, std::string_view key);

} // namespace zeb
