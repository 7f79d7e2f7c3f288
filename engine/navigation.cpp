// Navigation commands and their feedback. Commands come from the resident module's command byte;
// the read and the clearing happen in one step on the course's thread (see resident.cpp).
#include "navigation.h"

#include "platform/resident.h"
#include "platform/speaker.h"

namespace zeb {

uint8_t residentByte(Course& c, int distance)
{
    pollHost(c.machine);
    const EngineState& e = c.engine;
    return peekByte(c.machine, e.keyboardSegment, static_cast<uint16_t>(e.keyboardOffset - distance));
}

void setResidentByte(Course& c, int distance, uint8_t value)
{
    const EngineState& e = c.engine;
    const auto offset = static_cast<uint16_t>(e.keyboardOffset - distance);
    if (peekByte(c.machine, e.keyboardSegment, offset) != value) markChanged(c.machine);
    pokeByte(c.machine, e.keyboardSegment, offset, value);
}

void writeKeyboardMode(Course& c)
{
    setResidentByte(c, modeByte, static_cast<uint8_t>(c.engine.keyboardMode));
    traceEvent(c.machine, "mode", std::to_string(static_cast<int>(c.engine.keyboardMode)));
}

void setKeyboardMode(Course& c, KeyboardMode mode)
{
    c.engine.keyboardMode = mode;
    writeKeyboardMode(c);
}

void takeCommand(Course& c)
{
    const uint8_t posted = residentByte(c, commandByte);
    c.engine.navCommand = static_cast<NavCommand>(posted);
    if (posted > 0) {
        setResidentByte(c, commandByte, 0);
        traceEvent(c.machine, "cmd", std::to_string(posted));
    }
}

void readSoundOff(Course& c)
{
    c.engine.soundOff = residentByte(c, soundOffByte) != 0;
}

void pollCommand(Course& c)
{
    takeCommand(c);
    feedbackOfCommand(c);
}

void feedbackOfCommand(Course& c)
{
    switch (c.engine.navCommand) {
    case NavCommand::nextPage: feedbackNextPage(c); break;
    case NavCommand::nextSection: feedbackNextSection(c); break;
    case NavCommand::previousPage: feedbackPreviousPage(c); break;
    case NavCommand::previousSection: feedbackPreviousSection(c); break;
    default: break;
    }
}

void feedbackNextPage(Course& c)
{
    readSoundOff(c);
    if (!c.engine.soundOff) tone(c.machine, 75, 1);
    c.engine.navCommand = NavCommand::nextPage;
}

void feedbackNextSection(Course& c)
{
    readSoundOff(c);
    if (c.engine.soundOff) return;
    tone(c.machine, 150, 1.8);
    tone(c.machine, restFrequency, 0.5);
    tone(c.machine, 150, 1.5);
}

void feedbackPreviousPage(Course& c)
{
    readSoundOff(c);
    if (!c.engine.soundOff) tone(c.machine, 150, 1);
}

void feedbackPreviousSection(Course& c)
{
    readSoundOff(c);
    if (c.engine.soundOff) return;
    tone(c.machine, 150, 1.8);
    tone(c.machine, restFrequency, 0.5);
    tone(c.machine, 170, 1.5);
}

void nextPage(EngineState& e)
{
    if (e.section >= 1 && e.section <= 7 && e.page == e.sectionPages[e.section - 1]) {
        nextSection(e);
    } else {
        e.page = e.page + 1;
    }
}

void nextSection(EngineState& e)
{
    if (e.section != e.lastSection) {
        e.section = e.section + 1;
        e.sectionDone = true;
    }
    e.page = 1;
}

void previousPage(EngineState& e)
{
    if (e.page != 1) {
        e.page = e.page - 1;
    } else if (e.section != e.firstSection) {
        previousSection(e);
        e.page = e.section == 3 ? 9 : e.sectionPages[e.section - 1];
    }
}

void previousSection(EngineState& e)
{
    if (e.section != e.firstSection && e.page == 1) {
        e.section = e.section - 1;
        e.sectionDone = true;
    }
    e.page = 1;
}

void applyNavCommand(Course& c)
{
    EngineState& e = c.engine;
    switch (e.navCommand) {
    case NavCommand::nextPage: nextPage(e); break;
    case NavCommand::nextSection: nextSection(e); break;
    case NavCommand::previousPage: previousPage(e); break;
    case NavCommand::previousSection: previousSection(e); break;
    default: return;
    }
    const bool forwards = e.navCommand == NavCommand::nextPage || e.navCommand == NavCommand::nextSection;
    e.lastDirection = forwards ? 1 : -1;
    notePage(c);
}

void notePage(Course& c)
{
    EngineState& e = c.engine;
    if (e.section == e.tracedSection && e.page == e.tracedPage) return;
    e.tracedSection = e.section;
    e.tracedPage = e.page;
    c.machine.place = {e.section, e.page};
    markChanged(c.machine);
    traceEvent(c.machine, "page", std::to_string(e.section) + " " + std::to_string(e.page));
}

} // namespace zeb
