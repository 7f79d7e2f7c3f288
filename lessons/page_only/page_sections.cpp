// Sections 1, 2 and 8. A timed page turns with the same click as the next-page key by calling
// the next-page feedback itself, which also posts command 1 for the section loop to apply.
#include "page_sections.h"

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/startup.h"
#include "engine/waits.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/screen_modules.h"

namespace zeb {

namespace {

constexpr float blinkHalfPeriod = 0.5f;
constexpr float pairLimitSeconds = 15; // page 6 shows Alt+PgUp this long, then PgDn

enum class Shade { normal, reverse };

void drawRect(Course& c, const BlinkRect& r, Shade shade)
{
    const bool lit = shade == Shade::reverse;
    drawRequest(c, r.row, r.column, 3, r.columns, recolourUnit, lit ? 0 : 7, lit ? 7 : 0);
}

bool commandTaken(const Course& c)
{
    return c.engine.navCommand != NavCommand::none;
}

// Shows the page for `seconds` or until a command; when the time runs out, the page turns as
// if the learner had pressed the next-page key.
void timedPage(Course& c, float seconds)
{
    Machine& m = c.machine;
    c.waits.waitSeconds = seconds;
    setPageColours(c);
    clearScreen(m);
    drawPage(c);
    pauseOrCommand(c);
    if (!commandTaken(c)) feedbackNextPage(c);
}

// Until a command: normal, half a second, reverse, half a second. The key keeps the state it
// had when the command came.
void blinkOne(Course& c, const BlinkRect& r)
{
    while (!commandTaken(c)) {
        drawRect(c, r, Shade::normal);
        pauseOrCommand(c);
        if (commandTaken(c)) break;
        drawRect(c, r, Shade::reverse);
        pauseOrCommand(c);
    }
}

// One cycle of a pair: both normal, then both lit (B before A), half a second each.
void blinkPairCycle(Course& c, const BlinkRect& a, const BlinkRect& b)
{
    drawRect(c, a, Shade::normal);
    drawRect(c, b, Shade::normal);
    pauseOrCommand(c);
    if (commandTaken(c)) return;
    drawRect(c, b, Shade::reverse);
    drawRect(c, a, Shade::reverse);
    pauseOrCommand(c);
}

void blinkPair(Course& c, const BlinkRect& a, const BlinkRect& b)
{
    while (!commandTaken(c)) blinkPairCycle(c, a, b);
}

// Seconds since page 6's highlight began, by its own reading of the clock. A clock that steps
// back (midnight, a time set in the DOS practice) restarts the count rather than stretch it.
float secondsSinceHighlight(Course& c, PageSectionsState& s)
{
    const float now = clockSeconds(c.machine);
    if (now < s.highlightStart) s.highlightStart = now;
    return now - s.highlightStart;
}

void courseKeysPage(Course& c, PageSectionsState& s)
{
    Machine& m = c.machine;
    if (c.engine.page == 1) {
        setScreenMode(m, 0, 1, 0, 0);
        timedPage(c, 14);
        return;
    }
    clearScreen(m); // in the colours already current
    drawPage(c);
    c.waits.waitSeconds = blinkHalfPeriod;
    ScreenParams& p = c.tables.params;
    p.column = 74;
    p.rows = 3;
    p.columns = 4;
    p.unit = recolourUnit;
    pollCommand(c);
    while (!commandTaken(c)) {
        switch (c.engine.page) {
        case 2: blinkOne(c, pageDownRect); break;
        case 3: blinkOne(c, pageUpRect); break;
        case 4: blinkPair(c, pageUpRect, pageDownRect); break;
        case 5: blinkOne(c, altRect); break;
        case 6:
            s.highlightStart = clockSeconds(m);
            while (secondsSinceHighlight(c, s) < pairLimitSeconds && !commandTaken(c)) {
                blinkPairCycle(c, pageUpRect, altRect);
            }
            if (commandTaken(c)) break;
            // A cycle ends with the pair lit: put it out before PgDn takes over the blinking.
            drawRect(c, pageUpRect, Shade::normal);
            drawRect(c, altRect, Shade::normal);
            blinkOne(c, pageDownRect);
            break;
        case 7: blinkPair(c, pageDownRect, altRect); break;
        case 8: blinkOne(c, escRect); break;
        default: waitForCommand(c); break;
        }
    }
}

} // namespace

void introductionSection(Course& c)
{
    EngineState& e = c.engine;
    selectSectionTexts(c);
    loadSectionTables(c);
    e.sectionDone = false;
    while (!e.sectionDone) {
        // A command posted before the page (during the title, say) is taken here and applied
        // as soon as the page has been drawn: the timed page's wait ends at once on it.
        pollCommand(c);
        if (e.page == 1) {
            timedPage(c, 24);
        } else if (e.page == 2) {
            timedPage(c, 7);
        }
        applyNavCommand(c);
    }
    e.navCommand = NavCommand::none;
}

void courseKeysSection(Course& c, PageSectionsState& state)
{
    selectSectionTexts(c);
    loadSectionTables(c);
    runSectionPages(c, [&state](Course& course) { courseKeysPage(course, state); });
}

void closingPage(Course& c)
{
    EngineState& e = c.engine;
    Machine& m = c.machine;
    setKeyboardMode(c, KeyboardMode::navigationOnly);
    e.sectionDone = false;
    // The closing page is a page of section 7's set, kept loaded for it: going back lands in
    // section 7 without a reload.
    e.section = 7;
    e.page = e.sectionPages[6] + 5;
    // Reached forwards, the page finds section 7's tables still loaded; only a run that starts
    // here (--start 8) has to load them.
    if (c.modules.selectedSet != e.section - 1) {
        selectSectionTexts(c);
        loadSectionTables(c);
    }
    e.tablesKept = true;
    while (!e.sectionDone) {
        clearScreen(m); // in the colours section 7 left
        drawPage(c);
        waitForCommand(c);
        switch (e.navCommand) {
        case NavCommand::previousPage:
            e.page = e.sectionPages[6];
            e.sectionDone = true;
            break;
        case NavCommand::previousSection:
            e.page = 1;
            e.sectionDone = true;
            break;
        default: break; // next page and next section show this page again
        }
        e.navCommand = NavCommand::none;
    }
    setKeyboardMode(c, KeyboardMode::navigation);
}

} // namespace zeb
