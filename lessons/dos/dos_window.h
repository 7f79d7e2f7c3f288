// The simulated DOS screen: an eight-line window at the top (rows 1 to 8, columns 12 to 54,
// text from column 13 in 7 on 0) and the lower area (rows 12 to 25) for the instruction,
// feedback and picture units; the shared operations on them, and the practice command line
// (commandPage, runDosCommand) that reads and runs one command after another.
#pragma once

#include <string>

#include "dos_state.h"
#include "engine/course.h"

namespace zeb {

enum class WaitingKeys { kept, flushed };

// Unit n; the two drive pictures (79, 80) bring their companions (125, 126).
void showFeedbackUnit(Course& c, int unit);
// Rows 12 to 25 blank in 7 on 1.
void clearLowerArea(Course& c);
// The page's DOS screen (its units) with an empty window, for a page the section is entered on.
void drawFreshDosScreen(Course& c, DosState& dos);
// The next window line, scrolling the window up once all eight lines are written.
void nextDosLine(Course& c, DosState& dos);
void showDosPrompt(Course& c, DosState& dos);
// Typed characters reach the course (keyboard mode typingWithDel) in the window's colours.
void beginTyping(Course& c, WaitingKeys keys);
void endTyping(Course& c);
// Any key or a navigation command; a printable key's echo is erased again.
void waitAnyKey(Course& c, DosState& dos);
// One answer key at `column`, in upper case ("Y" is yes); a printable answer stays echoed.
std::string askYesNo(Course& c, DosState& dos, int column);
// One line typed on the window's current line from dos.input's start column; a line given up
// with Esc is typed again on the line below.
void readDosLine(Course& c, DosState& dos);
// The next word of the command line into dos.dosWord.
void nextDosWord(DosState& dos);
void runDosCommand(Course& c, DosState& dos);
// The practice pages: instruction unit, then command lines until a navigation command.
void commandPage(Course& c, DosState& dos);

} // namespace zeb
