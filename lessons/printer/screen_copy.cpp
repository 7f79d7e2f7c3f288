// The screen copy. Only the printing itself is guarded: any printer failure there (time-out,
// fault, no paper, no device) ends the attempt, a line of its own below the copied rows says
// what the printer answered, and the learner presses Shift+PrtSc again; the next attempt prints
// every line from the first. A print queue tells how the copy went a little later: the page
// waits for its word before it says a refusal (a page key goes on meanwhile).
#include "screen_copy.h"

#include <string>

#include "engine/navigation.h"
#include "engine/printer_trouble.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/resident.h"

namespace zeb {

namespace {

constexpr int troubleRow = 23;
constexpr int troubleColumn = 6;
constexpr int troubleWidth = 70;

// The mode byte alone: the lesson puts back whatever mode it found.
void writeModeByte(Course& c, KeyboardMode mode)
{
    setResidentByte(c, modeByte, static_cast<uint8_t>(mode));
    traceEvent(c.machine, "mode", std::to_string(static_cast<int>(mode)));
}

void setAwaitedKey(Machine& m, AwaitedKey key)
{
    m.awaitedKey = key;
    markChanged(m);
}

// Until Shift+PrtSc or a navigation command; the keyboard mode is what it was afterwards.
void waitForPrintScreen(Course& c)
{
    Machine& m = c.machine;
    const auto keptMode = static_cast<KeyboardMode>(residentByte(c, modeByte));
    writeModeByte(c, KeyboardMode::printScreen);
    setResidentByte(c, printScreenFlagByte, 0);
    setAwaitedKey(m, AwaitedKey::printScreen);
    uint8_t flag = 0;
    while (flag == 0 && c.engine.navCommand == NavCommand::none) {
        pollCommand(c);
        flag = residentByte(c, printScreenFlagByte);
    }
    writeModeByte(c, keptMode);
    setAwaitedKey(m, AwaitedKey::none);
}

void printCopiedLines(Course& c, int copyLineCount)
{
    int row = firstCopiedRow;
    for (int line = 0; line < copyLineCount; ++line) {
        std::string text;
        for (int column = firstCopiedColumn; column <= lastCopiedColumn; ++column) {
            text += static_cast<char>(charAt(c.machine, row, column));
        }
        printerLine(c.machine, text);
        printerLine(c.machine, " ");
        row += 2;
    }
    endPrintout(c.machine); // the copy is on paper now, not at the end of the course
}

// Row 23 between the paper's edges: never copied (the copy takes the even rows), clear of the
// head. Reverse video, as the course's own words rather than the printout's; "" blanks it.
void showTroubleLine(Course& c, std::string_view text)
{
    std::string line(static_cast<size_t>(troubleWidth - static_cast<int>(text.size())) / 2, ' ');
    line += text;
    line.resize(troubleWidth, ' ');
    if (text.empty()) {
        writeLineAside(c, troubleRow, troubleColumn, line, c.engine.isMonochrome ? 7 : 14, 0);
    } else {
        writeLineAside(c, troubleRow, troubleColumn, line, 0, 7);
    }
}

} // namespace

void copyScreenToPrinter(Course& c, int copyLineCount)
{
    PrintoutWatch watch;
    for (;;) {
        waitForPrintScreen(c);
        if (c.engine.navCommand != NavCommand::none) return;
        showTroubleLine(c, "");
        int error = 0;
        try {
            printCopiedLines(c, copyLineCount);
            error = watchLatestPrintout(c.machine, watch);
        } catch (const ZebError& failure) {
            error = failure.number; // any printer failure: said, then the next request
        }
        // Handed to the print queue: its client tells how the copy went; a page key goes on
        // meanwhile, as after any copy.
        while (error == 0 && watch.number != 0 && c.engine.navCommand == NavCommand::none) {
            pollCommand(c);
            error = watchedPrintoutFailure(c.machine, watch);
        }
        if (error == 0) return;
        showTroubleLine(c, printerTroubleText(error));
    }
}

} // namespace zeb
