// The DOS window and the practice command line. No page checks what the learner types: every
// command is answered, and each outcome shows its own feedback unit in the lower area.
#include "dos_window.h"

#include "copy.h"
#include "dos_commands.h"
#include "engine/input_line.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "format.h"
#include "platform/console.h"
#include "restart.h"

namespace zeb {

namespace {

constexpr int lowerAreaTop = 12;
constexpr int notPractisedUnit = 103;
constexpr int badCommandUnit = 76;

} // namespace

void showFeedbackUnit(Course& c, int unit)
{
    showUnit(c, unit);
    if (unit == 79) showUnit(c, 125);
    if (unit == 80) showUnit(c, 126);
}

void clearLowerArea(Course& c)
{
    drawRequest(c, lowerAreaTop, 1, 14, 80, blankUnit, 7, 1);
}

void drawFreshDosScreen(Course& c, DosState& dos)
{
    setColor(c.machine, 7, 0);
    drawPage(c);
    dos.input.inputRow = 0;
}

void nextDosLine(Course& c, DosState& dos)
{
    int& row = dos.input.inputRow;
    if (row < dosWindowLines) {
        row += 1;
        locate(c.machine, row, dosTextColumn, 0);
        return;
    }
    // Rows 2 to 8 of the window move up one row and row 8 becomes blank. The blank row takes the
    // window's own background (0): the unit last loaded may be one of the lower area's (blue).
    drawRequest(c, dosWindowTop, dosTextColumn - 1, dosWindowLines - 1, 43, scrollUnit, 1, 0);
    loadUnit(c);
    locate(c.machine, dosWindowLines, dosTextColumn, 0);
}

void showDosPrompt(Course& c, DosState& dos)
{
    nextDosLine(c, dos);
    printText(c.machine, dos.dosPrompt);
    locate(c.machine, dos.input.inputRow, dosTextColumn + 1, 1);
}

void beginTyping(Course& c, WaitingKeys keys)
{
    if (keys == WaitingKeys::flushed) flushKeys(c.machine);
    setColor(c.machine, 7, 0);
    setKeyboardMode(c, KeyboardMode::typingWithDel);
}

void endTyping(Course& c)
{
    setKeyboardMode(c, KeyboardMode::navigation);
}

void waitAnyKey(Course& c, DosState& dos)
{
    dos.input.inputColumn = dosTextColumn;
    dos.input.inputKey.clear();
    beginTyping(c, WaitingKeys::flushed);
    readInputKey(c, dos.input);
    endTyping(c);
    inputRubout(c, dos.input);
}

std::string askYesNo(Course& c, DosState& dos, int column)
{
    dos.input.inputColumn = column;
    dos.input.inputKey.clear();
    beginTyping(c, WaitingKeys::flushed);
    readInputKey(c, dos.input);
    endTyping(c);
    std::string answer = upperCaseWord(dos.input.inputKey);
    dos.input.inputKey.clear();
    return answer;
}

void readDosLine(Course& c, DosState& dos)
{
    readInputLine(c, dos.input);
    while (dos.input.inputCancelled && c.engine.navCommand == NavCommand::none) {
        nextDosLine(c, dos); // given up with Esc: the line below, without a prompt
        readInputLine(c, dos.input);
    }
}

void nextDosWord(DosState& dos)
{
    dos.dosWord = nextDosWord(dos.input.inputLine, dos.dosWordPosition);
}

void runDosCommand(Course& c, DosState& dos)
{
    dos.dosWordPosition = 0;
    nextDosWord(dos);
    dos.dosCommandNumber = lookUpDosCommand(dos.dosWord);
    // One look at the navigation keys between Enter and the command: a page key pressed
    // meanwhile stops the command from running at all.
    pollCommand(c);
    if (c.engine.navCommand != NavCommand::none) return;
    // Every command's outcome takes the lower area: an explanation of a mistake before it is
    // gone, and a page key goes on again at once unless this command was a mistake too.
    dos.dosErrorShown = 0;
    switch (dos.dosCommandNumber) {
    case emptyCommand: return;
    case dirNumber: dirCommand(c, dos); return;
    case formatNumber: formatCommand(c, dos); return;
    case copyNumber: copyCommand(c, dos); return;
    case diskcopyNumber: diskcopyCommand(c, dos); return;
    case dateNumber: dateCommand(c, dos); return;
    case timeNumber: timeCommand(c, dos); return;
    case unknownCommand:
        nextDosLine(c, dos);
        clearLowerArea(c);
        printLine(c.machine, "Bad command or file name");
        showFeedbackUnit(c, badCommandUnit);
        dos.dosErrorShown = 1;
        return;
    default: // recognised, but not part of the practice
        clearLowerArea(c);
        showFeedbackUnit(c, notPractisedUnit);
        dos.dosErrorShown = 1;
        return;
    }
}

void commandPage(Course& c, DosState& dos)
{
    EngineState& e = c.engine;
    setColor(c.machine, 7, 0);
    if (dos.lastNavCommand == sectionEntered) {
        // The section entered on this page (back from the BASIC practice onto the last page,
        // or started here): the whole screen again, its instruction unit last, a fresh window.
        drawFreshDosScreen(c, dos);
        showDosPrompt(c, dos);
    } else {
        clearLowerArea(c);
        if (dos.lastNavCommand == NavCommand::nextPage) c.tables.unitNumber += 1;
        if (dos.lastNavCommand == NavCommand::previousPage) c.tables.unitNumber -= 1;
        showUnit(c, c.tables.unitNumber);
    }
    dos.instructionUnit = c.tables.unitNumber;
    while (e.navCommand == NavCommand::none) {
        beginTyping(c, WaitingKeys::flushed);
        dos.input.inputStartColumn = dosTypingColumn;
        readDosLine(c, dos);
        if (!dos.input.inputLine.empty() && e.navCommand == NavCommand::none) runDosCommand(c, dos);
        showDosPrompt(c, dos);
    }
    // With an explanation of an error on the screen, the first page key only takes it away:
    // the page runs again and shows its instruction.
    if (dos.dosErrorShown != 0 &&
        (e.navCommand == NavCommand::nextPage || e.navCommand == NavCommand::previousPage))
        e.navCommand = NavCommand::none;
    c.tables.unitNumber = dos.instructionUnit;
    dos.dosErrorShown = 0;
    endTyping(c);
    locate(c.machine, keep, keep, 0);
}

} // namespace zeb
