// The stopwatch over clockSeconds and the four waits built on it. The waits poll; the host
// decides how to spend the time between polls.
#pragma once

#include "course.h"

namespace zeb {

void startStopwatch(Course& c);
void updateStopwatch(Course& c);
void pause(Course& c);
void pauseOrCommand(Course& c);
void waitForCommand(Course& c);
// Sets waitSeconds and pauses: the pair used all over the lessons.
void pauseFor(Course& c, float seconds);
void pauseOrCommandFor(Course& c, float seconds);

} // namespace zeb
