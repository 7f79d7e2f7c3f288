// Running the two simulated programs: the narrated run of CLOCK, one statement at a time with
// its explanation above the window, and the loop made by 40 GOTO 20, a clock that runs until
// Ctrl+Break. The simulated program's screen is the practice window: its row r, column c is
// screen row 14 + r, column 6 + c, so LOCATE 6,14 puts the time at row 20, column 20.
#pragma once

#include "basic_state.h"
#include "engine/course.h"

namespace zeb {

constexpr int timeRow = 20;
constexpr int timeColumn = 20;

enum class RunKind { run, cont };

// RUN or CONT of the program in memory (or the one the page supplies).
void runProgram(Course& c, BasicState& b, RunKind kind);
// Waits the seconds or until a navigation command; refreshes the running clock meanwhile.
void demoWait(Course& c, BasicState& b, float seconds);
void runClockDemo(Course& c, BasicState& b);
void runClockLoop(Course& c, BasicState& b);
// The machine's time at row 20, column 20, written only when it shows something else.
void showClockTime(Course& c);

} // namespace zeb
