// The parts of the terminal host's key decoder (terminal_input.h) and what they share:
// terminal_input.cpp frames the bytes into characters and sequences and hands them on;
// terminal_key_presses.cpp turns keys into make and break items and keeps the F12 prefix;
// terminal_legacy_keys.cpp decodes characters, controls and the CSI/SS3 keys of the xterm
// family; terminal_kitty_keys.cpp decodes the kitty protocol's CSI u keys. Only these include it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/terminal_input.h"

namespace zeb::decoding {

constexpr int shiftModifier = 1;
constexpr int altModifier = 2;
constexpr int ctrlModifier = 4;

enum class EventType { press, repeat, release };

constexpr KeyEvent key(uint8_t scan, bool extended = false)
{
    return KeyEvent{scan, extended, false, -1};
}

struct Parameters {
    char privateMarker = 0; // '?', '>', '<' or '='
    std::string intermediates; // '$', ' ', ...
    std::vector<std::vector<int>> fields; // fields split by ';', sub-fields by ':' (-1: empty)
    char final = 0;

    int get(size_t field, size_t sub, int otherwise) const
    {
        if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0) return otherwise;
        return fields[field][sub];
    }
};

// terminal_input.cpp
EventType eventTypeOf(const Parameters& p);
// The modifier bits of a sequence's second field (shiftModifier, altModifier, ctrlModifier).
int modifiersOf(const Parameters& p);

// terminal_key_presses.cpp
void pushKey(std::vector<InputItem>& out, KeyEvent event, bool release, bool afterHold);
// `keys` with the makes of the modifiers in `modifiers` before them.
std::vector<KeyEvent> withModifiers(int modifiers, const std::vector<KeyEvent>& keys);
// A key pressed: `makes` ends with the key, any made-up modifiers before it. `real`: a press the
// terminal reported as such (kitty), whose release will come; otherwise a whole stroke.
void pressKey(KeyDecoder& d, std::vector<InputItem>& out, const std::vector<KeyEvent>& makes, bool real);
void keyEventOfType(KeyDecoder& d, std::vector<InputItem>& out, EventType type,
    const std::vector<KeyEvent>& makes, bool real);

// terminal_legacy_keys.cpp
// The keys of one typed character (code page 437): Shift where the character needs it, and
// the character itself on the key so that the machine's buffer gets exactly what was typed.
std::vector<KeyEvent> characterKeys(uint8_t code);
// The key a C0 control character or DEL stands for.
std::vector<KeyEvent> controlKeys(uint8_t byte);
// Alt with a character key: the character is the table's, as Alt makes it (no text).
std::vector<KeyEvent> altKeys(std::vector<KeyEvent> keys);
// Keys of the CSI/SS3 forms by their number (CSI n ~) or final letter.
std::optional<KeyEvent> tildeKey(int number);
std::optional<KeyEvent> letterKey(char final);
// The keypad's keys as SS3 sends them in the application keypad mode (SS3 p is keypad 0): the
// machine's Num Lock and Shift then decide what they type.
std::optional<KeyEvent> keypadKey(char final);
// A key of the CSI/SS3 forms: a press of a kitty terminal (its release comes), or a whole
// stroke with its modifiers for a legacy one.
void functionKeyEvent(
    KeyDecoder& d, std::vector<InputItem>& out, const Parameters& p, const KeyEvent& k, bool alt);

// terminal_kitty_keys.cpp
// A CSI u key of the kitty protocol: its press, repeat or release, with the text it types.
void kittyKeyEvent(KeyDecoder& d, std::vector<InputItem>& out, const Parameters& p);

} // namespace zeb::decoding
