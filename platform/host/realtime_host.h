// The set-up the two real-time hosts (window and terminal) share once their device is ready:
// their table attached to the machine and, as the options ask, the speaker's audio device.
#pragma once

#include "audio.h"
#include "options.h"
#include "platform/machine.h"

namespace zeb {

// Attaches `table` to the machine and, when options.audio is set, opens the audio device beside
// the course (startOpeningAudio): the course starts at once, silent, and the device takes the
// speaker when it is there. The audio threads wake the host through `wake(table.self)`. Without
// a device the speaker runs on the clock, in silence, and the machine's notice says so.
void attachRealtimeHost(
    Machine& m, const Host& table, const Options& options, AudioDevice& audio, void (*wake)(void* self));

} // namespace zeb
