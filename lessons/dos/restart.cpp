// Restart, DATE, TIME and the banner, as DOS runs them when it starts without a start-up batch
// file. The calendar operations refuse a bad text with error 5; that refusal, and only that, is
// answered here with the prompt again.
#include "restart.h"

#include "diskettes.h"
#include "dos_window.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/resident.h"
#include "platform/settings.h"

namespace zeb {

namespace {

constexpr int answerColumn = 29; // behind "Enter new date:" and a blank
constexpr uint8_t ctrlHeld = 0x20;
constexpr uint8_t altHeld = 0x40;
constexpr int invalidDateUnit = 71;
constexpr int invalidTimeUnit = 72;
constexpr int timeExplanationUnit = 53;
constexpr int firstInstructionUnit = 54;

// The prompt and the learner's answer; false when a navigation command ended the typing.
bool readAnswer(Course& c, DosState& dos, std::string_view prompt)
{
    nextDosLine(c, dos);
    printLine(c.machine, prompt);
    dos.input.inputStartColumn = answerColumn;
    beginTyping(c, WaitingKeys::kept);
    readDosLine(c, dos);
    endTyping(c);
    return c.engine.navCommand == NavCommand::none;
}

// Runs `set` on the answer (or on the current value for an empty answer); false when the
// calendar refused it.
template <typename Set>
bool takeAnswer(Course& c, const std::string& answer, const std::string& current, Set set)
{
    try {
        set(c.machine, answer.empty() ? current : answer);
        return true;
    } catch (const ZebError& error) {
        if (error.number != illegalFunctionCall) throw;
        return false;
    }
}

void refuse(Course& c, DosState& dos, std::string_view message, int unit)
{
    clearLowerArea(c);
    nextDosLine(c, dos);
    printLine(c.machine, message);
    showFeedbackUnit(c, unit);
}

// DOS's first lines after a restart, then its prompt.
void writeBanner(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    if (dos.lastNavCommand == sectionEntered) drawFreshDosScreen(c, dos); // started on page 19
    nextDosLine(c, dos);
    printLine(m, "The ZEB Quillon DOS");
    nextDosLine(c, dos);
    printLine(m, bannerNotice);
    nextDosLine(c, dos);
    printLine(m, "               ");
    dos.dosPrompt = "A>";
    showDosPrompt(c, dos);
}

} // namespace

void restartPage(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    EngineState& e = c.engine;
    setColor(m, 7, e.isMonochrome ? 0 : 1);
    clearScreen(m);
    drawPage(c);
    beginTyping(c, WaitingKeys::flushed);
    dos.input.inputKey.clear();
    e.navCommand = NavCommand::none;
    // Many desktops keep Ctrl+Alt+Del for themselves: the hosts show the F12 key that gives it.
    m.awaitedKey = AwaitedKey::ctrlAltDel;
    markChanged(m);
    while (e.navCommand == NavCommand::none) {
        dos.input.inputKey = readKey(m);
        const std::string& key = dos.input.inputKey;
        // In keyboard mode typingWithDel the resident module hands Ctrl+Alt+Del over as the Del key
        // instead of restarting the machine; Ctrl and Alt are read from its key-state byte.
        if (key.size() == 2 && key[1] == deleteScan) {
            const uint8_t held = residentByte(c, keyStateByte);
            if ((held & ctrlHeld) != 0 && (held & altHeld) != 0) e.navCommand = NavCommand::nextPage;
        }
        dos.input.inputKey.clear();
        if (e.navCommand == NavCommand::none) pollCommand(c);
    }
    m.awaitedKey = AwaitedKey::none;
    markChanged(m);
    endTyping(c);
    dos.input.inputKey.clear();
}

void datePage(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    if (!c.engine.isMonochrome) setColor(m, 7, 1);
    clearScreen(m);
    setColor(m, 7, 0);
    drawPage(c);
    dos.input.inputRow = 0;
    dateCommand(c, dos);
}

void dateCommand(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    nextDosLine(c, dos);
    printLine(m, "Current date is " + dateText(m));
    for (;;) {
        if (!readAnswer(c, dos, "Enter new date:")) return;
        if (takeAnswer(c, dos.input.inputLine, dateText(m), setDate)) break;
        refuse(c, dos, "Invalid date", invalidDateUnit);
    }
    locate(m, 1, 1, 0);
    c.engine.navCommand = NavCommand::nextPage;
}

void timePage(Course& c, DosState& dos)
{
    // Started on this page: the date page's screen, with a fresh window, as if coming from it.
    if (dos.lastNavCommand == sectionEntered) drawFreshDosScreen(c, dos);
    clearLowerArea(c);
    showUnit(c, timeExplanationUnit);
    timeCommand(c, dos);
}

void timeCommand(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    nextDosLine(c, dos);
    // Every TIME step puts both diskettes back as they came: copies and formatting are gone.
    resetDiskettes(dos.diskettes);
    printLine(m, "Current time is " + timeText(m));
    for (;;) {
        if (!readAnswer(c, dos, "Enter new time:")) return;
        if (takeAnswer(c, dos.input.inputLine, timeText(m), setTime)) break;
        refuse(c, dos, "Invalid time", invalidTimeUnit);
    }
    c.engine.navCommand = NavCommand::nextPage;
}

void bannerPage(Course& c, DosState& dos)
{
    // Run again with no navigation since (an error explanation was taken away): DOS has started
    // already, so only the practice line goes on, under its instruction.
    if (dos.lastNavCommand != NavCommand::none) writeBanner(c, dos);
    c.tables.unitNumber = firstInstructionUnit;
    dos.lastNavCommand = NavCommand::none;
    commandPage(c, dos);
}

} // namespace zeb
