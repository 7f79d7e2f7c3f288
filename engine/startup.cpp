// Start-up in its fixed order, then the section loop for ever.
#include "startup.h"

#include "navigation.h"
#include "pages.h"
#include "platform/console.h"
#include "platform/resident.h"
#include "platform/screen_modules.h"
#include "platform/settings.h"
#include "title.h"

namespace zeb {

namespace {

// A section whose lessons are not part of this build is passed through the way navigation
// reached it: on to the next section going forwards, back to the one before going backwards.
void passThrough(Course& c)
{
    EngineState& e = c.engine;
    if (e.lastDirection < 0 && e.section > e.firstSection) {
        const bool toLastPage = e.page != 1;
        e.section -= 1;
        e.page = toLastPage ? (e.section == 3 ? 9 : e.sectionPages[e.section - 1]) : 1;
    } else if (e.section < e.lastSection) {
        e.section += 1;
        e.page = 1;
    }
    pollHost(c.machine); // with nowhere left to go, the run still ends when the host says
}

} // namespace

void startUp(Course& c)
{
    Machine& m = c.machine;
    EngineState& e = c.engine;
    clearScreen(m);
    e.keyboardOffset = vectorOffset(m, 9);
    e.keyboardSegment = vectorSegment(m, 9);
    e.loaderOffset = vectorOffset(m, 0x68);
    e.loaderSegment = vectorSegment(m, 0x68);
    e.isMonochrome = isMonochrome(m) ? 1 : 0;
    e.keyboardMode = 1;
    writeKeyboardMode(c);
    loadScreenModules(m, c.modules);
    titleSequence(c);
    sectionLoop(c);
}

void sectionLoop(Course& c)
{
    EngineState& e = c.engine;
    for (;;) {
        flushKeys(c.machine);
        locate(c.machine, 1, 1, 0);
        notePage(c);
        const SectionHandler& handler = c.sectionHandlers[e.section];
        if (handler) {
            handler(c);
        } else {
            passThrough(c);
        }
    }
}

void runSectionPages(Course& c, const std::function<void(Course&)>& runPage)
{
    EngineState& e = c.engine;
    e.sectionDone = 0;
    while (e.sectionDone == 0) {
        runPage(c);
        if (e.navCommand != 0) {
            applyNavCommand(c);
            e.navCommand = 0;
        }
    }
}

} // namespace zeb
