// The screen copy. Only the printing itself is guarded: any printer failure there (time-out,
// fault, no paper, no device) ends the attempt silently, and the learner presses Shift+PrtSc
// again; the next attempt prints every line from the first.
#include "screen_copy.h"

#include <string>

#include "engine/navigation.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/resident.h"

namespace zeb {

namespace {

constexpr uint8_t printScreenMode = 5;

void writeModeByte(Course& c, uint8_t mode)
{
    setResidentByte(c, modeByte, mode);
    traceEvent(c.machine, "mode", std::to_string(mode));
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
    const uint8_t keptMode = residentByte(c, modeByte);
    writeModeByte(c, printScreenMode);
    setResidentByte(c, printScreenFlagByte, 0);
    setAwaitedKey(m, AwaitedKey::printScreen);
    uint8_t flag = 0;
    while (flag == 0 && c.engine.navCommand == 0) {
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

} // namespace

void copyScreenToPrinter(Course& c, int copyLineCount)
{
    for (;;) {
        waitForPrintScreen(c);
        if (c.engine.navCommand != 0) return;
        try {
            printCopiedLines(c, copyLineCount);
            return;
        } catch (const ZebError&) {
            // Any printer failure: wait for the next request.
        }
    }
}

} // namespace zeb
