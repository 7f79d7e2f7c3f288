// The SDL audio device around the tone queue's player (audio_timeline.cpp): the device's
// callback renders the timeline's samples on the audio thread.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "audio.h"
#include "session_bus.h"

namespace zeb {

namespace {

void audioCallback(void* userdata, Uint8* stream, int length)
{
    auto& device = *static_cast<AudioDevice*>(userdata);
    renderAudio(device, reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

// The audio library and the sound system's libraries under it write their complaints to
// standard error (eight lines when there is no device); the hosts say it in one line of their
// own instead. While the device is opened and closed standard error goes into a pipe; at the end
// the lines of our own written meanwhile (the course goes on beside an opener) are passed on.
struct QuietStandardError {
    int saved = -1;
    int readEnd = -1;
    QuietStandardError()
    {
        std::fflush(stderr);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        saved = dup(STDERR_FILENO);
        if (saved < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
            if (saved >= 0) close(saved);
            saved = -1;
            close(ends[0]);
        } else {
            readEnd = ends[0];
        }
        close(ends[1]);
    }
    ~QuietStandardError()
    {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO); // the pipe's last write end goes: what is in it ends there
        close(saved);
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(readEnd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        close(readEnd);
        std::string ours;
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            if (text.compare(at, ownPrefix.size(), ownPrefix) == 0) ours += text.substr(at, end - at) + "\n";
            at = end + 1;
        }
        if (!ours.empty() && write(STDERR_FILENO, ours.data(), ours.size()) < 0) return;
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    static constexpr std::string_view ownPrefix = "zebprimer:";
};

// Starts SDL's audio and opens the default output, paused, for `timeline`'s sample rate and
// buffer; false with the reason in device.error.
bool openDevice(AudioDevice& device, const AudioSettings& timeline)
{
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        device.error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    device.subsystemStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = timeline.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = static_cast<Uint16>(timeline.bufferFrames);
    wanted.callback = audioCallback;
    wanted.userdata = &device;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device.deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device.deviceId == 0) {
        device.error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Before SDL's audio starts, on the course's thread: a sound-only host (the terminal) keeps its
// own handlers for SIGINT and SIGTERM, and SDL settles on the session bus while no other thread
// of ours runs (session_bus.h).
void prepareSdl()
{
    if (SDL_WasInit(0) != 0) return;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const NoSessionBusLaunch noLaunch;
    SDL_InitSubSystem(0);
}

// audioPoll's hand-over once the opener is done: the device takes the speaker at nowNanos.
void takeOpenedAudio(Machine& m, AudioDevice& device, int64_t nowNanos)
{
    if (!device.openerDone.load(std::memory_order_acquire)) return;
    device.takeOver = nullptr;
    if (!device.openerOpened) {
        // The opener may still be stopping SDL's audio: closeAudio waits for it, not the course.
        stopAudioTimeline(device);
        if (!device.openerSettings.noDeviceNotice.empty())
            hostNotice(m, device.openerSettings.noDeviceNotice);
        return;
    }
    if (device.opener != nullptr) SDL_WaitThread(device.opener, nullptr);
    device.opener = nullptr;
    startPreparedTimeline(m, device, nowNanos);
    SDL_PauseAudioDevice(device.deviceId, 0);
}

// The opener thread's body: makes the timeline, opens the device paused, and wakes the host.
int runAudioOpener(void* data)
{
    auto& device = *static_cast<AudioDevice*>(data);
    prepareAudioTimeline(*device.openerMachine, device.openerSettings, device);
    device.openerOpened = openDevice(device, preparedTimelineSettings(device));
    const bool stopAudio = !device.openerOpened && device.subsystemStarted;
    device.openerDone.store(true, std::memory_order_release);
    if (device.openerSettings.wake) device.openerSettings.wake(device.openerSettings.wakeContext);
    if (stopAudio) {
        // Here, not on the course's thread: a backend may take a while to stop (ALSA's waits
        // up to 100 ms for its device watcher), and the course's first frame would wait for it.
        const QuietStandardError quiet;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device.subsystemStarted = false;
    }
    return 0;
}

} // namespace

bool openAudio(Machine& m, const AudioSettings& settings, AudioDevice& device)
{
    closeAudio(device);
    device.error.clear();
    prepareSdl();
    startAudioTimeline(m, settings, device);
    if (!openDevice(device, audioTimelineSettings(device))) {
        closeAudio(device);
        return false;
    }
    SDL_PauseAudioDevice(device.deviceId, 0);
    return true;
}

void startOpeningAudio(Machine& m, const AudioSettings& settings, AudioDevice& device)
{
    closeAudio(device);
    device.error.clear();
    device.openerSettings = settings;
    device.openerDone = false;
    device.takeOver = takeOpenedAudio;
    prepareSdl();
    device.openerOpened = false;
    device.openerMachine = &m;
    device.opener = SDL_CreateThread(runAudioOpener, "audio opener", &device);
    if (device.opener == nullptr) runAudioOpener(&device); // no thread to be had: open it here
}

void closeAudio(AudioDevice& device)
{
    if (device.opener != nullptr) SDL_WaitThread(device.opener, nullptr);
    device.opener = nullptr;
    device.takeOver = nullptr;
    if (device.deviceId != 0) {
        SDL_CloseAudioDevice(device.deviceId); // waits for a running callback
        device.deviceId = 0;
    }
    stopAudioTimeline(device);
    if (device.subsystemStarted) {
        const QuietStandardError quiet;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device.subsystemStarted = false;
    }
}

void pauseAudio(AudioDevice& device, bool paused)
{
    if (device.takeOver) return; // still opening: the device is the opener's until audioPoll takes it
    if (device.deviceId != 0) SDL_PauseAudioDevice(device.deviceId, paused ? 1 : 0);
}

} // namespace zeb
