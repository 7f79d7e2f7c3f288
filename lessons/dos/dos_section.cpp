// The DOS section's pages. The section loop below does not poll: every page handler waits for a
// navigation command (or ends with one set) before it returns; a handler that returns without
// one is simply run again, which is how the practice pages take an error explanation away.
#include "dos_section.h"

#include <string>

#include "dos_window.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "platform/console.h"
#include "platform/speaker.h"
#include "restart.h"

namespace zeb {

namespace {

constexpr int restingUnit = 15; // the demonstration area at rest, drawn on leaving
constexpr int drivesHeadingUnit = 33; // pages 7 to 9; page 8 keeps the one page 7 or 9 drew

bool isPageKey(NavCommand command)
{
    return command == NavCommand::nextPage || command == NavCommand::previousPage;
}

void pageColours(Course& c)
{
    setColor(c.machine, 7, c.engine.isMonochrome ? 0 : 1);
}

void beep(Course& c, int frequencyHz)
{
    if (!c.engine.soundOff) tone(c.machine, frequencyHz, 1);
}

// Steps 2.2 and 2.3 of the slide: the middle and the bottom of the diskette one column on.
void slideLowerParts(Course& c, DosState& dos)
{
    showUnitShifted(c, 23, dos.slideStep);
    readSoundOff(c);
    beep(c, 70);
    pauseFor(c, 0.1f);
    showUnitShifted(c, 24, dos.slideStep);
    dos.slideStep += 1;
}

} // namespace

void dosSection(Course& c, DosState& dos)
{
    EngineState& e = c.engine;
    selectSectionTexts(c);
    loadSectionTables(c);
    dos = DosState{};
    resetDiskettes(dos.diskettes);
    e.sectionDone = false;
    while (!e.sectionDone) {
        runDosPage(c, dos);
        applyNavCommand(c);
        dos.lastNavCommand = e.navCommand;
        e.navCommand = NavCommand::none;
    }
    locate(c.machine, keep, keep, 0);
}

void runDosPage(Course& c, DosState& dos)
{
    switch (c.engine.page) {
    case 1:
    case 12:
    case 13:
    case 15: plainDosPage(c); return;
    case 2:
    case 3:
    case 4:
    case 5: titledDosPage(c); return;
    case 6: pageSix(c, dos); return;
    case 7: threePictureCycle(c, dos); return;
    case 8: slidePage(c, dos); return;
    case 9: alternatingPage(c, dos, {65, 66}, {31, 32}, 0.5f); return;
    case 10:
    case 11: alternatingPage(c, dos, {89, 91}, {92, 94}, 0.5f); return;
    case 14: enterKeyPage(c); return;
    case 16: restartPage(c, dos); return;
    case 17: datePage(c, dos); return;
    case 18: timePage(c, dos); return;
    case 19: bannerPage(c, dos); return;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: commandPage(c, dos); return;
    default:
        // A page the table has and this switch does not: a fault of the course, stopped where
        // it shows rather than taken for a command page.
        fatalStop(c, "section 6 has no page " + std::to_string(c.engine.page));
    }
}

void plainDosPage(Course& c)
{
    pageColours(c);
    clearScreen(c.machine);
    drawPage(c);
    waitForCommand(c);
}

void titledDosPage(Course& c)
{
    Machine& m = c.machine;
    setScreenMode(m, 0, 1, 0, 0);
    setPageColours(c);
    clearScreen(m);
    showUnit(c, 127);
    showUnit(c, 128);
    showUnit(c, 129);
    drawPage(c);
    waitForCommand(c);
}

void pageSix(Course& c, DosState& dos)
{
    if (dos.lastNavCommand == NavCommand::nextPage) {
        plainDosPage(c);
        return;
    }
    // Back from page 7: only the demonstration areas are drawn again.
    clearDemoAreas(c);
    drawPage(c);
    waitForCommand(c);
}

void threePictureCycle(Course& c, DosState& dos)
{
    EngineState& e = c.engine;
    clearDemoAreas(c);
    drawPage(c);
    while (e.navCommand == NavCommand::none) {
        dos.cycleDone = false;
        showUnit(c, 68);
        pauseOrCommandFor(c, 1);
        if (e.navCommand == NavCommand::none) {
            showUnit(c, 69);
            pauseOrCommandFor(c, 1);
            if (e.navCommand == NavCommand::none) {
                showUnit(c, 70);
                pauseOrCommandFor(c, 1);
                dos.cycleDone = true;
            }
        }
        showUnit(c, restingUnit);
    }
}

void slidePage(Course& c, DosState& dos)
{
    EngineState& e = c.engine;
    if (dos.lastNavCommand == sectionEntered) showUnit(c, drivesHeadingUnit); // started here
    clearDemoAreas(c);
    for (int unit = 21; unit <= 24; ++unit) showUnit(c, unit);
    dos.slideStep = 1;
    while (dos.slideStep < 20 && e.navCommand == NavCommand::none) {
        showUnitShifted(c, 22, dos.slideStep);
        readSoundOff(c);
        beep(c, 60);
        slideLowerParts(c, dos);
        pauseOrCommandFor(c, 0.3f);
    }
    if (e.navCommand != NavCommand::none) return;
    showUnit(c, 60);
    pauseOrCommandFor(c, 1);
    if (e.navCommand != NavCommand::none) return;
    beep(c, 60); // the sound-off byte as read last
    slideLowerParts(c, dos);
    pauseOrCommand(c); // the 0.1 second left by the step
    if (e.navCommand != NavCommand::none) return;
    showUnit(c, 61);
    pauseOrCommandFor(c, 0.1f);
    if (e.navCommand != NavCommand::none) return;
    showUnit(c, 62);
    showUnit(c, 25);
    showUnit(c, 26);
    alternateUnits(c, {63, 63}, {64, 64}, 1);
}

void alternatingPage(Course& c, DosState& dos, UnitRange firstPicture, UnitRange secondPicture, float seconds)
{
    const int page = c.engine.page;
    // Page 12's screen differs everywhere: coming back from it, start from a clear screen.
    if ((page == 10 || page == 11) && dos.lastNavCommand == NavCommand::previousPage) clearScreen(c.machine);
    clearDemoAreas(c);
    drawPage(c);
    alternateUnits(c, firstPicture, secondPicture, seconds);
}

void alternateUnits(Course& c, UnitRange firstPicture, UnitRange secondPicture, float seconds)
{
    EngineState& e = c.engine;
    while (e.navCommand == NavCommand::none) {
        for (int n = firstPicture.first; n <= firstPicture.last; ++n) showUnit(c, n);
        if (e.navCommand == NavCommand::none) pauseOrCommandFor(c, seconds);
        for (int n = secondPicture.first; n <= secondPicture.last; ++n) showUnit(c, n);
        if (e.navCommand == NavCommand::none) pauseOrCommandFor(c, seconds);
    }
    if (isPageKey(e.navCommand)) showUnit(c, restingUnit);
}

void enterKeyPage(Course& c)
{
    EngineState& e = c.engine;
    clearScreen(c.machine);
    drawPage(c);
    showUnit(c, 124);
    while (e.navCommand == NavCommand::none) {
        for (int n = 104; n <= 106; ++n) showUnit(c, n);
        if (e.navCommand == NavCommand::none) pauseOrCommandFor(c, 0.3f);
        for (int n = 107; n <= 109; ++n) showUnit(c, n);
        if (e.navCommand == NavCommand::none) pauseOrCommandFor(c, 0.3f);
    }
}

void clearDemoAreas(Course& c)
{
    drawRequest(c, 5, 43, 12, 37, blankUnit, 7, 1);
    drawRequest(c, 17, 1, 9, 80, blankUnit, 7, 1);
}

void showUnitShifted(Course& c, int unit, int k)
{
    c.tables.unitNumber = unit;
    loadUnit(c);
    c.tables.params.column -= k;
    drawUnit(c);
}

} // namespace zeb
