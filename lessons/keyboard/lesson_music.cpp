// The two tunes and their timing. Tune A is played at T120 from octave 2, tune B at T180 from
// octave 1; a phrase's note length carries over to the next, as the speaker keeps it.
#include "lesson_music.h"

#include <array>

#include "engine/navigation.h"
#include "platform/clock.h"
#include "platform/resident.h"
#include "platform/speaker.h"

namespace zeb {

namespace {

constexpr std::array<TunePhrase, 8> tuneAPhrases = {{
    {"L8 DDGGGGA L4 B. L8 B P8 L16 GA L8 BBB L4", 3.87f},
    {"O3 C O2 L8 B L4 A. L8 A P8 L16 AF# L8 DDF#AA L16 BB L4", 3.74f},
    {"O3 C. L8 C P8 L16 CD L8 EE L16 DD L8 C O2 BA L4 G. L8 G P8", 3.95f},
    {"L16 GF# L4 E L16 F#F# L4 G L8 A L4 B. L8 B P8 L16 GF# L4 E L16 F#F# L4 G L8", 4.38f},
    {"A L4 B. L8 B P8 L16 BB L8 BBB L4 B L8 B L4 B. L8 B P8 BBBBBBB L4 O3 C. O2 D", 5.56f},
    {"L8 DDGGGGA L4 B. L8 B P8 L16 GA L8 BBB L4", 3.84f},
    {"O3 C O2 L8 B L4 A. L8 A P8 L16 AF# L8 DDF#AA L16 BB L4", 3.32f},
    {"O3 C. L8 C P8 L16 CD L8 EE L16 DD L8 C O2 BA L4 G. L8 G P8", 3.98f},
}};

constexpr std::array<TunePhrase, 12> tuneBPhrases = {{
    {"L8 B O2 C#DEF#D L4 F# L8 EC# L4 E L8 EC L4 E O1 L8 B", 2.55f},
    {"O2 C#DEF#DF#BAF#DF# L2 A L8 B O3 C#DEF#D L4 F# L8 EC# L4 E L8 EC L4 E", 3.45f},
    {"O2 L8 B O3 C#DEF#DF#BAF#DF# L2 A O2 L8 B", 2.88f},
    {"O3 C#DEF#D L4 F# L8 EC# L4 E L8EC L4 E", 2.61f},
    {"O2 L8 B O3 C#DEF#DF#BAF#DF# L2 A L8", 2.70f},
    {"O2 B O3 C#DEF#D L4 F# L8 EC# L4 E L8EC L4 E", 2.62f},
    {" O2 L8 B O3 C#DEF#DF#BAF#DF# L2 A L8 F#G#A#B O4 C# O3 A#", 3.13f},
    {"O4 L4 C# L8 D O3 A# O4 L4 D L8 C#", 1.56f},
    {"O3 A# L4 O4 C# O3 L8 F#G#A#B O4 C#", 1.71f},
    {"O3 A# O4 L4 C# L8 D O3 A# O4 L4 D L2 C#", 2.20f},
    {"O1 L8 B O2 C#DEF#D L4 F# L8 EC# L4 E L8 EC L4 E O1 L8 B", 2.83f},
    {"O2 C#DEF#DF#BAF#DF# L1 A", 3.07f},
}};

// A phrase may last a little longer than its wait, and the next is then queued behind it. The
// tunes' phrases add up to half a second more than their waits over tune A and tune B, so that
// over a long lesson the music would fall further and further behind the clock, until the
// speaker's queue was full and held the lesson up. A phrase that is due waits while more than
// this much music is still queued; the tunes' own overlaps stay below it.
constexpr int64_t mostQueuedNanos = 4'000'000'000;

constexpr Tune tuneARecord{"MB T120 O2", tuneAPhrases};
constexpr Tune tuneBRecord{"MB O1 T180 ", tuneBPhrases};

} // namespace

const Tune& tuneA()
{
    return tuneARecord;
}

const Tune& tuneB()
{
    return tuneBRecord;
}

void resetMusic(Course& c, MusicState& music)
{
    music.musicOn = false;
    music.phraseWait = 3.0f;
    music.musicMark = clockSeconds(c.machine);
}

void musicStep(Course& c, MusicState& music)
{
    const float now = clockSeconds(c.machine);
    if (now < music.musicMark) music.musicMark = now; // midnight: the clock stepped back
    if (now - music.musicMark < music.phraseWait) return;
    if (queuedNanos(c.machine) > mostQueuedNanos) return;
    playNextPhrase(c, music);
}

void playNextPhrase(Course& c, MusicState& music)
{
    music.musicMark = clockSeconds(c.machine);
    if (music.tuneCounter > 6) music.tuneCounter = 1;
    const bool isA = music.tuneCounter % 2 == 1;
    const Tune& tune = isA ? tuneA() : tuneB();
    int& phrase = isA ? music.phraseOfTuneA : music.phraseOfTuneB;
    setKeyboardMode(c, KeyboardMode::navigation);
    playMusic(c.machine, tune.header);
    playMusic(c.machine, tune.phrases[phrase - 1].text);
    music.phraseWait = tune.phrases[phrase - 1].waitSeconds;
    phrase += 1;
    if (phrase > static_cast<int>(tune.phrases.size())) {
        music.tuneCounter += 1;
        music.phraseWait += tuneEndWait;
        phrase = 1;
    }
    setKeyboardMode(c, KeyboardMode::typingWithShifts);
}

void toggleMusic(Course& c, MusicState& music)
{
    music.musicOn = !music.musicOn;
    if (!music.musicOn) {
        tone(c.machine, 37, 0); // silent at once
        return;
    }
    // Music on means sound on, for the whole course.
    setResidentByte(c, soundOffByte, 0);
    c.engine.soundOff = false;
    music.tuneCounter = music.tuneCounter == 7 ? 1 : music.tuneCounter + 1;
    music.phraseOfTuneA = 1;
    music.phraseOfTuneB = 1;
    playNextPhrase(c, music);
}

void soundNotice(Course& c, MusicState& music)
{
    readSoundOff(c);
    if (!c.engine.soundOff) {
        music.tuneCounter += 1;
        music.phraseOfTuneA = 1;
    } else {
        tone(c.machine, 37, 0); // silent at once
    }
}

} // namespace zeb
