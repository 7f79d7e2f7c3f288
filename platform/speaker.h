// The speaker: tones and music strings into the tone queue, which a host's player consumes
// (the audio thread of a real host, or speakerAdvance on the clock).
#pragma once

#include <string_view>
#include <vector>

#include "machine.h"
#include "music.h"

namespace zeb {

constexpr int backgroundQueueRoom = 256;

// frequency 37..32767, ticks 0 <= t < 65536 (kept to whole 1/32 ticks); ticks 0 stops at once.
void tone(Machine& m, int frequencyHz, double ticks);
void playMusic(Machine& m, std::string_view music);

// Nanoseconds of a duration counted in 1/32 ticks (one tick is 65536 / 1193180 seconds).
int64_t thirtySecondsToNanos(int64_t thirtySeconds);
// "1.875" for 60/32: the trace form, up to five decimals, trailing zeros dropped.
std::string ticksText(int64_t thirtySeconds);

// True while a tone sounds or waits in the queue.
bool speakerBusy(Machine& m);
// How long the entries waiting in the queue take to play, the one sounding now not counted.
int64_t queuedNanos(Machine& m);
// Clock-driven player: starts and ends queued tones up to `nowNanos` (traces each start).
void speakerAdvance(Machine& m, int64_t nowNanos);
// Machine time at which the player next has something to do, or -1.
int64_t speakerNextEventNanos(Machine& m);
// Machine time at which the next queued tone starts, or -1 while nothing waits in the queue. The
// end of the last tone alone changes nothing a host must show or trace, only what speakerBusy
// answers (Machine::speakerRead tells whether the course asked).
int64_t speakerNextStartNanos(Machine& m);

} // namespace zeb
