// The audio thread's player of the tone queue: the timeline and the sound, without a device
// (audio.cpp opens the SDL device around it; another host may pull the samples itself).
//
// The timeline. Samples are counted from the device's start. A tone's exact bounds are kept in
// units of 1/1193180 sample (the tick's own denominator), so that back-to-back tones carry the
// fraction and every duration is exact to the sample. A callback renders samples [P, P + B); a
// tone that ends before P + B + lookahead counts as finished now (speakerBusy reads false), and
// the entry that follows it, queued by the course before the next callback, still starts exactly
// at that end. The lookahead is two buffers, so the course has at least two callback periods to
// answer. An entry taken while the speaker is quiet starts at P, the next sample to be played.
// tone(f, 0) bumps the speaker's stop count; a callback that sees it moved drops every entry it
// has taken, so that the tail of a tone already counted as finished is cut as well: the sound
// ramps down from P.
//
// The sound. A square wave made of its odd harmonics below 0.45 of the sample rate (tables built
// once, by harmonic count), read with a phase accumulator, so that the phase runs on across
// tones. A 2 ms linear ramp starts at every start and every stop; since both ramps lie after
// their boundary, a tone measured at half amplitude keeps its exact length. Frequencies above
// the audible band, the rest value 32767 among them, are silence.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "audio.h"
#include "platform/speaker.h"

namespace zeb {

namespace {

constexpr int64_t ticksDenominator = 1193180; // one 1/32 tick is 2048 / 1193180 s
constexpr int tableBits = 13;
constexpr int tableSize = 1 << tableBits; // samples of one period
constexpr double highestHarmonicShare = 0.45; // of the sample rate
constexpr int lowestFrequencyHz = 37; // the lowest tone a program may ask for
constexpr double fullVolumeAmplitude = 0.3;
constexpr int segmentCapacity = 64;
constexpr int startedCapacity = 64;

using Exact = __int128; // sample x ticksDenominator

struct Segment {
    int frequencyHz = 0;
    int64_t startSample = 0;
    int64_t endSample = 0; // first sample after the tone
};

int64_t ceilSamples(Exact exact)
{
    return static_cast<int64_t>((exact + ticksDenominator - 1) / ticksDenominator);
}

} // namespace

struct AudioRenderer {
    Machine* machine = nullptr;
    AudioSettings settings{};
    int lookaheadFrames = 2 * audioBufferFrames;
    int rampFrames = 96;

    // Band-limited square waves by number of odd harmonics, each tableSize + 1 values.
    std::vector<int> tableHarmonics;
    std::vector<float> tables;

    // Timeline, touched by the audio thread only.
    int64_t renderedSamples = 0; // P: the next sample to render
    Exact lastEndExact = -1; // end of the last entry taken, -1 when none
    uint64_t seenStops = 0; // the speaker's stop count as the last callback saw it
    std::array<Segment, segmentCapacity> segments{};
    int segmentHead = 0;
    int segmentCount = 0;

    // The voice.
    double phase = 0; // 0..1 of a period
    double phaseStep = 0;
    const float* table = nullptr;
    int voiceFrequencyHz = 0;
    float gain = 0; // the ramp, 0..1
    float amplitude = 0;

    // For the course's thread: started tones (guarded by the speaker's lock) and a change flag.
    std::array<ToneEntry, startedCapacity> started{};
    int startedCount = 0;
    std::atomic<bool> changed{false};
};

namespace {

void buildTables(AudioRenderer& r)
{
    const int sampleRate = r.settings.sampleRate;
    const double highestHz = highestHarmonicShare * sampleRate;
    const int mostHarmonics = std::max(1, static_cast<int>((highestHz / lowestFrequencyHz + 1) / 2));
    // Harmonic counts about 20% apart: a tone uses the largest table it may, so it loses at
    // most the top fifth of its harmonics, all of them high above 10 kHz for the low notes.
    for (int count = 1; count <= mostHarmonics; count = std::max(count + 1, static_cast<int>(count * 1.2))) {
        r.tableHarmonics.push_back(count);
    }
    std::vector<float> sine(tableSize);
    for (int i = 0; i < tableSize; ++i) {
        sine[i] = static_cast<float>(std::sin(2 * M_PI * i / tableSize));
    }
    r.tables.assign(r.tableHarmonics.size() * (tableSize + 1), 0.0f);
    std::vector<double> sum(tableSize, 0.0);
    size_t next = 0;
    for (int k = 0; k < mostHarmonics && next < r.tableHarmonics.size(); ++k) {
        const int harmonic = 2 * k + 1;
        const double weight = 4 / (M_PI * harmonic);
        for (int i = 0; i < tableSize; ++i) {
            sum[i] += weight * sine[(static_cast<int64_t>(harmonic) * i) & (tableSize - 1)];
        }
        if (k + 1 == r.tableHarmonics[next]) {
            float* table = &r.tables[next * (tableSize + 1)];
            for (int i = 0; i < tableSize; ++i) table[i] = static_cast<float>(sum[i]);
            table[tableSize] = table[0];
            ++next;
        }
    }
}

bool audible(const AudioRenderer& r, int frequencyHz)
{
    return frequencyHz > 0 && frequencyHz < restFrequency &&
        frequencyHz <= highestHarmonicShare * r.settings.sampleRate;
}

void tuneVoice(AudioRenderer& r, int frequencyHz)
{
    r.voiceFrequencyHz = frequencyHz;
    r.phaseStep = static_cast<double>(frequencyHz) / r.settings.sampleRate;
    const double harmonicsAllowed = (highestHarmonicShare * r.settings.sampleRate / frequencyHz + 1) / 2;
    size_t index = 0;
    while (index + 1 < r.tableHarmonics.size() && r.tableHarmonics[index + 1] <= harmonicsAllowed) {
        ++index;
    }
    r.table = &r.tables[index * (tableSize + 1)];
}

// Takes finished and waiting entries of the queue up to the lookahead; under the speaker's lock.
bool advanceQueue(AudioRenderer& r, int frames)
{
    SpeakerState& s = r.machine->speaker;
    const int64_t first = r.renderedSamples;
    const Exact firstExact = static_cast<Exact>(first) * ticksDenominator;
    const Exact horizon = static_cast<Exact>(first + frames + r.lookaheadFrames) * ticksDenominator;
    bool changed = false;
    if (s.stops != r.seenStops) {
        // tone(f, 0): what was still to come goes at once, a tail the course no longer counts
        // as sounding included. `sounding` cannot tell: it is already false for such a tail.
        r.seenStops = s.stops;
        r.segmentCount = 0;
        r.lastEndExact = -1;
    }
    for (;;) {
        if (s.sounding) {
            if (r.lastEndExact > horizon) break;
            s.sounding = false;
            changed = true;
        }
        if (s.queue.empty() || r.segmentCount == segmentCapacity) break;
        const ToneEntry entry = s.queue.front();
        s.queue.pop_front();
        const Exact start = r.lastEndExact >= firstExact ? r.lastEndExact : firstExact;
        const Exact end = start + static_cast<Exact>(entry.thirtySeconds) * 2048 * r.settings.sampleRate;
        Segment& segment = r.segments[(r.segmentHead + r.segmentCount) % segmentCapacity];
        segment = {entry.frequencyHz, ceilSamples(start), ceilSamples(end)};
        ++r.segmentCount;
        r.lastEndExact = end;
        s.current = entry;
        s.sounding = true;
        if (r.startedCount < startedCapacity) r.started[r.startedCount++] = entry;
        changed = true;
    }
    return changed;
}

void renderSamples(AudioRenderer& r, float* out, int frames)
{
    const float rampStep = 1.0f / static_cast<float>(r.rampFrames);
    for (int i = 0; i < frames; ++i) {
        const int64_t sample = r.renderedSamples + i;
        while (r.segmentCount > 0 && r.segments[r.segmentHead].endSample <= sample) {
            r.segmentHead = (r.segmentHead + 1) % segmentCapacity;
            --r.segmentCount;
        }
        bool on = false;
        if (r.segmentCount > 0) {
            const Segment& segment = r.segments[r.segmentHead];
            if (segment.startSample <= sample && audible(r, segment.frequencyHz)) {
                on = true;
                if (r.gain == 0) r.phase = 0; // from silence: every start alike
                if (segment.frequencyHz != r.voiceFrequencyHz) tuneVoice(r, segment.frequencyHz);
            }
        }
        r.gain = on ? std::min(1.0f, r.gain + rampStep) : std::max(0.0f, r.gain - rampStep);
        if (r.gain == 0 || r.table == nullptr) {
            out[i] = 0;
            continue;
        }
        const double position = r.phase * tableSize;
        const int index = static_cast<int>(position);
        const float fraction = static_cast<float>(position - index);
        const float value = r.table[index] + (r.table[index + 1] - r.table[index]) * fraction;
        out[i] = r.amplitude * r.gain * value;
        r.phase += r.phaseStep;
        if (r.phase >= 1) r.phase -= 1;
    }
    r.renderedSamples += frames;
}

void renderBuffer(AudioRenderer& r, float* out, int frames)
{
    bool changed = false;
    {
        std::lock_guard guard(r.machine->speaker.lock);
        changed = advanceQueue(r, frames);
    }
    renderSamples(r, out, frames);
    if (changed) {
        r.changed.store(true, std::memory_order_release);
        if (r.settings.wake) r.settings.wake(r.settings.wakeContext);
    }
}
} // namespace

AudioDevice::AudioDevice() = default;

// closeAudio is the device's own (audio.cpp for SDL's).
AudioDevice::~AudioDevice()
{
    closeAudio(*this);
}

void prepareAudioTimeline(Machine& m, const AudioSettings& settings, AudioDevice& device)
{
    auto r = std::make_unique<AudioRenderer>();
    r->machine = &m;
    r->settings = settings;
    r->settings.sampleRate = std::max(8000, settings.sampleRate);
    r->settings.bufferFrames = std::clamp(settings.bufferFrames, 64, 8192);
    r->lookaheadFrames = 2 * r->settings.bufferFrames;
    r->rampFrames = std::max(1, static_cast<int>(std::lround(audioRampSeconds * r->settings.sampleRate)));
    r->amplitude = static_cast<float>(fullVolumeAmplitude * std::clamp(settings.volume, 0, 100) / 100);
    buildTables(*r);
    device.preparedTimeline = std::move(r);
}

void startPreparedTimeline(Machine& m, AudioDevice& device, int64_t nowNanos)
{
    AudioRenderer& r = *device.preparedTimeline;
    {
        std::lock_guard guard(m.speaker.lock);
        SpeakerState& s = m.speaker;
        r.seenStops = s.stops; // stops before the start have nothing to cut
        if (nowNanos >= 0 && s.sounding && s.currentEndNanos > nowNanos) {
            // The tone the clock started sounds on for the rest of its length, from the first
            // sample on; what the queue holds follows it exactly at its end.
            const Exact rest = static_cast<Exact>(s.currentEndNanos - nowNanos) * r.settings.sampleRate *
                ticksDenominator / 1'000'000'000;
            r.segments[0] = {s.current.frequencyHz, 0, ceilSamples(rest)};
            r.segmentCount = 1;
            r.lastEndExact = rest;
        } else {
            // A tone the clock player had started ends here; the queue plays on the audio timeline.
            s.sounding = false;
        }
    }
    device.renderer = std::move(device.preparedTimeline);
}

void startAudioTimeline(Machine& m, const AudioSettings& settings, AudioDevice& device)
{
    prepareAudioTimeline(m, settings, device);
    startPreparedTimeline(m, device, -1);
}

void renderAudio(AudioDevice& device, float* out, int frames)
{
    if (device.renderer) renderBuffer(*device.renderer, out, frames);
}

bool audioTimelineQuiet(AudioDevice& device)
{
    if (!device.renderer) return false;
    AudioRenderer& r = *device.renderer;
    std::lock_guard guard(r.machine->speaker.lock);
    const SpeakerState& s = r.machine->speaker;
    return r.segmentCount == 0 && r.gain == 0 && s.queue.empty() && !s.sounding && s.stops == r.seenStops;
}

void skipQuietAudio(AudioDevice& device, int64_t frames)
{
    if (device.renderer && frames > 0) device.renderer->renderedSamples += frames;
}

bool audioIsOpen(const AudioDevice& device)
{
    return device.renderer != nullptr;
}

bool audioPoll(Machine& m, AudioDevice& device, int64_t nowNanos)
{
    if (device.takeOver) device.takeOver(m, device, nowNanos);
    if (!device.renderer) {
        const int64_t due = speakerNextEventNanos(m);
        if (due < 0 || due > nowNanos) return false;
        speakerAdvance(m, nowNanos);
        return true;
    }
    AudioRenderer& r = *device.renderer;
    if (!r.changed.exchange(false, std::memory_order_acquire)) return false;
    std::array<ToneEntry, startedCapacity> started;
    int count = 0;
    {
        std::lock_guard guard(m.speaker.lock);
        count = r.startedCount;
        std::copy_n(r.started.begin(), count, started.begin());
        r.startedCount = 0;
    }
    for (int i = 0; i < count; ++i) {
        traceEvent(
            m, "tone", std::to_string(started[i].frequencyHz) + " " + ticksText(started[i].thirtySeconds));
    }
    markChanged(m);
    return true;
}

void stopAudioTimeline(AudioDevice& device)
{
    if (device.renderer) {
        // The clock takes over what is still to come: an entry counted as sounding ends now.
        std::lock_guard guard(device.renderer->machine->speaker.lock);
        device.renderer->machine->speaker.sounding = false;
    }
    device.renderer.reset();
    device.preparedTimeline.reset();
}

const AudioSettings& audioTimelineSettings(const AudioDevice& device)
{
    return device.renderer->settings;
}

const AudioSettings& preparedTimelineSettings(const AudioDevice& device)
{
    return device.preparedTimeline->settings;
}

} // namespace zeb
