// The end of the printer lesson: the learner presses Shift+PrtSc and the lines printed on the
// screen go to the real printer, read back from the screen, double-spaced as they stand there.
// Relies on the resident module's mode byte and print-screen flag and on the printer operations.
#pragma once

#include "engine/course.h"

namespace zeb {

// The copied area: rows 4, 6, 8, ... (copyLineCount of them), columns 10 to 59.
constexpr int firstCopiedRow = 4;
constexpr int firstCopiedColumn = 10;
constexpr int lastCopiedColumn = 59;

// Waits for the print-screen request in keyboard mode printScreen and prints the lines; a printer that
// fails sends it back to waiting for the next request. Returns when the copy is done or a
// navigation command has come (which is then left in NavCommand, nothing printed).
void copyScreenToPrinter(Course& c, int copyLineCount);

} // namespace zeb
