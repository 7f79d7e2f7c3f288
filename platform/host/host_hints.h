// What the window and the terminal tell the learner in their own words, written once for both:
// the course's keys, how to quit and what F12 offers, the F12 key for a key the desktop may keep
// for itself, and the run without sound. Each host lays these out in its own strip (the
// window's status strip, the terminal's status line).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace zeb {

struct HostKeyHint {
    std::string_view key;
    std::string_view what;
};

// The course's keys, longest wording first: a strip shows the first that fits its room.
constexpr HostKeyHint courseKeysLong[] = {{"PgDn", "next page"}, {"PgUp", "previous page"},
    {"Alt+PgDn", "next section"}, {"Alt+PgUp", "previous section"}, {"Esc", "sound"}};
constexpr HostKeyHint courseKeysShort[] = {
    {"PgDn/PgUp", "page"}, {"Alt+PgDn/PgUp", "section"}, {"Esc", "sound"}};
constexpr HostKeyHint courseKeysShorter[] = {{"PgDn/PgUp", "page"}, {"Alt+PgDn/PgUp", "section"}};
constexpr HostKeyHint courseKeysShortest[] = {{"PgDn/PgUp", "page"}};
constexpr std::span<const HostKeyHint> courseKeyWordings[] = {
    courseKeysLong, courseKeysShort, courseKeysShorter, courseKeysShortest};

// Always in the strip, at its right end: how to quit, and that F12 has more.
constexpr HostKeyHint quitKeys[] = {{"F12", "keys"}, {"F12 Q", "quits"}};

// The letters after F12, shown while F12 waits for one (after the word "F12 then:").
constexpr HostKeyHint prefixKeys[] = {{"Q", "quit"}, {"M", "map"}, {"B", "Ctrl+Break"}, {"P", "PrtSc"},
    {"D", "Ctrl+Alt+Del"}, {"C/N/S", "locks"}, {"Esc", "back"}};
// The window's: its pictures too.
constexpr HostKeyHint windowPrefixKeys[] = {{"Q", "quit"}, {"M", "map"}, {"B", "Ctrl+Break"}, {"P", "PrtSc"},
    {"D", "Ctrl+Alt+Del"}, {"C/N/S", "locks"}, {"F12/W", "picture"}, {"Esc", "back"}};
constexpr std::string_view prefixMenuTitle = "F12 then:";

// The F12 key that gives the key a lesson waits for ({"F12 D", "gives Ctrl+Alt+Del"}); empty
// for none.
constexpr HostKeyHint awaitedKeyHint(AwaitedKey key)
{
    switch (key) {
    case AwaitedKey::ctrlAltDel: return {"F12 D", "gives Ctrl+Alt+Del"};
    case AwaitedKey::printScreen: return {"F12 P", "gives Shift+PrtSc"};
    case AwaitedKey::ctrlBreak: return {"F12 B", "gives Ctrl+Break"};
    case AwaitedKey::none: break;
    }
    return {};
}

// What the strip says for a while when Esc has switched the sound; the notice it had before
// comes back after it.
constexpr std::string_view soundNotice(bool off)
{
    return off ? "Sound off (Esc turns it on)" : "Sound on (Esc turns it off)";
}
constexpr int64_t soundNoticeNanos = 4'000'000'000;

struct SoundNoticeState {
    int switchesShown = 0; // the machine's soundSwitches as the strip last said them
    int64_t endsNanos = -1; // the sound's notice is up until then
    std::string before; // the notice it stands in front of
};

// The notice the strip is to show now, when it changes: the sound's after an Esc, the one before
// it once its time is over; nothing otherwise. `current`: what the strip shows now.
inline std::optional<std::string> soundNoticeChange(
    SoundNoticeState& state, const Machine& m, int64_t now, const std::string& current)
{
    if (m.soundSwitches != state.switchesShown) {
        if (state.endsNanos < 0) state.before = current;
        state.switchesShown = m.soundSwitches;
        state.endsNanos = now + soundNoticeNanos;
        return std::string(soundNotice(m.soundSwitchedOff));
    }
    if (state.endsNanos < 0 || now < state.endsNanos) return std::nullopt;
    state.endsNanos = -1;
    return std::move(state.before);
}

// Hints as plain text: "KEY what  KEY what".
inline std::string hintsText(std::span<const HostKeyHint> hints, std::string_view separator = "  ")
{
    std::string text;
    for (const HostKeyHint& hint : hints) {
        if (!text.empty()) text += separator;
        text += std::string(hint.key) + " " + std::string(hint.what);
    }
    return text;
}

constexpr std::string_view noSoundLine = "no sound device: the course goes on without sound";

} // namespace zeb
