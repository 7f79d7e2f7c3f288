// The speaker through an SDL audio device, for the window and the terminal host. The audio
// thread is the tone queue's player: it takes the entries of machine.speaker on the audio
// timeline, counted in samples (so that durations are exact to the sample), and plays each as a
// band-limited square wave (no aliasing at high notes) with short ramps at starts and stops (no
// clicks). Without a device the same timeline runs silently on the clock (speakerAdvance).
// Relies on the machine record and the speaker's queue rules; SDL stays inside audio.cpp, the
// timeline and the sound are in audio_timeline.cpp.
//
// Use from a host:
//   AudioDevice audio;
//   AudioSettings settings;            // volume, and a wake-up for the host's idle wait
//   startOpeningAudio(m, settings, audio);   // the course starts at once, silent until it is open
//   (or, waiting for it: if (!openAudio(m, settings, audio)) std::cerr << audio.error;)
//   ... in every host poll:  if (audioPoll(m, audio, nowNanos)) return;  (before any sleep)
//   ... in the idle rule:    idleWakeNanos(m, now, !audioIsOpen(audio))   (realtime.h)
//   closeAudio(audio);                  // also done by ~AudioDevice
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.h"

struct SDL_Thread;

namespace zeb {

constexpr int audioSampleRate = 48000;
// 512 frames are 10.7 ms: with the device's own buffering an output latency of 20 to 40 ms.
constexpr int audioBufferFrames = 512;
// Every start and stop ramps over this time, from the boundary on (a start ramps up after the
// tone's first sample, a stop ramps down after its last).
constexpr double audioRampSeconds = 0.002;

struct AudioSettings {
    int volume = 70; // 0..100; 0 plays silence, the timeline still runs
    int sampleRate = audioSampleRate;
    int bufferFrames = audioBufferFrames;
    // Called on the audio thread whenever it has changed the speaker's state (a tone ended, an
    // entry left the queue), so that a host asleep in its idle wait gets up at once: the course
    // may be waiting for "the tone before it has finished". Must be safe from any thread.
    void (*wake)(void* context) = nullptr;
    void* wakeContext = nullptr;
    // Said once through the machine's notice when a device opened beside the course
    // (startOpeningAudio) turns out not to be there; nothing when empty.
    std::string_view noDeviceNotice;
};

struct AudioRenderer; // the audio thread's state (audio.cpp)

struct AudioDevice {
    uint32_t deviceId = 0; // SDL's device, 0 when none is open
    bool subsystemStarted = false; // openAudio started SDL's audio subsystem
    std::unique_ptr<AudioRenderer> renderer; // present while the audio timeline drives the speaker
    std::string error; // why openAudio failed

    // The device opened beside the course (startOpeningAudio): the opener thread makes the
    // timeline and opens the device, paused, then sets openerDone; the course's thread takes
    // them over in audioPoll. An SDL thread, not a std::thread: SDL frees what it keeps for a
    // thread (its error text) only for threads of its own.
    SDL_Thread* opener = nullptr;
    Machine* openerMachine = nullptr;
    std::atomic<bool> openerDone{false};
    std::unique_ptr<AudioRenderer> preparedTimeline; // made, not yet started
    bool openerOpened = false; // the opener's result, read once openerDone (after which a failed
        // opener still stops SDL's audio: only closeAudio waits for it)
    AudioSettings openerSettings{};
    // Set while an opener runs: audioPoll calls it, and it hands the speaker over once it can.
    void (*takeOver)(Machine& m, AudioDevice& device, int64_t nowNanos) = nullptr;

    AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice(); // closes the device
};

// Opens the default output (48 kHz mono) and starts playing the machine's tone queue. When SDL
// has not been started yet (a sound-only host) SDL's signal handlers are kept off. False, with
// the reason in device.error, when there is no device: the speaker then runs on the clock.
bool openAudio(Machine& m, const AudioSettings& settings, AudioDevice& device);
// Opens the default output as openAudio does, on a thread of its own: the course goes on
// meanwhile with the speaker on the clock (in silence), and the first audioPoll after the device
// is there hands the speaker to it, in time: a tone the clock is sounding goes on there for the
// rest of its length. Without a device the speaker stays on the clock and
// settings.noDeviceNotice is said.
void startOpeningAudio(Machine& m, const AudioSettings& settings, AudioDevice& device);
// Stops the audio thread and closes the device (waiting for an opener first); the speaker goes
// back to the clock.
void closeAudio(AudioDevice& device);
// Holds the audio timeline where it is (silence meanwhile) while the machine stands still, and
// lets it go on; nothing without a device (the speaker on the clock stands still with it).
void pauseAudio(AudioDevice& device, bool paused);
// True while the audio timeline, not the clock, drives the speaker.
bool audioIsOpen(const AudioDevice& device);

// Call from every host poll, on the course's thread, before the idle rule. With a device: brings
// the audio thread's changes into the machine (the trace of started tones, the change count
// that ends the course's idle spin). Without one: speakerAdvance(m, nowNanos). True when the
// speaker's state changed: the course may now go on, so the poll must not sleep.
bool audioPoll(Machine& m, AudioDevice& device, int64_t nowNanos);

// The audio thread's work without a device, for tests: startAudioTimeline makes the renderer
// (as openAudio does), renderAudio fills `frames` mono samples as one device callback would.
void startAudioTimeline(Machine& m, const AudioSettings& settings, AudioDevice& device);
void renderAudio(AudioDevice& device, float* out, int frames);
// For a host that pulls the samples itself (the web page): true while nothing sounds, nothing is
// queued and the sound has ramped down; the timeline may then be moved on by `frames` samples
// without rendering them (they would be silence), and the next tone starts where it stands.
bool audioTimelineQuiet(AudioDevice& device);
void skipQuietAudio(AudioDevice& device, int64_t frames);
// The two halves of startAudioTimeline: the timeline made into device.preparedTimeline (its wave
// tables built; on any thread), then started on the course's thread. With nowNanos >= 0 the tone
// the clock is sounding at that machine time goes on at the timeline's start for the rest of its
// length; with -1 it ends there.
void prepareAudioTimeline(Machine& m, const AudioSettings& settings, AudioDevice& device);
const AudioSettings& preparedTimelineSettings(const AudioDevice& device);
void startPreparedTimeline(Machine& m, AudioDevice& device, int64_t nowNanos);
// The speaker goes back to the clock: an entry counted as sounding ends now (closeAudio does it);
// a prepared timeline goes too.
void stopAudioTimeline(AudioDevice& device);
// The settings the timeline runs with (the sample rate and buffer size as it took them).
const AudioSettings& audioTimelineSettings(const AudioDevice& device);

} // namespace zeb
