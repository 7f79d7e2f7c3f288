// Music strings: notes A to G with sharps and dots, octave, length, tempo, rests and the
// foreground/background switch. Lengths are whole 1/32 ticks: 139776 / (tempo x length).
#include "music.h"

#include <array>
#include <cctype>
#include <cmath>

#include "errors.h"

namespace zeb {

namespace {

// Octave 6, C to B.
constexpr std::array<int, 12> topOctaveHz = {
    4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of C D E F G A B within the octave, indexed by letter - 'A'.
constexpr std::array<int, 7> letterSemitone = {9, 11, 0, 2, 4, 5, 7};
constexpr int64_t thirtySecondsPerWholeAtTempoOne = 139776;

struct Reader {
    std::string_view text;
    size_t at = 0;

    void skipIgnored()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == ';')) ++at;
    }
    bool atEnd()
    {
        skipIgnored();
        return at >= text.size();
    }
    char next()
    {
        skipIgnored();
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[at++])));
    }
    bool peekIs(char c)
    {
        skipIgnored();
        return at < text.size() && std::toupper(static_cast<unsigned char>(text[at])) == c;
    }
    bool hasNumber()
    {
        skipIgnored();
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    }
    int number()
    {
        if (!hasNumber()) raiseError(illegalFunctionCall);
        long value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            value = value * 10 + (text[at++] - '0');
            if (value > 32767) raiseError(illegalFunctionCall);
        }
        return static_cast<int>(value);
    }
};

int numberInRange(Reader& reader, int low, int high)
{
    const int value = reader.number();
    if (value < low || value > high) raiseError(illegalFunctionCall);
    return value;
}

int64_t lengthThirtySeconds(int tempo, int length, bool dotted)
{
    const int64_t denominator = static_cast<int64_t>(tempo) * length;
    return dotted ? thirtySecondsPerWholeAtTempoOne * 3 / (2 * denominator)
                  : thirtySecondsPerWholeAtTempoOne / denominator;
}

} // namespace

int noteFrequency(int octave, int semitone)
{
    return static_cast<int>(std::lround(topOctaveHz[semitone] / std::pow(2.0, 6 - octave)));
}

std::vector<MusicStep> parseMusic(std::string_view music, MusicDefaults& defaults)
{
    MusicDefaults state = defaults;
    std::vector<MusicStep> steps;
    Reader reader{music};
    while (!reader.atEnd()) {
        const char command = reader.next();
        if (command >= 'A' && command <= 'G') {
            int semitone = letterSemitone[command - 'A'];
            int octave = state.octave;
            if (reader.peekIs('#') || reader.peekIs('+')) {
                reader.next();
                if (++semitone == 12) {
                    semitone = 0;
                    if (++octave > 6) raiseError(illegalFunctionCall);
                }
            }
            int length = state.noteLength;
            if (reader.hasNumber()) length = numberInRange(reader, 1, 64);
            bool dotted = false;
            if (reader.peekIs('.')) {
                reader.next();
                dotted = true;
            }
            const int64_t whole = lengthThirtySeconds(state.tempo, length, dotted);
            const int64_t sounding = whole * 7 / 8;
            steps.push_back({MusicStep::note, {noteFrequency(octave, semitone), sounding}, {}});
            steps.push_back({MusicStep::note, {restFrequency, whole - sounding}, {}});
        } else if (command == 'O') {
            state.octave = numberInRange(reader, 0, 6);
        } else if (command == 'L') {
            state.noteLength = numberInRange(reader, 1, 64);
        } else if (command == 'T') {
            state.tempo = numberInRange(reader, 32, 255);
        } else if (command == 'P') {
            const int length = numberInRange(reader, 1, 64);
            bool dotted = false;
            if (reader.peekIs('.')) {
                reader.next();
                dotted = true;
            }
            steps.push_back(
                {MusicStep::note, {restFrequency, lengthThirtySeconds(state.tempo, length, dotted)}, {}});
        } else if (command == 'M') {
            if (reader.atEnd()) raiseError(illegalFunctionCall);
            const char which = reader.next();
            if (which == 'B') {
                steps.push_back({MusicStep::modeChange, {}, MusicMode::background});
            } else if (which == 'F') {
                steps.push_back({MusicStep::modeChange, {}, MusicMode::foreground});
            } else {
                raiseError(illegalFunctionCall);
            }
        } else {
            raiseError(illegalFunctionCall);
        }
    }
    defaults = state;
    return steps;
}

} // namespace zeb
