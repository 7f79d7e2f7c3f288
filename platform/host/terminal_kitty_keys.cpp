// The kitty keyboard protocol for the key decoder: CSI u keys with their event types, the
// functional keys of the Private Use Area, and the text a key types.
#include <array>

#include "platform/cp437.h"
#include "platform/host/key_names.h"
#include "platform/host/terminal_decoder.h"

namespace zeb::decoding {

namespace {

// The kitty protocol's functional keys in the Private Use Area.
struct FunctionalKey {
    int code;
    KeyEvent event;
};
// clang-format off
constexpr std::array<FunctionalKey, 38> functionalKeys = {{
    {57358, key(capsLockScan)},          // Caps Lock
    {57359, key(scrollLockScan)},        // Scroll Lock
    {57360, key(numLockScan)},           // Num Lock
    {57361, key(printScreenScan, true)}, // Print Screen
    {57362, key(pauseScanCode)},         // Pause
    {57399, key(82)}, {57400, key(79)}, {57401, key(80)}, {57402, key(81)}, {57403, key(75)},  // KP 0..4
    {57404, key(76)}, {57405, key(77)}, {57406, key(71)}, {57407, key(72)}, {57408, key(73)},  // KP 5..9
    {57409, key(83)},                    // KP .
    {57410, key(53, true)},              // KP /
    {57411, key(55)},                    // KP *
    {57412, key(74)},                    // KP -
    {57413, key(78)},                    // KP +
    {57414, key(enterScan, true)},       // KP Enter
    {57417, key(75)}, {57418, key(77)}, {57419, key(72)}, {57420, key(80)},  // KP Left Right Up Down
    {57421, key(73)}, {57422, key(81)}, {57423, key(71)}, {57424, key(79)},  // KP PgUp PgDn Home End
    {57425, key(82)}, {57426, key(83)}, {57427, key(76)},                    // KP Ins Del Begin
    {57441, key(leftShiftScan)},         // left Shift
    {57442, key(ctrlScan)},              // left Ctrl
    {57443, key(altScan)},               // left Alt
    {57447, key(rightShiftScan)},        // right Shift
    {57448, key(ctrlScan, true)},        // right Ctrl
    {57449, key(altScan, true)},         // right Alt (not the AltGr level shift, 57453)
}};
// clang-format on

// The key of a kitty key code (and its base-layout key, when reported); nothing for keys the
// machine has no counterpart of (Super, Menu, media keys, the AltGr level shift).
std::optional<KeyEvent> kittyKey(int code, int baseCode)
{
    switch (code) {
    case 27: return key(escScan);
    case 13: return key(enterScan);
    case 9: return key(tabScan);
    case 8:
    case 127: return key(backspaceScan);
    case 32: return key(spaceScan);
    default: break;
    }
    for (const FunctionalKey& f : functionalKeys) {
        if (f.code == code) return f.event;
    }
    if (code >= 57344 && code <= 63743) return std::nullopt; // the rest of the Private Use Area
    // A text key: its position on the US layout, from the base-layout key where given.
    const int position = baseCode > 0 ? baseCode : code;
    if (position > 32 && position < 127) {
        const char c = static_cast<char>(position >= 'A' && position <= 'Z' ? position + 32 : position);
        const std::vector<KeyEvent> keys = keyEventsForCharacter(static_cast<uint8_t>(c));
        if (!keys.empty() && keys.back().scanCode != 0) return key(keys.back().scanCode);
    }
    return key(0); // a key of another layout: only its character goes in
}

} // namespace

void kittyKeyEvent(KeyDecoder& d, std::vector<InputItem>& out, const Parameters& p)
{
    const int code = p.get(0, 0, -1);
    if (code < 0) return;
    std::optional<KeyEvent> k = kittyKey(code, p.get(0, 2, -1));
    if (!k) return;
    const EventType type = eventTypeOf(p);
    if (type != EventType::release) {
        // The text the key types, when reported; else the key's own character if it is not
        // on the US layout. A letter's case is the machine's (the host's giveKey).
        // A keypad key types what the machine's Num Lock makes of it, not the terminal's.
        const bool keypad = code >= 57399 && code <= 57427;
        int text = keypad ? -1 : p.get(2, 0, -1);
        if (text < 0 && k->scanCode == 0) text = (modifiersOf(p) & shiftModifier) ? p.get(0, 1, code) : code;
        if (text > 0) {
            const std::optional<uint8_t> cp437 = unicodeToCp437(static_cast<char32_t>(text));
            if (cp437) k->character = *cp437;
        }
        if (k->scanCode == 0 && k->character < 0) return;
    }
    keyEventOfType(d, out, type, {*k}, true);
}

} // namespace zeb::decoding
