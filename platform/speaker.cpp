// The speaker's tone queue. In foreground mode a tone waits for the one before it; in background
// mode it waits only while the queue is full. The player that drains the queue is either a real
// host's audio thread or speakerAdvance, driven by the machine's clock.
#include "speaker.h"

#include <cmath>
#include <cstdio>

#include "errors.h"
#include "music.h"

namespace zeb {

namespace {

// One tick is 65536 / 1193180 s, so 1/32 tick is 2048 / 1193180 s.
constexpr int64_t nanosPerSecond = 1'000'000'000;

void queueTone(Machine& m, const ToneEntry& entry)
{
    SpeakerState& s = m.speaker;
    if (s.musicMode == MusicMode::foreground) {
        while (speakerBusy(m)) pollHost(m);
    } else {
        for (;;) {
            {
                std::lock_guard guard(s.lock);
                if (static_cast<int>(s.queue.size()) < backgroundQueueRoom) break;
            }
            pollHost(m);
        }
    }
    {
        std::lock_guard guard(s.lock);
        s.queue.push_back(entry);
    }
    markChanged(m);
    pollHost(m); // lets the player start it now
}

} // namespace

int64_t thirtySecondsToNanos(int64_t thirtySeconds)
{
    return static_cast<int64_t>((static_cast<__int128>(thirtySeconds) * 2048 * nanosPerSecond) / 1193180);
}

std::string ticksText(int64_t thirtySeconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(thirtySeconds) / 32.0);
    std::string result = text;
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
    return result;
}

void tone(Machine& m, int frequencyHz, double ticks)
{
    if (frequencyHz < 37 || frequencyHz > 32767) raiseError(illegalFunctionCall);
    if (!(ticks >= 0) || ticks >= 65536) raiseError(illegalFunctionCall);
    if (ticks == 0) {
        {
            std::lock_guard guard(m.speaker.lock);
            m.speaker.queue.clear();
            m.speaker.sounding = false;
            ++m.speaker.stops; // the audio thread cuts what it still has to play
        }
        markChanged(m);
        traceEvent(m, "stop", "");
        return;
    }
    queueTone(m, {frequencyHz, static_cast<int64_t>(std::floor(ticks * 32))});
}

void playMusic(Machine& m, std::string_view music)
{
    traceEvent(m, "music", music);
    MusicDefaults defaults{m.speaker.octave, m.speaker.noteLength, m.speaker.tempo};
    const std::vector<MusicStep> steps = parseMusic(music, defaults);
    m.speaker.octave = defaults.octave;
    m.speaker.noteLength = defaults.noteLength;
    m.speaker.tempo = defaults.tempo;
    for (const MusicStep& step : steps) {
        if (step.kind == MusicStep::modeChange) {
            m.speaker.musicMode = step.mode;
        } else {
            queueTone(m, step.tone);
        }
    }
}

bool speakerBusy(Machine& m)
{
    std::lock_guard guard(m.speaker.lock);
    const bool busy = m.speaker.sounding || !m.speaker.queue.empty();
    if (busy) m.speakerRead = true; // the course may be waiting for the end of the last tone
    return busy;
}

int64_t queuedNanos(Machine& m)
{
    std::lock_guard guard(m.speaker.lock);
    int64_t thirtySeconds = 0;
    for (const ToneEntry& entry : m.speaker.queue) thirtySeconds += entry.thirtySeconds;
    return thirtySecondsToNanos(thirtySeconds);
}

void speakerAdvance(Machine& m, int64_t nowNanos)
{
    SpeakerState& s = m.speaker;
    for (;;) {
        ToneEntry started;
        {
            std::lock_guard guard(s.lock);
            int64_t startAt = nowNanos;
            if (s.sounding) {
                if (nowNanos < s.currentEndNanos) return;
                s.sounding = false;
                startAt = s.currentEndNanos; // the timeline stays exact
            }
            if (s.queue.empty()) return;
            s.current = s.queue.front();
            s.queue.pop_front();
            s.sounding = true;
            s.currentEndNanos = startAt + thirtySecondsToNanos(s.current.thirtySeconds);
            started = s.current;
        }
        markChanged(m);
        traceEvent(m, "tone", std::to_string(started.frequencyHz) + " " + ticksText(started.thirtySeconds));
    }
}

int64_t speakerNextEventNanos(Machine& m)
{
    std::lock_guard guard(m.speaker.lock);
    if (m.speaker.sounding) return m.speaker.currentEndNanos;
    return m.speaker.queue.empty() ? -1 : 0;
}

int64_t speakerNextStartNanos(Machine& m)
{
    std::lock_guard guard(m.speaker.lock);
    if (m.speaker.queue.empty()) return -1;
    return m.speaker.sounding ? m.speaker.currentEndNanos : 0;
}

} // namespace zeb
