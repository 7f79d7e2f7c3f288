// The CLOCK programs. The time shown is the machine's own clock, so a time set in the DOS
// practice shows here too. Every wait polls the navigation keys; the loop also reads the break
// flag that the resident module sets on Ctrl+Break, once a pass, so it stops within a tick.
#include "clock_programs.h"

#include <limits>

#include "basic_commands.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/resident.h"
#include "practice_window.h"

namespace zeb {

namespace {

enum NarrationUnit : int {
    clsUnit = 21,
    locateUnit = 22,
    printUnit = 23,
    endUnit = 24,
    runningUnit = 39,
    statementUnit = 40,
    clockRunningUnit = 37,
    breakUnit = 38,
};

// A next-page key only cuts a wait of the narration short; any other key ends it.
bool narrationGoesOn(Course& c)
{
    EngineState& e = c.engine;
    if (e.navCommand != NavCommand::none && e.navCommand != NavCommand::nextPage) return false;
    e.navCommand = NavCommand::none;
    return true;
}

void setAwaitedKey(Course& c, AwaitedKey key)
{
    c.machine.awaitedKey = key;
    markChanged(c.machine);
}

// The running clock for up to `seconds`: true when Ctrl+Break stopped it, false when the time
// ran out or a navigation command came. The break flag is read once a pass and set back.
bool breakWait(Course& c, BasicState& b, float seconds)
{
    startStopwatch(c);
    while (c.waits.elapsedSeconds < seconds && c.engine.navCommand == NavCommand::none) {
        const uint8_t breakFlag = residentByte(c, breakFlagByte);
        if (breakFlag != 0) {
            setResidentByte(c, breakFlagByte, 0);
            return true;
        }
        updateStopwatch(c);
        pollCommand(c);
        if (b.clockShowing) showClockTime(c);
    }
    return false;
}

} // namespace

void showClockTime(Course& c)
{
    Machine& m = c.machine;
    const std::string time = timeText(m);
    bool same = true;
    for (size_t i = 0; i < time.size(); ++i) {
        if (cellAt(m, timeRow, timeColumn + static_cast<int>(i)).character != static_cast<uint8_t>(time[i])) {
            same = false;
        }
    }
    // Rewriting the same digits every pass would count as a change and keep the host from sleeping.
    if (same) {
        if (m.video.cursorVisible) locate(m, keep, keep, 0);
        return;
    }
    printAt(c, timeRow, timeColumn, time);
}

void runProgram(Course& c, BasicState& b, RunKind kind)
{
    PracticeState& s = b.practice;
    if (c.engine.page < 8 && s.loadedProgram == noProgram) {
        showMessage(c, s, kind == RunKind::cont ? cantContinueMessage : okMessage);
        return;
    }
    const int program = effectiveProgram(c, s);
    if (program == clockProgram) {
        runClockDemo(c, b);
        s.feedbackShown = c.engine.navCommand == NavCommand::previousPage;
    } else if (program == loopProgram) {
        runClockLoop(c, b);
    }
}

void demoWait(Course& c, BasicState& b, float seconds)
{
    startStopwatch(c);
    while (c.waits.elapsedSeconds < seconds && c.engine.navCommand == NavCommand::none) {
        updateStopwatch(c);
        pollCommand(c);
        if (b.clockShowing) showClockTime(c);
    }
}

void runClockDemo(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    Machine& m = c.machine;
    clearInstructionArea(c);
    showUnit(c, clsUnit);
    showUnit(c, runningUnit);
    showUnit(c, statementUnit);
    demoWait(c, b, 2);
    clearPracticeWindow(c); // the program's CLS
    demoWait(c, b, 5);
    if (!narrationGoesOn(c)) return;

    clearInstructionArea(c);
    showUnit(c, locateUnit);
    demoWait(c, b, 2);
    locate(m, timeRow, timeColumn, 1); // the program's LOCATE
    demoWait(c, b, 5);
    if (!narrationGoesOn(c)) return;

    locate(m, timeRow, timeColumn, 0);
    clearInstructionArea(c);
    showUnit(c, printUnit);
    demoWait(c, b, 2);
    printAt(c, timeRow, timeColumn, timeText(m)); // the program's PRINT TIME$
    demoWait(c, b, 5);
    if (!narrationGoesOn(c)) return;

    clearInstructionArea(c);
    showUnit(c, endUnit);
    s.practiceRow = timeRow + 1;
    s.practiceColumn = windowLeftColumn;
    printAt(c, s.practiceRow, windowLeftColumn, "Ok");
    // The learner leaves the finished run with a page key.
    waitForCommand(c);
}

void runClockLoop(Course& c, BasicState& b)
{
    EngineState& e = c.engine;
    PracticeState& s = b.practice;
    clearPracticeWindow(c);
    s.feedbackShown = false;
    b.clockShowing = true;
    // The break is taken from the start: the page has just asked for it, and a Ctrl+Break in the
    // clock's first seconds, before its explanation shows, stops it as well.
    setResidentByte(c, breakFlagByte, 0);
    setAwaitedKey(c, AwaitedKey::ctrlBreak);
    bool broken = breakWait(c, b, 4);
    const bool explained = !broken && e.navCommand == NavCommand::none;
    if (explained) {
        clearInstructionArea(c);
        showUnit(c, clockRunningUnit);
        broken = breakWait(c, b, std::numeric_limits<float>::infinity());
    }
    setAwaitedKey(c, AwaitedKey::none);
    b.clockShowing = false;
    if (!broken) {
        if (explained) s.practiceRow = timeRow; // else the first seconds: the row stays
        return;
    }
    clearInstructionArea(c);
    showUnit(c, breakUnit);
    printAt(c, timeRow + 1, windowLeftColumn, messageText(breakMessage));
    printAt(c, timeRow + 2, windowLeftColumn, messageText(breakInMessage));
    s.practiceRow = timeRow + 3;
    s.practiceColumn = windowLeftColumn;
}

} // namespace zeb
