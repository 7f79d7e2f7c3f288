// Key names and typed characters as make events.
#include "key_names.h"

#include <array>
#include <string>

#include "platform/keyboard_layout.h"
#include "platform/machine.h"

namespace zeb {

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t scanCode;
    bool extended;
};

// clang-format off
constexpr std::array<NamedKey, 52> namedKeys = {{
    {"Esc", 1, false},        {"F1", 59, false},         {"F2", 60, false},
    {"F3", 61, false},        {"F4", 62, false},         {"F5", 63, false},
    {"F6", 64, false},        {"F7", 65, false},         {"F8", 66, false},
    {"F9", 67, false},        {"F10", 68, false},        {"Tab", 15, false},
    {"Enter", 28, false},     {"Backspace", 14, false},  {"Space", 57, false},
    {"Up", 72, true},         {"Down", 80, true},        {"Left", 75, true},
    {"Right", 77, true},      {"Home", 71, true},        {"End", 79, true},
    {"PgUp", 73, true},       {"PgDn", 81, true},        {"Ins", 82, true},
    {"Del", 83, true},        {"CapsLock", 58, false},   {"NumLock", 69, false},
    {"ScrollLock", 70, false}, {"PrtSc", 55, true},      {"Pause", pauseScanCode, false},
    {"Break", 70, true},      {"LShift", 42, false},     {"RShift", 54, false},
    {"Shift", 42, false},     {"Ctrl", 29, false},       {"Alt", 56, false},
    {"KP0", 82, false},       {"KP1", 79, false},        {"KP2", 80, false},
    {"KP3", 81, false},       {"KP4", 75, false},        {"KP5", 76, false},
    {"KP6", 77, false},       {"KP7", 71, false},        {"KP8", 72, false},
    {"KP9", 73, false},       {"KP.", 83, false},        {"KP+", 78, false},
    {"KP-", 74, false},       {"KP*", 55, false},        {"SysReq", 84, false},
    {"KPEnter", 28, true},
}};
// clang-format on

std::optional<KeyEvent> namedKey(std::string_view name)
{
    for (const NamedKey& key : namedKeys) {
        if (key.name == name) return KeyEvent{key.scanCode, key.extended, false, -1};
    }
    return std::nullopt;
}

} // namespace

std::vector<KeyEvent> keyEventsForCharacter(uint8_t character)
{
    for (uint8_t scan = 1; scan <= 57; ++scan) {
        if ((translateKey(scan, false, 0) & 0xFF) == character) return {KeyEvent{scan, false, false, -1}};
    }
    for (uint8_t scan = 1; scan <= 57; ++scan) {
        if ((translateKey(scan, false, leftShiftBit) & 0xFF) == character) {
            return {KeyEvent{42, false, false, -1}, KeyEvent{scan, false, false, -1}};
        }
    }
    // Not on the layout: the character arrives as it is, the way a host's text input gives it.
    return {KeyEvent{0, false, false, character}};
}

std::vector<KeyEvent> keyEventsForName(std::string_view name)
{
    if (name.empty()) return {};
    if (auto key = namedKey(name)) return {*key};
    if (name.size() == 1) return keyEventsForCharacter(static_cast<uint8_t>(name[0]));
    // A combination: modifiers joined by '+', the last part the key ("Ctrl+Alt+Del", "Alt++").
    std::vector<KeyEvent> events;
    size_t at = 0;
    while (at < name.size()) {
        size_t plus = name.find('+', at);
        if (plus == at) plus = name.find('+', at + 1); // a '+' key itself
        const bool last = plus == std::string_view::npos;
        const std::string_view part = name.substr(at, last ? std::string_view::npos : plus - at);
        if (last) {
            std::vector<KeyEvent> key;
            if (auto named = namedKey(part)) {
                key = {*named};
            } else if (part.size() == 1) {
                const char c = part[0];
                // With a modifier a letter names its key, not a capital.
                key = keyEventsForCharacter(static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
            }
            if (key.empty()) return {};
            events.insert(events.end(), key.begin(), key.end());
            return events;
        }
        auto modifier = namedKey(part);
        if (!modifier ||
            (part != "Ctrl" && part != "Alt" && part != "Shift" && part != "LShift" && part != "RShift")) {
            return {};
        }
        events.push_back(*modifier);
        at = plus + 1;
    }
    return {};
}

} // namespace zeb
