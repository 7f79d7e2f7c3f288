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
    setKeyboardMode(c, KeyboardMode::navigation);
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
        c.sectionHandlers[e.section](c);
    }
}

void runSectionPages(Course& c, const std::function<void(Course&)>& runPage)
{
    EngineState& e = c.engine;
    e.sectionDone = false;
    while (!e.sectionDone) {
        runPage(c);
        if (e.navCommand != NavCommand::none) {
            applyNavCommand(c);
            e.navCommand = NavCommand::none;
        }
    }
}

} // namespace zeb
