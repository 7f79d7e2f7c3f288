// The section handler and pages 1 to 8. Pages 3 to 8 draw their words below the keyboard picture
// that page 2 left, light keys on it while they wait, and put the picture back as they go.
#include "keys_lesson_section.h"

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "keys_lesson_exploration.h"
#include "keys_lesson_screen.h"
#include "platform/console.h"
#include "platform/ports.h"
#include "platform/resident.h"

namespace zeb {

namespace {

// Character blinking on, by the attribute controller's mode register (colour adapters only).
void enableBlinking(Course& c)
{
    Machine& m = c.machine;
    clearScreen(m);
    (void)inPort(m, 0x3DA); // resets the controller's index/data toggle
    outPort(m, 0x3C0, 0x30); // mode control register, palette address source kept
    outPort(m, 0x3C1, 8); // text mode with blinking
}

// A page that clears the screen first: page 1, and page 2 with its keyboard picture.
void freshPage(Course& c)
{
    Machine& m = c.machine;
    setScreenMode(m, 0, 1, 0, 0);
    setPageColours(c);
    clearScreen(m);
    drawPage(c);
    waitForCommand(c);
}

// Pages 3 to 6 and 8: the page's words, the keys lit until a command, the picture put back.
void keysPage(Course& c, std::initializer_list<int> keys)
{
    clearKeyArea(c);
    drawPage(c);
    for (int scan : keys) highlightKey(c, scan);
}

void typewriterKeysPage(Course& c)
{
    clearKeyArea(c);
    drawPage(c);
    c.waits.waitSeconds = 0.04f;
    for (int row = 3; row <= 11; row += 2) {
        shadeRect(c, row, 8, 3, 60, KeyShade::lit);
        pause(c);
    }
}

// Page 7: Num Lock flashes, its light goes on and off, and the keypad pictures of pages 104
// and 103 take turns, every 2.25 seconds, until a command.
void numLockDemonstration(Course& c, SpecialKeysState& s)
{
    EngineState& e = c.engine;
    s.savedPage = e.page;
    clearKeyArea(c);
    drawPage(c);
    s.lockLights = 0;
    while (e.navCommand == NavCommand::none) {
        highlightKey(c, numLockScan);
        e.page = keypadOffPage;
        if (s.lockLights != 0) {
            s.lockLights = 0;
        } else {
            s.lockLights = numLight;
            e.page = keypadOnPage;
        }
        setLockLights(c, s);
        drawPage(c);
        pauseOrCommandFor(c, 0.25f);
        highlightKey(c, numLockScan);
        unhighlightKey(c, numLockScan);
        pauseOrCommandFor(c, 2);
    }
    s.lockLights = 0;
    setLockLights(c, s);
    restoreKeyboard(c);
    e.page = s.savedPage;
}

// A learner who starts on a page that draws over the keyboard picture sees what page 2 left.
void drawArrivalScreen(Course& c)
{
    Machine& m = c.machine;
    setScreenMode(m, 0, 1, 0, 0);
    setPageColours(c);
    clearScreen(m);
    restoreKeyboard(c);
}

} // namespace

void runSpecialKeysPage(Course& c, SpecialKeysState& s)
{
    switch (c.engine.page) {
    case 1:
    case 2: freshPage(c); return;
    case 3: typewriterKeysPage(c); break;
    case 4:
        keysPage(c, {28});
        shadeEnterLowerPart(c, KeyShade::lit);
        break;
    case 5:
        keysPage(c, {});
        highlightFunctionBlock(c);
        break;
    case 6: keysPage(c, {15, 72, 75, 77, 80}); break;
    case 7: numLockDemonstration(c, s); return;
    case 8:
        keysPage(c, {69, 70, 29, 56, 58});
        s.lockLights = numLight | scrollLight | capsLight; // they stay on when the page is left
        setLockLights(c, s);
        break;
    default: keyExploration(c, s); return;
    }
    waitForCommand(c);
    restoreKeyboard(c);
}

void specialKeysSection(Course& c, SpecialKeysState& s)
{
    EngineState& e = c.engine;
    selectSectionTexts(c);
    loadSectionTables(c);
    s = SpecialKeysState{};
    // Section 4 leaves its own colours; the clearings below are in the section's.
    setPageColours(c);
    if (!e.isMonochrome) enableBlinking(c);
    if (e.page > specialKeysPages) e.page = specialKeysPages;
    if (e.page != 1 && e.page != 2 && e.page != 9) drawArrivalScreen(c);
    e.sectionDone = false;
    while (!e.sectionDone) {
        pollCommand(c);
        runSpecialKeysPage(c, s);
        applyNavCommand(c);
        e.navCommand = NavCommand::none;
    }
    // The lesson set the lights by hand (page 8 leaves all three on): the rest of the course
    // shows the lock states again.
    s.lockLights = lockStateLights(c.machine);
    if (c.machine.ports.lockLights != s.lockLights) setLockLights(c, s);
}

} // namespace zeb
