// Waits in seconds of the tick clock; every wait ends on a tick (about 0.055 s).
#include "waits.h"

#include "navigation.h"
#include "platform/clock.h"

namespace zeb {

void startStopwatch(Course& c)
{
    c.waits.stopwatchStart = clockSeconds(c.machine);
    c.waits.elapsedSeconds = clockSeconds(c.machine) - c.waits.stopwatchStart;
}

void updateStopwatch(Course& c)
{
    const float now = clockSeconds(c.machine);
    // The clock steps back by a day when the time service clears the midnight flag, and the
    // TIME practice may set an earlier time: keep the measurement running from where it was
    // instead of waiting a day.
    if (now < c.waits.stopwatchStart + c.waits.elapsedSeconds) {
        c.waits.stopwatchStart = now - c.waits.elapsedSeconds;
    }
    c.waits.elapsedSeconds = now - c.waits.stopwatchStart;
}

void pause(Course& c)
{
    startStopwatch(c);
    while (c.waits.elapsedSeconds < c.waits.waitSeconds) updateStopwatch(c);
}

void pauseOrCommand(Course& c)
{
    startStopwatch(c);
    while (c.waits.elapsedSeconds < c.waits.waitSeconds && c.engine.navCommand == NavCommand::none) {
        pollCommand(c);
        updateStopwatch(c);
    }
}

void waitForCommand(Course& c)
{
    while (c.engine.navCommand == NavCommand::none) pollCommand(c);
}

void pauseFor(Course& c, float seconds)
{
    c.waits.waitSeconds = seconds;
    pause(c);
}

void pauseOrCommandFor(Course& c, float seconds)
{
    c.waits.waitSeconds = seconds;
    pauseOrCommand(c);
}

} // namespace zeb
