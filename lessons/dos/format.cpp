// FORMAT B: and its picture. Each painted column clicks and waits a tenth of a second; the three
// sweeps take about seven seconds, during which navigation keys wait in the resident module.
#include "format.h"

#include "dos_window.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "platform/console.h"
#include "platform/speaker.h"

namespace zeb {

namespace {

constexpr int sweepRows = 9;
constexpr int sweepColumns = 23;
constexpr float columnSeconds = 0.1f;
constexpr int clickHz = 37;
constexpr int listColumnB = 54;

} // namespace

void formatCommand(Course& c, DosState& dos)
{
    nextDosWord(dos);
    const std::string drive = dos.dosWord.empty() ? "A:" : dos.dosWord;
    if (drive == "B:") {
        formatDriveB(c, dos);
    } else if (drive == "A:") {
        clearLowerArea(c);
        showUnit(c, 78);
        dos.dosErrorShown = 1;
    } else {
        nextDosLine(c, dos);
        clearLowerArea(c);
        printLine(c.machine, "Invalid drive specification");
        showFeedbackUnit(c, 75);
        dos.dosErrorShown = 1;
    }
}

void formatDriveB(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    std::string answer = "Y";
    while (answer == "Y") {
        clearLowerArea(c);
        showUnit(c, 80);
        showUnit(c, 126);
        if (listFilesOnPicture(c, dos.diskettes, "B", listColumnB) == 0) showUnit(c, 95);
        showUnit(c, 77);
        nextDosLine(c, dos);
        printLine(m, "Insert new diskette for drive " + std::string("B:"));
        nextDosLine(c, dos);
        printLine(m, "and strike any key when ready");
        nextDosLine(c, dos);
        waitAnyKey(c, dos);
        nextDosLine(c, dos);
        printLine(m, "Formatting ...");
        // Back to the start of that line: the longer line of the finished formatting is written
        // over it, in the column of every other line of the window.
        locate(m, dos.input.inputRow, dosTextColumn, 0);
        paintFormatUnit(c, 96);
        paintFormatUnit(c, 97);
        paintFormatUnit(c, 98);
        emptyDriveB(dos.diskettes);
        showUnit(c, 99);
        printLine(m, "Formatting ... Formatting complete");
        nextDosLine(c, dos);
        printLine(m, " 10240 bytes total disk space");
        nextDosLine(c, dos);
        printLine(m, " 10240 bytes available on diskette");
        nextDosLine(c, dos);
        printLine(m, "Format another (Y/N)?");
        answer = askYesNo(c, dos, 35);
    }
    if (c.engine.navCommand != NavCommand::none) return;
    clearLowerArea(c);
    showUnit(c, 101);
}

void paintFormatUnit(Course& c, int unit)
{
    c.tables.unitNumber = unit;
    loadUnit(c);
    const int row = c.tables.params.row;
    const int column = c.tables.params.column;
    for (int j = 0; j < sweepColumns; ++j) {
        for (int k = 0; k < sweepRows; ++k) {
            c.tables.params.row = row + k;
            c.tables.params.column = column + j;
            drawUnit(c);
        }
        readSoundOff(c);
        if (!c.engine.soundOff) tone(c.machine, clickHz, 1);
        pauseFor(c, columnSeconds);
    }
}

} // namespace zeb
