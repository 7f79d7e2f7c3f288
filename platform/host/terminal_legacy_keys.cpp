// Legacy input for the key decoder: characters (with the Shift they need), C0 controls as Ctrl
// and a letter, ESC and a character as Alt, and the CSI/SS3 keys of the xterm family (and the
// Linux console) with their modifier parameter.
#include "platform/host/key_names.h"
#include "platform/host/terminal_decoder.h"

namespace zeb::decoding {

std::vector<KeyEvent> characterKeys(uint8_t code)
{
    std::vector<KeyEvent> keys = keyEventsForCharacter(code);
    if (!keys.empty()) keys.back().character = code;
    return keys;
}

std::vector<KeyEvent> controlKeys(uint8_t byte)
{
    switch (byte) {
    case 0x08:
    case 0x7F: return {key(backspaceScan)};
    case 0x09: return {key(tabScan)};
    case 0x0D: return {key(enterScan)};
    case 0x1B: return {key(escScan)};
    case 0x00: return {key(ctrlScan), key(twoScan)};
    case 0x1C: return {key(ctrlScan), key(backslashScan)};
    case 0x1D: return {key(ctrlScan), key(rightBracketScan)};
    case 0x1E: return {key(ctrlScan), key(sixScan)};
    case 0x1F: return {key(ctrlScan), key(minusScan)};
    default: break;
    }
    // Ctrl and a letter: 0x01 is Ctrl+A ... 0x1A Ctrl+Z.
    std::vector<KeyEvent> letter = keyEventsForCharacter(static_cast<uint8_t>('a' + byte - 1));
    return {key(ctrlScan), key(letter.back().scanCode)};
}

std::vector<KeyEvent> altKeys(std::vector<KeyEvent> keys)
{
    for (KeyEvent& k : keys) k.character = -1;
    const bool hasCtrl = !keys.empty() && keys.front().scanCode == ctrlScan;
    keys.insert(keys.begin() + (hasCtrl ? 1 : 0), key(altScan));
    return keys;
}

std::optional<KeyEvent> tildeKey(int number)
{
    switch (number) {
    case 1:
    case 7: return key(71, true); // Home
    case 2: return key(82, true); // Ins
    case 3: return key(83, true); // Del
    case 4:
    case 8: return key(79, true); // End
    case 5: return key(73, true); // PgUp
    case 6: return key(81, true); // PgDn
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return key(static_cast<uint8_t>(59 + number - 11)); // F1..F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return key(static_cast<uint8_t>(64 + number - 17)); // F6..F10
    case 23: return key(87); // F11
    case 24: return key(f12ScanCode);
    default: return std::nullopt;
    }
}

std::optional<KeyEvent> letterKey(char final)
{
    switch (final) {
    case 'A': return key(72, true); // Up
    case 'B': return key(80, true); // Down
    case 'C': return key(77, true); // Right
    case 'D': return key(75, true); // Left
    case 'H': return key(71, true); // Home
    case 'F': return key(79, true); // End
    case 'E': return key(76); // keypad 5
    case 'P': return key(59); // F1..F4
    case 'Q': return key(60);
    case 'R': return key(61);
    case 'S': return key(62);
    case 'M': return key(enterScan, true); // keypad Enter (SS3 M)
    default: return std::nullopt;
    }
}

std::optional<KeyEvent> keypadKey(char final)
{
    switch (final) {
    case 'p': return key(82); // 0 Ins
    case 'q': return key(79); // 1 End
    case 'r': return key(80); // 2 Down
    case 's': return key(81); // 3 PgDn
    case 't': return key(75); // 4 Left
    case 'u': return key(76); // 5
    case 'v': return key(77); // 6 Right
    case 'w': return key(71); // 7 Home
    case 'x': return key(72); // 8 Up
    case 'y': return key(73); // 9 PgUp
    case 'n': return key(deleteScan); // . Del
    case 'j': return key(printScreenScan); // *
    case 'm': return key(74); // -
    case 'k': return key(78); // +
    case 'o': return key(53, true); // /
    default: return std::nullopt;
    }
}

void functionKeyEvent(
    KeyDecoder& d, std::vector<InputItem>& out, const Parameters& p, const KeyEvent& k, bool alt)
{
    if (d.mode == InputMode::kitty) {
        keyEventOfType(d, out, eventTypeOf(p), {k}, true);
        return;
    }
    const int modifiers = modifiersOf(p) | (alt ? altModifier : 0);
    pressKey(d, out, withModifiers(modifiers, {k}), false);
}

} // namespace zeb::decoding
