// The SDL audio device around the tone queue's player (audio_timeline.cpp): the device's
// callback renders the timeline's samples on the audio thread.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "audio.h"

namespace zeb {

namespace {

void audioCallback(void* userdata, Uint8* stream, int length)
{
    auto& device = *static_cast<AudioDevice*>(userdata);
    renderAudio(device, reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

// The audio library and the sound system's libraries under it write their complaints to
// standard error (eight lines when there is no device); the hosts say it in one line of their
// own instead. Standard error goes nowhere while the device is opened and closed.
struct QuietStandardError {
    int saved = -1;
    QuietStandardError()
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) close(nowhere);
    }
    ~QuietStandardError()
    {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
};

} // namespace

bool openAudio(Machine& m, const AudioSettings& settings, AudioDevice& device)
{
    closeAudio(device);
    const QuietStandardError quiet;
    device.error.clear();
    // A sound-only host (the terminal) keeps its own handlers for SIGINT and SIGTERM.
    if (SDL_WasInit(0) == 0) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        device.error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    device.subsystemStarted = true;
    startAudioTimeline(m, settings, device);
    SDL_AudioSpec wanted{};
    const AudioSettings& timeline = audioTimelineSettings(device);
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
        closeAudio(device);
        return false;
    }
    SDL_PauseAudioDevice(device.deviceId, 0);
    return true;
}

void closeAudio(AudioDevice& device)
{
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
    if (device.deviceId != 0) SDL_PauseAudioDevice(device.deviceId, paused ? 1 : 0);
}

} // namespace zeb
