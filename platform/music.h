// Music strings as tones: pure, so that the pitches and lengths can be tested as tables.
#pragma once

#include <string_view>
#include <vector>

#include "machine.h"

namespace zeb {

constexpr int restFrequency = 32767; // inaudible: serves as a rest

struct MusicDefaults {
    int octave = 4;
    int noteLength = 4;
    int tempo = 120;
};

struct MusicStep {
    enum Kind { note, modeChange } kind = note;
    ToneEntry tone{}; // for notes and rests
    MusicMode mode = MusicMode::foreground; // for modeChange
};

// Appends the string's tones to `steps`, updating `defaults`; a value out of range or an unknown
// command raises error 5 before anything of the string is returned.
std::vector<MusicStep> parseMusic(std::string_view music, MusicDefaults& defaults);
// Frequency of a note 0..11 (C..B) in octave 0..6.
int noteFrequency(int octave, int semitone);

} // namespace zeb
