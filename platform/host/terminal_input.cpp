// The terminal host's key decoder (see terminal_input.h). Sequences understood: characters in
// UTF-8, C0 controls as Ctrl and a letter, ESC and a character as Alt, CSI and SS3 keys of the
// xterm family with their modifier parameter (CSI 6;3~ is Alt+PgDn), the Linux console's
// function keys, CSI u keys of the kitty protocol with event types, focus reports (CSI I,
// CSI O), and the answers to the start-up queries (CSI ? u, CSI ? c, CSI ? m $ y, OSC 4).
#include "platform/host/terminal_input.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/host/key_names.h"

namespace zeb {

namespace {

enum ScanCode : uint8_t {
    escScan = 1,
    twoScan = 3,
    sixScan = 7,
    minusScan = 12,
    backspaceScan = 14,
    tabScan = 15,
    qScan = 16,
    pScan = 25,
    rightBracketScan = 27,
    enterScan = 28,
    ctrlScan = 29,
    sScan = 31,
    dScan = 32,
    leftShiftScan = 42,
    backslashScan = 43,
    cScan = 46,
    bScan = 48,
    nScan = 49,
    rightShiftScan = 54,
    printScreenScan = 55,
    altScan = 56,
    spaceScan = 57,
    capsLockScan = 58,
    numLockScan = 69,
    scrollLockScan = 70,
    deleteScan = 83,
};

constexpr int shiftModifier = 1;
constexpr int altModifier = 2;
constexpr int ctrlModifier = 4;

enum class EventType { press, repeat, release };

constexpr KeyEvent key(uint8_t scan, bool extended = false)
{
    return KeyEvent{scan, extended, false, -1};
}

bool sameKey(const KeyEvent& a, const KeyEvent& b)
{
    return a.scanCode == b.scanCode && a.extended == b.extended;
}

bool isModifierKey(const KeyEvent& k)
{
    return k.scanCode == leftShiftScan || k.scanCode == rightShiftScan || k.scanCode == ctrlScan ||
        k.scanCode == altScan;
}

void pushKey(std::vector<InputItem>& out, KeyEvent event, bool release, bool afterHold)
{
    event.release = release;
    if (release) event.character = -1;
    InputItem item;
    item.kind = InputKind::key;
    item.event = event;
    item.afterHold = afterHold;
    out.push_back(item);
}

// A whole keystroke for a terminal that reports no releases: the makes now, modifiers first,
// and the breaks in reverse order a hold time later.
void pushStroke(std::vector<InputItem>& out, const std::vector<KeyEvent>& makes)
{
    for (const KeyEvent& e : makes) pushKey(out, e, false, false);
    for (auto it = makes.rbegin(); it != makes.rend(); ++it) pushKey(out, *it, true, true);
}

std::vector<KeyEvent> withModifiers(int modifiers, const std::vector<KeyEvent>& keys)
{
    std::vector<KeyEvent> makes;
    if (modifiers & ctrlModifier) makes.push_back(key(ctrlScan));
    if (modifiers & altModifier) makes.push_back(key(altScan));
    // A character's own Shift (keyEventsForCharacter) is already in `keys`.
    const bool shiftInKeys =
        std::any_of(keys.begin(), keys.end(), [](const KeyEvent& k) { return k.scanCode == leftShiftScan; });
    if ((modifiers & shiftModifier) && !shiftInKeys) makes.push_back(key(leftShiftScan));
    makes.insert(makes.end(), keys.begin(), keys.end());
    return makes;
}

// The host commands of the F12 prefix, by the letter's key.
bool runPrefixCommand(const KeyEvent& k, std::vector<InputItem>& out)
{
    switch (k.scanCode) {
    case bScan: pushStroke(out, {key(ctrlScan), key(scrollLockScan, true)}); return true;
    case pScan: pushStroke(out, {key(printScreenScan, true)}); return true;
    case cScan: pushStroke(out, {key(capsLockScan)}); return true;
    case nScan: pushStroke(out, {key(numLockScan)}); return true;
    case sScan: pushStroke(out, {key(scrollLockScan)}); return true;
    case dScan: pushStroke(out, {key(ctrlScan), key(altScan), key(deleteScan, true)}); return true;
    case qScan: out.push_back(InputItem{InputKind::quit}); return true;
    case escScan: return true; // Esc takes the prefix back
    default: return false;
    }
}

// A key pressed: `makes` ends with the key, any made-up modifiers before it. `real`: a press the
// terminal reported as such (kitty), whose release will come; otherwise a whole stroke.
void pressKey(KeyDecoder& d, std::vector<InputItem>& out, const std::vector<KeyEvent>& makes, bool real)
{
    if (makes.empty()) return;
    const KeyEvent& k = makes.back();
    if (k.scanCode == f12ScanCode && !k.extended) {
        d.f12Prefix = true;
        if (real) d.swallowed.push_back(k);
        return;
    }
    if (d.f12Prefix && !(real && isModifierKey(k))) {
        d.f12Prefix = false;
        if (runPrefixCommand(k, out)) {
            if (real) d.swallowed.push_back(k);
            return;
        }
    }
    if (!real) {
        pushStroke(out, makes);
        return;
    }
    pushKey(out, k, false, false);
    if (std::none_of(d.held.begin(), d.held.end(), [&k](const KeyEvent& h) { return sameKey(h, k); })) {
        d.held.push_back(k);
    }
}

void repeatKey(KeyDecoder& d, std::vector<InputItem>& out, const KeyEvent& k)
{
    const bool swallowed = std::any_of(
        d.swallowed.begin(), d.swallowed.end(), [&k](const KeyEvent& s) { return sameKey(s, k); });
    if (swallowed || (k.scanCode == f12ScanCode && !k.extended)) return;
    pushKey(out, k, false, false); // typematic: the make code again
}

void releaseKey(KeyDecoder& d, std::vector<InputItem>& out, const KeyEvent& k)
{
    auto s = std::find_if(
        d.swallowed.begin(), d.swallowed.end(), [&k](const KeyEvent& e) { return sameKey(e, k); });
    if (s != d.swallowed.end()) {
        d.swallowed.erase(s);
        return;
    }
    if (k.scanCode == f12ScanCode && !k.extended) return;
    pushKey(out, k, true, false);
    d.held.erase(
        std::remove_if(d.held.begin(), d.held.end(), [&k](const KeyEvent& h) { return sameKey(h, k); }),
        d.held.end());
}

void keyEventOfType(
    KeyDecoder& d, std::vector<InputItem>& out, EventType type, const std::vector<KeyEvent>& makes, bool real)
{
    if (makes.empty()) return;
    switch (type) {
    case EventType::press: pressKey(d, out, makes, real); break;
    case EventType::repeat: repeatKey(d, out, makes.back()); break;
    case EventType::release: releaseKey(d, out, makes.back()); break;
    }
}

// The keys of one typed character (code page 437): Shift where the character needs it, and
// the character itself on the key so that the machine's buffer gets exactly what was typed.
std::vector<KeyEvent> characterKeys(uint8_t code)
{
    std::vector<KeyEvent> keys = keyEventsForCharacter(code);
    if (!keys.empty()) keys.back().character = code;
    return keys;
}

// The key a C0 control character or DEL stands for.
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

// Alt with a character key: the character is the table's, as Alt makes it (no text).
std::vector<KeyEvent> altKeys(std::vector<KeyEvent> keys)
{
    for (KeyEvent& k : keys) k.character = -1;
    const bool hasCtrl = !keys.empty() && keys.front().scanCode == ctrlScan;
    keys.insert(keys.begin() + (hasCtrl ? 1 : 0), key(altScan));
    return keys;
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

Parameters parseParameters(std::string_view body, char final)
{
    Parameters p;
    p.final = final;
    size_t at = 0;
    if (at < body.size() && (body[at] == '?' || body[at] == '>' || body[at] == '<' || body[at] == '=')) {
        p.privateMarker = body[at++];
    }
    std::vector<int> field{-1};
    bool any = false;
    for (; at < body.size(); ++at) {
        const char c = body[at];
        if (c >= '0' && c <= '9') {
            int& value = field.back();
            value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 1'000'000);
            any = true;
        } else if (c == ':') {
            field.push_back(-1);
        } else if (c == ';') {
            p.fields.push_back(field);
            field = {-1};
            any = true;
        } else if (c >= 0x20 && c <= 0x2F) {
            p.intermediates += c;
        }
    }
    if (any) p.fields.push_back(field);
    return p;
}

EventType eventTypeOf(const Parameters& p)
{
    switch (p.get(1, 1, 1)) {
    case 2: return EventType::repeat;
    case 3: return EventType::release;
    default: return EventType::press;
    }
}

int modifiersOf(const Parameters& p)
{
    return std::max(p.get(1, 0, 1) - 1, 0);
}

// Keys of the CSI/SS3 forms by their number (CSI n ~) or final letter.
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

void kittyKeyEvent(KeyDecoder& d, std::vector<InputItem>& out, const Parameters& p)
{
    const int code = p.get(0, 0, -1);
    if (code < 0) return;
    std::optional<KeyEvent> k = kittyKey(code, p.get(0, 2, -1));
    if (!k) return;
    const EventType type = eventTypeOf(p);
    if (type != EventType::release) {
        // The text the key types, when reported; else the key's own character if it is not
        // on the US layout.
        int text = p.get(2, 0, -1);
        if (text < 0 && k->scanCode == 0) text = (modifiersOf(p) & shiftModifier) ? p.get(0, 1, code) : code;
        if (text > 0) {
            const std::optional<uint8_t> cp437 = unicodeToCp437(static_cast<char32_t>(text));
            if (cp437) k->character = *cp437;
        }
        if (k->scanCode == 0 && k->character < 0) return;
    }
    keyEventOfType(d, out, type, {*k}, true);
}

// A key of the CSI/SS3 forms: a press of a kitty terminal (its release comes), or a whole
// stroke with its modifiers for a legacy one.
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

void csiSequence(KeyDecoder& d, std::vector<InputItem>& out, const Parameters& p, bool alt)
{
    if (p.privateMarker == '?') {
        InputItem item;
        if (p.final == 'u') {
            item.kind = InputKind::keyboardFlags;
            item.value = p.get(0, 0, 0);
        } else if (p.final == 'c') {
            item.kind = InputKind::deviceAttributes;
        } else if (p.final == 'y' && p.intermediates == "$") {
            item.kind = InputKind::modeReport;
            item.value = p.get(0, 0, 0);
            item.state = p.get(1, 0, 0);
        } else {
            return;
        }
        out.push_back(item);
        return;
    }
    if (p.privateMarker != 0 || !p.intermediates.empty()) return;
    if (p.fields.empty() && p.final == 'O') {
        releaseHeldKeys(d, out); // focus lost: nothing stays pressed
        return;
    }
    if (p.fields.empty() && p.final == 'I') return; // focus back
    if (p.final == 'u') {
        kittyKeyEvent(d, out, p);
        return;
    }
    if (p.final == 'Z') { // Shift+Tab
        pressKey(d, out, withModifiers(shiftModifier | (alt ? altModifier : 0), {key(tabScan)}),
            d.mode == InputMode::kitty);
        return;
    }
    if (p.final == '~') {
        const int number = p.get(0, 0, -1);
        if (number == 27) { // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~
            const int code = p.get(2, 0, -1);
            if (code <= 0 || code > 255) return;
            std::vector<KeyEvent> keys = code < 0x20 || code == 0x7F
                ? controlKeys(static_cast<uint8_t>(code))
                : characterKeys(static_cast<uint8_t>(code));
            const int modifiers = std::max(p.get(1, 0, 1) - 1, 0);
            if (modifiers & (ctrlModifier | altModifier)) {
                for (KeyEvent& k : keys) k.character = -1;
            }
            pressKey(d, out, withModifiers(modifiers & ~shiftModifier, keys), false);
            return;
        }
        if (const std::optional<KeyEvent> k = tildeKey(number)) functionKeyEvent(d, out, p, *k, alt);
        return;
    }
    if (const std::optional<KeyEvent> k = letterKey(p.final)) functionKeyEvent(d, out, p, *k, alt);
}

// The length of a UTF-8 sequence from its first byte; 0 for a byte that cannot start one.
size_t utf8Length(uint8_t lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Sequences longer than this are noise, not something still arriving.
constexpr size_t longestSequence = 512;

enum class Scan { done, incomplete };

// Looks for the end of a CSI at `at` (just after "ESC ["); `end` is one past its final byte.
Scan findCsiEnd(std::string_view buffer, size_t at, size_t& end)
{
    if (at < buffer.size() && buffer[at] == '[') { // the Linux console's ESC [ [ A .. E
        if (at + 1 >= buffer.size()) return Scan::incomplete;
        end = at + 2;
        return Scan::done;
    }
    for (size_t i = at; i < buffer.size(); ++i) {
        const auto c = static_cast<uint8_t>(buffer[i]);
        if (c >= 0x40 && c <= 0x7E) {
            end = i + 1;
            return Scan::done;
        }
        if (c < 0x20 || c > 0x7E) { // not a CSI after all: ends here, unrecognised
            end = i;
            return Scan::done;
        }
    }
    return Scan::incomplete;
}

// Looks for the end of a string sequence (OSC) at `at`: BEL, or ST (ESC \).
Scan findStringEnd(std::string_view buffer, size_t at, size_t& end)
{
    for (size_t i = at; i < buffer.size(); ++i) {
        if (buffer[i] == '\x07') {
            end = i + 1;
            return Scan::done;
        }
        if (buffer[i] == '\x1b') {
            if (i + 1 >= buffer.size()) return Scan::incomplete;
            end = buffer[i + 1] == '\\' ? i + 2 : i;
            return Scan::done;
        }
    }
    return Scan::incomplete;
}

void oscSequence(std::string_view body, std::vector<InputItem>& out)
{
    if (body.substr(0, 2) == "4;") out.push_back(InputItem{InputKind::paletteColour});
}

// Decodes the escape sequence at `at` (buffer[at] is ESC); `alt`: an ESC came before it.
// Returns the bytes used, 0 when the sequence is incomplete.
size_t escapeSequence(
    KeyDecoder& d, std::string_view buffer, size_t at, bool alt, std::vector<InputItem>& out)
{
    if (at + 1 >= buffer.size()) return 0;
    const char next = buffer[at + 1];
    size_t end = 0;
    if (next == '[') {
        if (findCsiEnd(buffer, at + 2, end) == Scan::incomplete) return 0;
        const std::string_view body = buffer.substr(at + 2, end - at - 2);
        if (body.size() == 2 && body[0] == '[') {
            if (body[1] >= 'A' && body[1] <= 'E') {
                const KeyEvent k = key(static_cast<uint8_t>(59 + body[1] - 'A'));
                functionKeyEvent(d, out, Parameters{}, k, alt);
            }
            return end - at;
        }
        if (end > at + 2 && static_cast<uint8_t>(buffer[end - 1]) >= 0x40) {
            csiSequence(d, out, parseParameters(body.substr(0, body.size() - 1), buffer[end - 1]), alt);
        }
        return end - at;
    }
    if (next == 'O') {
        if (at + 2 >= buffer.size()) return 0;
        Parameters p;
        p.final = buffer[at + 2];
        if (const std::optional<KeyEvent> k = letterKey(p.final)) functionKeyEvent(d, out, p, *k, alt);
        return 3;
    }
    if (next == ']') {
        if (findStringEnd(buffer, at + 2, end) == Scan::incomplete) return 0;
        oscSequence(buffer.substr(at + 2, end - at - 2), out);
        return end - at;
    }
    if (next == '\x1b' && !alt) {
        // ESC ESC [ ...: Alt with a function key, as some terminals send it.
        if (at + 2 >= buffer.size()) return 0;
        if (buffer[at + 2] == '[' || buffer[at + 2] == 'O') {
            const size_t used = escapeSequence(d, buffer, at + 1, true, out);
            return used == 0 ? 0 : used + 1;
        }
        pressKey(d, out, controlKeys(0x1B), false); // the first ESC is the Esc key
        return 1;
    }
    // ESC and a character: Alt and that key.
    const auto byte = static_cast<uint8_t>(next);
    if (byte < 0x20 || byte == 0x7F) {
        pressKey(d, out, altKeys(controlKeys(byte)), false);
        return 2;
    }
    if (byte < 0x80) {
        pressKey(d, out, altKeys(characterKeys(byte)), false);
        return 2;
    }
    pressKey(d, out, controlKeys(0x1B), false); // ESC before non-ASCII text: Esc, then the text
    return 1;
}

} // namespace

void decodeInput(KeyDecoder& d, std::string_view bytes, std::vector<InputItem>& out)
{
    std::string buffer;
    buffer.swap(d.pending);
    buffer.append(bytes);
    const std::string_view view(buffer);
    size_t at = 0;
    while (at < view.size()) {
        const auto byte = static_cast<uint8_t>(view[at]);
        if (byte == 0x1B) {
            const size_t used = escapeSequence(d, view, at, false, out);
            if (used == 0) {
                if (view.size() - at > longestSequence) {
                    ++at; // never completes: drop the ESC and read on
                    continue;
                }
                break;
            }
            at += used;
        } else if (byte < 0x20 || byte == 0x7F) {
            pressKey(d, out, controlKeys(byte), false);
            ++at;
        } else if (byte < 0x80) {
            pressKey(d, out, characterKeys(byte), false);
            ++at;
        } else {
            const size_t length = utf8Length(byte);
            if (length == 0) {
                ++at;
                continue;
            }
            if (at + length > view.size()) break;
            std::u32string decoded;
            if (decodeUtf8(view.substr(at, length), decoded) && decoded.size() == 1) {
                if (const std::optional<uint8_t> code = unicodeToCp437(decoded[0])) {
                    pressKey(d, out, characterKeys(*code), false);
                }
            }
            at += length;
        }
    }
    d.pending = buffer.substr(at);
}

void flushPendingInput(KeyDecoder& d, std::vector<InputItem>& out)
{
    std::string pending;
    pending.swap(d.pending);
    if (pending.empty() || pending[0] != '\x1b') return; // a cut-off character: dropped
    if (pending.size() == 1) {
        pressKey(d, out, controlKeys(0x1B), false);
        return;
    }
    const auto next = static_cast<uint8_t>(pending[1]);
    if (pending.size() == 2 && next >= 0x20 && next < 0x7F) {
        pressKey(d, out, altKeys(characterKeys(next)), false);
    }
}

void releaseHeldKeys(KeyDecoder& d, std::vector<InputItem>& out)
{
    for (auto it = d.held.rbegin(); it != d.held.rend(); ++it) pushKey(out, *it, true, false);
    d.held.clear();
    d.swallowed.clear();
    d.f12Prefix = false;
}

} // namespace zeb
