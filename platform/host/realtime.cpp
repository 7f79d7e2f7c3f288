// The real-time clock and the idle rule of the interactive hosts.
#include "realtime.h"

#include <algorithm>
#include <thread>

#include "platform/clock.h"
#include "platform/speaker.h"

namespace zeb {

void startRealtimeClock(RealtimeClock& clock)
{
    clock.start = std::chrono::steady_clock::now();
    clock.paused = false;
}

int64_t realtimeNanos(const RealtimeClock& clock)
{
    if (clock.paused) return clock.pausedAtNanos;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - clock.start)
        .count();
}

void pauseRealtimeClock(RealtimeClock& clock)
{
    if (clock.paused) return;
    clock.pausedAtNanos = realtimeNanos(clock);
    clock.paused = true;
}

void resumeRealtimeClock(RealtimeClock& clock)
{
    if (!clock.paused) return;
    clock.paused = false;
    clock.start = std::chrono::steady_clock::now() - std::chrono::nanoseconds(clock.pausedAtNanos);
}

int64_t idleWakeNanos(Machine& m, int64_t nowNanos, bool speakerOnClock)
{
    int64_t wake = nextTickNanos(m);
    if (speakerOnClock) {
        const int64_t tone = speakerNextEventNanos(m);
        if (tone >= 0) wake = std::min(wake, tone);
    }
    return std::max(wake, nowNanos);
}

int waitMillis(int64_t nowNanos, int64_t deadlineNanos, int maximumMillis)
{
    if (deadlineNanos <= nowNanos) return 0;
    const int64_t millis = (deadlineNanos - nowNanos + 999'999) / 1'000'000;
    return static_cast<int>(std::min<int64_t>(millis, maximumMillis));
}

void sleepUntil(const RealtimeClock& clock, int64_t deadlineNanos)
{
    std::this_thread::sleep_until(clock.start + std::chrono::nanoseconds(deadlineNanos));
}

} // namespace zeb
