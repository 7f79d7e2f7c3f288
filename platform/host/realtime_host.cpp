// The real-time hosts' shared set-up (realtime_host.h).
#include "realtime_host.h"

#include "host_hints.h"

namespace zeb {

void attachRealtimeHost(
    Machine& m, const Host& table, const Options& options, AudioDevice& audio, void (*wake)(void* self))
{
    m.host = table;
    if (!options.audio) return;
    AudioSettings settings;
    settings.volume = options.volume;
    settings.wake = wake;
    settings.wakeContext = table.self;
    settings.noDeviceNotice = noSoundLine;
    startOpeningAudio(m, settings, audio);
}

} // namespace zeb
