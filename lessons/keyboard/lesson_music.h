// The typing lesson's background music: two tunes played phrase by phrase in background mode,
// so that a phrase is queued and the practice loop goes on at once. One step per pass; a step
// plays the next phrase only when the last one's wait has run out.
#pragma once

#include <span>
#include <string_view>

#include "engine/course.h"
#include "keyboard_state.h"

namespace zeb {

struct TunePhrase {
    std::string_view text;
    float waitSeconds; // from this phrase to the next
};

struct Tune {
    std::string_view header; // played before every phrase
    std::span<const TunePhrase> phrases;
};

constexpr float tuneEndWait = 2.01f; // added after a tune's last phrase

const Tune& tuneA();
const Tune& tuneB();

// Off, the wait 3 seconds, the mark now: as on entering the section.
void resetMusic(Course& c, MusicState& music);
void musicStep(Course& c, MusicState& music);
// The next phrase of the current tune, now, between keyboard modes navigation and typingWithShifts.
void playNextPhrase(Course& c, MusicState& music);
// F6: on (sound on again for the whole course, the next tune from its start) or off (silent at
// once).
void toggleMusic(Course& c, MusicState& music);
// Esc in the practice (the sound setting changed): on again, the next tune; off, silent at once.
void soundNotice(Course& c, MusicState& music);

} // namespace zeb
