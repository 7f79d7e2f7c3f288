// The page's audio device: the speaker's timeline (audio_timeline.cpp) rendered on the course's
// thread in chunks, a little ahead of the page's audio clock, each chunk that is not silence
// handed to Web Audio to start at its exact frame. The timeline's sample 0 plays at the audio
// clock's frame audioStartFrame, so every tone keeps its length to the sample. A page that falls
// behind (a throttled tab) drops what it could not play in time, rather than play it late. While
// the speaker is quiet nothing is rendered and the host does not wake for sound.
//
// A browser lets a page sound only after a gesture: the page asks for the device at its first
// key or click (zebPageSound), and until then the speaker runs on the clock, in silence.
#include <algorithm>

#include "web_host.h"
#include "web_page.h"

namespace zeb {

namespace {

constexpr int chunkFrames = 1024; // 21 ms at 48 kHz
constexpr int leadChunks = 3; // rendered ahead of the audio clock
constexpr int refillChunks = 2; // the host wakes to render when less than this is ahead
constexpr int64_t restAfterNanos = 2'000'000'000; // a speaker quiet this long lets the audio rest

bool chunkIsSilent(const std::vector<float>& chunk)
{
    return std::all_of(chunk.begin(), chunk.end(), [](float sample) { return sample == 0; });
}

} // namespace

bool openAudio(Machine& m, const AudioSettings& settings, AudioDevice& device)
{
    closeAudio(device);
    device.error.clear();
    const int rate = pageAudioStart();
    if (rate <= 0) {
        device.error = "no sound: this browser has no Web Audio";
        return false;
    }
    AudioSettings timeline = settings;
    timeline.sampleRate = rate;
    timeline.bufferFrames = chunkFrames;
    startAudioTimeline(m, timeline, device);
    device.deviceId = 1;
    return true;
}

void closeAudio(AudioDevice& device)
{
    if (device.deviceId != 0) pageAudioStop();
    device.deviceId = 0;
    stopAudioTimeline(device);
}

void pauseAudio(AudioDevice&, bool)
{
    // Nothing to hold: while the course map stands the machine still the page renders nothing,
    // and what then fell behind the audio clock is dropped when the course goes on.
}

void startPageSound(WebHost& h, Machine& m)
{
    AudioSettings settings;
    settings.volume = h.options.volume;
    if (!openAudio(m, settings, h.audio)) {
        h.soundRefused = true;
        hostNotice(m, h.audio.error);
        return;
    }
    // Sound joins in time with the course: the timeline starts now, with what is queued now.
    h.audioStartFrame = static_cast<int64_t>(pageAudioFrame()) + chunkFrames;
    h.audioRenderedFrames = 0;
    h.audioChunk.assign(chunkFrames, 0.0f);
    h.audioQuietSinceNanos = -1;
    h.audioResting = false;
}

void pumpPageSound(WebHost& h, Machine& m, int64_t now)
{
    if (!audioIsOpen(h.audio)) return;
    if (!pageAudioRunning()) {
        // The browser stopped the page's audio: the speaker goes back to the clock.
        closeAudio(h.audio);
        h.soundWanted = false;
        hostNotice(m, "the browser stopped the sound: click or press a key for sound");
        return;
    }
    const auto clockFrame = static_cast<int64_t>(pageAudioFrame());
    const bool quiet = audioTimelineQuiet(h.audio);
    if (quiet && h.audioQuietSinceNanos < 0) h.audioQuietSinceNanos = now;
    if (!quiet) h.audioQuietSinceNanos = -1;
    // The browser's audio thread works on even for silence: a quiet speaker lets it rest, and the
    // next tone wakes it (its clock stood still meanwhile, and the timeline with it).
    if (quiet && !h.audioResting && now - h.audioQuietSinceNanos >= restAfterNanos) {
        pageAudioRest(1);
        h.audioResting = true;
    }
    if (!quiet && h.audioResting) {
        pageAudioRest(0);
        h.audioResting = false;
    }
    if (quiet) {
        // Silence is not rendered: the timeline keeps its place ahead of the audio clock, so that
        // the next tone starts a lead after the course asked for it, and the host need not wake.
        const int64_t behind = clockFrame + chunkFrames - (h.audioStartFrame + h.audioRenderedFrames);
        if (behind > 0) {
            skipQuietAudio(h.audio, behind);
            h.audioRenderedFrames += behind;
        }
        return;
    }
    // Chunks that follow each other without silence go to the page as one sound (fewer nodes
    // for the browser's audio graph to start and let go).
    std::vector<float>& sound = h.audioSound;
    int64_t soundAt = 0;
    const auto play = [&] {
        if (!sound.empty())
            pageAudioPlay(sound.data(), static_cast<int>(sound.size()), static_cast<double>(soundAt));
        sound.clear();
    };
    while (h.audioStartFrame + h.audioRenderedFrames < clockFrame + leadChunks * chunkFrames) {
        renderAudio(h.audio, h.audioChunk.data(), chunkFrames);
        const int64_t at = h.audioStartFrame + h.audioRenderedFrames;
        h.audioRenderedFrames += chunkFrames;
        if (at < clockFrame || chunkIsSilent(h.audioChunk)) {
            play();
            continue;
        }
        if (sound.empty()) soundAt = at;
        sound.insert(sound.end(), h.audioChunk.begin(), h.audioChunk.end());
    }
    play();
}

int64_t pageSoundWakeNanos(WebHost& h, int64_t now)
{
    if (!audioIsOpen(h.audio) || audioTimelineQuiet(h.audio)) return INT64_MAX;
    const int rate = audioTimelineSettings(h.audio).sampleRate;
    const auto clockFrame = static_cast<int64_t>(pageAudioFrame());
    const int64_t ahead = h.audioStartFrame + h.audioRenderedFrames - clockFrame;
    const int64_t spare = std::max<int64_t>(0, ahead - refillChunks * chunkFrames);
    return now + spare * 1'000'000'000 / rate;
}

} // namespace zeb
