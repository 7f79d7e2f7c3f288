// The title sequence. Table set 7 holds its screens: pages 1 and 2 the first screen (units 1 to
// 17 scroll away), pages 3 to 5 the second, page 6 the two messages (not an 80-column display; a
// course file that could not be loaded).
#include "title.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "navigation.h"
#include "pages.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "platform/speaker.h"
#include "waits.h"

namespace zeb {

namespace {

struct TuneNote {
    int note;
    float ticks;
};

// Notes 38 to 73 rising, quicker towards the top, then the end pair.
// clang-format off
constexpr std::array<TuneNote, 37> firstTune = {{
    {38, 6}, {39, 6}, {40, 5}, {41, 5}, {42, 5}, {43, 5}, {44, 5}, {45, 4}, {46, 4}, {47, 4},
    {48, 4}, {49, 4}, {50, 4}, {51, 4}, {52, 4}, {53, 4}, {54, 3}, {55, 3}, {56, 3}, {57, 3},
    {58, 3}, {59, 3}, {60, 3}, {61, 3}, {62, 3}, {63, 3}, {64, 3}, {65, 3}, {66, 3}, {67, 2},
    {68, 2}, {69, 2}, {70, 2}, {71, 2}, {72, 2}, {73, 5}, {1, 1},
}};
// clang-format on

// clang-format off
constexpr std::array<TuneNote, 76> secondTune = {{
    {55, 2}, {54, 2}, {54, 4}, {55, 2}, {54, 2}, {54, 4}, {55, 2}, {54, 2}, {54, 4}, {62, 4},
    {1, 4},  {62, 2}, {61, 2}, {59, 4}, {59, 2}, {57, 2}, {55, 4}, {55, 2}, {54, 2}, {52, 4},
    {52, 4}, {1, 4},  {54, 2}, {52, 2}, {52, 4}, {54, 2}, {52, 2}, {52, 4}, {54, 2}, {52, 2},
    {52, 4}, {61, 4}, {1, 4},  {61, 2}, {59, 2}, {58, 4}, {58, 2}, {55, 2}, {54, 4}, {54, 2},
    {52, 2}, {50, 4}, {50, 4}, {1, 4},  {62, 2}, {61, 2}, {61, 4}, {64, 4}, {58, 4}, {61, 4},
    {59, 4}, {54, 4}, {1, 4},  {62, 2}, {61, 2}, {61, 4}, {64, 4}, {58, 4}, {61, 4}, {59, 4},
    {62, 4}, {61, 2}, {59, 2}, {57, 2}, {55, 2}, {54, 4}, {46, 4}, {47, 4}, {49, 4}, {50, 4},
    {52, 2}, {50, 2}, {49, 4}, {47, 4}, {54, 4}, {1, 1},
}};
// clang-format on

// One picture row of the keyboard: scan code, column, columns.
struct KeyPlace {
    int scan;
    int column;
    int columns;
};

void placeRow(TitleState& title, int row, std::initializer_list<KeyPlace> keys)
{
    for (const KeyPlace& k : keys) title.keyboardRects[k.scan] = {row, k.column, 3, k.columns};
}

void placeStep(TitleState& title, int row, int firstScan, int lastScan, int firstColumn)
{
    for (int scan = firstScan; scan <= lastScan; ++scan) {
        title.keyboardRects[scan] = {row, firstColumn + 4 * (scan - firstScan), 3, 5};
    }
}

void drawPages(Course& c, int first, int last)
{
    for (int page = first; page <= last; ++page) {
        c.engine.page = page;
        drawPage(c);
    }
}

// Holds the screen until `seconds` have passed since the stopwatch started.
void holdUntil(Course& c, float seconds)
{
    updateStopwatch(c);
    while (c.waits.elapsedSeconds < seconds) updateStopwatch(c);
}

void unitOfPageSix(Course& c, int slot)
{
    c.tables.unitNumber = c.tables.pageTable[10 * 5 + (slot - 1)];
}

} // namespace

void fillNoteTable(TitleState& title)
{
    for (int note = 1; note <= 7; ++note) title.noteTable[note] = restFrequency;
    for (int note = 38; note <= 73; ++note) {
        title.noteTable[note] = static_cast<int>(std::round(36.8 * std::pow(2.0, (note - 6) / 12.0)));
    }
}

void fillKeyboardRects(TitleState& title)
{
    placeRow(title, 3, {{59, 1, 4}, {60, 4, 4}, {41, 8, 5}});
    placeStep(title, 3, 2, 13, 12);
    placeRow(title, 3, {{43, 60, 5}, {14, 64, 4}, {1, 68, 4}, {69, 71, 4}, {70, 74, 4}, {84, 77, 4}});
    placeRow(title, 5, {{61, 1, 4}, {62, 4, 4}, {15, 8, 6}});
    placeStep(title, 5, 16, 27, 13);
    placeRow(title, 5, {{28, 61, 7}, {71, 68, 4}, {72, 71, 4}, {73, 73, 4}, {55, 77, 4}});
    placeRow(title, 7, {{63, 1, 4}, {64, 4, 4}, {29, 8, 7}});
    placeStep(title, 7, 30, 40, 14);
    placeRow(title, 7, {{75, 68, 4}, {76, 71, 4}, {77, 74, 4}, {74, 77, 4}});
    placeRow(title, 9, {{65, 1, 4}, {66, 4, 4}, {42, 8, 9}});
    placeStep(title, 9, 44, 53, 16);
    placeRow(title, 9, {{54, 56, 12}, {79, 68, 4}, {80, 71, 4}, {81, 74, 4}, {78, 77, 4}});
    title.keyboardRects[78].rows = 5; // the keypad plus key is two keys high
    placeRow(
        title, 11, {{67, 1, 4}, {68, 4, 4}, {56, 8, 7}, {57, 18, 39}, {58, 60, 8}, {82, 68, 7}, {83, 74, 4}});
}

void playTitleTune(Course& c, TitleTune which)
{
    float gapFactor = 0.019f;
    int note = 0;
    float duration = 0;
    readSoundOff(c);
    const TuneNote* next = which == TitleTune::first ? firstTune.data() : secondTune.data();
    while ((note != 1 || duration != 1) && !c.engine.soundOff) {
        note = next->note;
        duration = next->ticks;
        ++next;
        tone(c.machine, c.title.noteTable[note], duration);
        if (which == TitleTune::first) {
            const float gap = 100 * gapFactor;
            gapFactor = gapFactor - 0.0005f;
            tone(c.machine, restFrequency, gap);
        } else {
            tone(c.machine, restFrequency, 1);
        }
        readSoundOff(c);
    }
}

void scrollTitle(Course& c)
{
    c.waits.waitSeconds = 0.06f;
    c.engine.page = 1;
    c.tables.unitNumber = c.tables.pageTable[0];
    loadUnit(c);
    const int referenceRow = c.tables.params.row;
    for (int i = 1; i <= referenceRow - 1; ++i) {
        for (int unit = 1; unit <= 17; ++unit) {
            c.tables.unitNumber = unit;
            loadUnit(c);
            c.tables.params.row -= i;
            drawUnit(c);
        }
        pause(c);
    }
    int shift = referenceRow;
    for (int i = 2; i <= 17; ++i) {
        for (int unit = i; unit <= 17; ++unit) {
            c.tables.unitNumber = unit;
            loadUnit(c);
            c.tables.params.row -= shift;
            drawUnit(c);
        }
        shift = shift + 1;
        pause(c);
    }
}

void titleSequence(Course& c)
{
    EngineState& e = c.engine;
    Machine& m = c.machine;
    e.section = 8;
    e.page = 1;
    selectSectionTexts(c);
    loadSectionTables(c);
    if (!isEightyColumn(m)) {
        unitOfPageSix(c, 1);
        prepareMessage(c);
        fatalStop(c, "the display is not an 80-column display");
    }
    setScreenMode(m, 0, 1, 0, 0);
    locate(m, 1, 1, 0);
    setPageColours(c);
    clearScreen(m);
    if (c.start.section == 0) {
        drawPages(c, 1, 2);
        c.waits.waitSeconds = 1;
        fillNoteTable(c.title);
        pause(c);
        startStopwatch(c);
        playTitleTune(c, TitleTune::first);
        holdUntil(c, 3);
        scrollTitle(c);
        pause(c);
        setColor(m, 7, 0, 0);
        clearScreen(m);
        drawPages(c, 3, 5);
        startStopwatch(c);
        playTitleTune(c, TitleTune::second);
        holdUntil(c, 5);
    } else {
        fillNoteTable(c.title);
    }
    fillKeyboardRects(c.title);
    std::copy_n(sectionPageCounts.begin(), e.sectionPages.size(), e.sectionPages.begin());
    e.lastSection = 8;
    e.firstSection = 1;
    e.navCommand = NavCommand::none;
    unitOfPageSix(c, 2);
    prepareMessage(c);
    setPrinterTimeout(m, 3);
    e.section = 1;
    e.page = 1;
    if (c.start.section != 0) {
        e.section = c.start.section;
        e.page = c.start.page;
    }
}

} // namespace zeb
