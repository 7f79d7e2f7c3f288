// Page tables and display units. The tables are read through the resident module's loader and
// never trusted: unit numbers outside the table simply draw nothing.
#include "pages.h"

#include "navigation.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/resident.h"
#include "platform/settings.h"

namespace zeb {

namespace {

std::string tableName(const Machine& m, int set, const char* kind)
{
    return "C" + std::to_string(set) + kind + "." + (isMonochrome(m) ? "MON" : "COL");
}

int setOfSection(const Course& c)
{
    return c.engine.section - 1;
}

} // namespace

std::string pageTableName(const Machine& m, int set)
{
    return tableName(m, set, "PGTBL");
}

std::string unitTableName(const Machine& m, int set)
{
    return tableName(m, set, "DUTBL");
}

void selectSectionTexts(Course& c)
{
    c.modules.words.command = 1;
    c.modules.words.argument = setOfSection(c);
    callTextModule(c.machine, c.modules);
    if (c.modules.words.argument != 0) {
        fatalStop(
            c, c.machine.dataDirectory + "/SCOREADU.CIM: no texts of set " + std::to_string(setOfSection(c)));
    }
}

void loadSectionTables(Course& c)
{
    int16_t flag = 0;
    const EngineState& e = c.engine;
    callLoader(c.machine, e.loaderSegment, e.loaderOffset, pageTableName(c.machine, setOfSection(c)),
        TableKind::pageTable, c.tables.pageTable, flag);
    const std::string unitName = unitTableName(c.machine, setOfSection(c));
    if (flag != 0) fatalStop(c);
    callLoader(
        c.machine, e.loaderSegment, e.loaderOffset, unitName, TableKind::unitTable, c.tables.unitTable, flag);
    if (flag != 0) fatalStop(c);
}

void drawPage(Course& c)
{
    drawPage(c, c.engine.page);
}

void drawPage(Course& c, int page)
{
    if (page < 1 || page * 10 > pageTableWords) return;
    for (int slot = 1; slot <= 10; ++slot) {
        const int unit = c.tables.pageTable[10 * (page - 1) + (slot - 1)];
        if (unit <= 0) break;
        c.tables.unitNumber = unit;
        loadUnit(c);
        drawUnit(c);
    }
}

void loadUnit(Course& c)
{
    ScreenParams& p = c.tables.params;
    const int unit = c.tables.unitNumber;
    p.unit = unit;
    if (unit < 1 || unit > unitTableRecords) {
        p.rows = 0; // nothing to draw for a unit the table lacks
        p.columns = 0;
        return;
    }
    const int16_t* record = &c.tables.unitTable[unitRecordWords * (unit - 1)];
    p.row = record[0];
    p.column = record[1];
    p.rows = record[2];
    p.columns = record[3];
    p.foreground = record[4];
    p.background = record[5];
}

void drawUnit(Course& c)
{
    c.tables.params.textSource = textModuleEntry;
    callDrawingModule(c.machine, c.modules, c.tables.params);
}

void prepareMessage(Course& c)
{
    loadUnit(c);
    const int rows = c.tables.params.rows;
    const int columns = c.tables.params.columns;
    c.modules.words.command = 255;
    c.modules.words.argument = c.tables.unitNumber - 1;
    callTextModule(c.machine, c.modules);
    const uint32_t offset = static_cast<uint32_t>(c.modules.words.command);
    const uint32_t segment = static_cast<uint32_t>(c.modules.words.argument);
    c.modules.words.command = 0;
    c.tables.messageLines.clear();
    for (int i = 0; i < rows && i < 5; ++i) {
        std::string line;
        for (int j = 0; j < columns; ++j) {
            line += static_cast<char>(peekByte(c.machine, segment, offset + i * columns + j));
        }
        c.tables.messageLines.push_back(line);
    }
}

void fatalStop(Course& c, const std::string& reason)
{
    clearScreen(c.machine);
    setKeyboardMode(c, KeyboardMode::navigationOnly);
    for (size_t i = 0; i < c.tables.messageLines.size(); ++i) {
        locate(c.machine, static_cast<int>(i) + 1, 1);
        printText(c.machine, c.tables.messageLines[i]);
    }
    traceEvent(c.machine, "fatal", "");
    // Nothing more happens: no keys are read, no commands taken, until the machine is left.
    try {
        for (;;) pollHost(c.machine);
    } catch (const RunEnded& ended) {
        throw FatalStopped{ended.exitStatus != 0 ? ended.exitStatus : fatalStopStatus,
            reason.empty() ? c.machine.lastFileProblem : reason};
    }
}

void setPageColours(Course& c)
{
    if (c.engine.isMonochrome) {
        setColor(c.machine, 7, 0, 0);
    } else {
        setColor(c.machine, 7, 1, 1);
    }
}

void showUnit(Course& c, int unit)
{
    c.tables.unitNumber = unit;
    loadUnit(c);
    drawUnit(c);
}

void drawRequest(
    Course& c, int row, int column, int rows, int columns, int unit, int foreground, int background)
{
    c.tables.params = {row, column, rows, columns, unit, foreground, background, c.tables.params.textSource};
    drawUnit(c);
}

} // namespace zeb
