// Real time for the interactive hosts (window and terminal): the machine's clock runs on the
// host's monotonic clock from the moment the host starts, and an idle course is put to sleep
// until the next thing that can change what it sees. Relies on the machine record and on the
// tick clock (nextTickNanos) and the clock-driven speaker; knows nothing of SDL or terminals.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/machine.h"

namespace zeb {

// A poll that sees this many polls in a row without a change of the machine may sleep: the
// course is only spinning on one of its waits.
constexpr int idlePollsBeforeSleep = 3;

struct RealtimeClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool paused = false;
    int64_t pausedAtNanos = 0; // the machine time it stands at while paused
};

// Restarts the clock at zero.
void startRealtimeClock(RealtimeClock& clock);
// Nanoseconds since the clock started, less the time it stood still: the machine's time
// (Host::nowNanos).
int64_t realtimeNanos(const RealtimeClock& clock);
// Stops the machine's time (the terminal too small to show it, ...) and lets it go on again
// from where it stood.
void pauseRealtimeClock(RealtimeClock& clock);
void resumeRealtimeClock(RealtimeClock& clock);

// The machine time up to which an idle host may sleep: the next tick boundary, and, when the
// speaker runs on the clock (no audio device), the speaker's next event. A host also wakes for
// its input and for its own deadlines (blinking, the audio thread's wake-up); it takes the
// earliest of them. Never earlier than `nowNanos`.
int64_t idleWakeNanos(Machine& m, int64_t nowNanos, bool speakerOnClock);

// Whole milliseconds to wait from `nowNanos` until `deadlineNanos`, rounded up (waking a
// little late costs nothing; waking early only to wait again costs a spin), from 0 up to
// `maximumMillis`.
int waitMillis(int64_t nowNanos, int64_t deadlineNanos, int maximumMillis = 1000);

// Sleeps until `deadlineNanos` of the clock, for a host that has no event wait of its own.
void sleepUntil(const RealtimeClock& clock, int64_t deadlineNanos);

} // namespace zeb
