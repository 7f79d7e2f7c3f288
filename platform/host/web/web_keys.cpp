// The page's keys: KeyboardEvent.code (the key's place on the keyboard) gives the set 1 make and
// break codes, as SDL's scan codes do in the window; the character the learner's layout types
// comes with the key (KeyboardEvent.key), and the machine's Shift and Caps Lock decide the case of
// letters, as they would on the machine. Right Alt is Alt, except when it types a character
// (AltGr): the machine then sees it released for that key. F12 and a letter gives the keys a
// browser or a desktop keeps for itself (Ctrl+Alt+Del, Ctrl+Break, ...), and F12 M the course map.
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/host/key_hold.h"
#include "web_host.h"
#include "web_page.h"

namespace zeb {

namespace {

constexpr int64_t commandHoldNanos = 40'000'000; // an F12 command holds its keys this long

enum class KeyText { none, typed, keypad };

struct KeyRow {
    std::string_view code; // KeyboardEvent.code
    uint8_t scanCode; // set 1 make code
    bool extended; // sent with the E0 prefix
    KeyText text;
};

constexpr KeyRow keyRows[] = {
    {"Escape", 1, false, KeyText::none},
    {"Digit1", 2, false, KeyText::typed},
    {"Digit2", 3, false, KeyText::typed},
    {"Digit3", 4, false, KeyText::typed},
    {"Digit4", 5, false, KeyText::typed},
    {"Digit5", 6, false, KeyText::typed},
    {"Digit6", 7, false, KeyText::typed},
    {"Digit7", 8, false, KeyText::typed},
    {"Digit8", 9, false, KeyText::typed},
    {"Digit9", 10, false, KeyText::typed},
    {"Digit0", 11, false, KeyText::typed},
    {"Minus", 12, false, KeyText::typed},
    {"Equal", 13, false, KeyText::typed},
    {"Backspace", 14, false, KeyText::none},
    {"Tab", 15, false, KeyText::none},
    {"KeyQ", 16, false, KeyText::typed},
    {"KeyW", 17, false, KeyText::typed},
    {"KeyE", 18, false, KeyText::typed},
    {"KeyR", 19, false, KeyText::typed},
    {"KeyT", 20, false, KeyText::typed},
    {"KeyY", 21, false, KeyText::typed},
    {"KeyU", 22, false, KeyText::typed},
    {"KeyI", 23, false, KeyText::typed},
    {"KeyO", 24, false, KeyText::typed},
    {"KeyP", 25, false, KeyText::typed},
    {"BracketLeft", 26, false, KeyText::typed},
    {"BracketRight", 27, false, KeyText::typed},
    {"Enter", 28, false, KeyText::none},
    {"ControlLeft", 29, false, KeyText::none},
    {"KeyA", 30, false, KeyText::typed},
    {"KeyS", 31, false, KeyText::typed},
    {"KeyD", 32, false, KeyText::typed},
    {"KeyF", 33, false, KeyText::typed},
    {"KeyG", 34, false, KeyText::typed},
    {"KeyH", 35, false, KeyText::typed},
    {"KeyJ", 36, false, KeyText::typed},
    {"KeyK", 37, false, KeyText::typed},
    {"KeyL", 38, false, KeyText::typed},
    {"Semicolon", 39, false, KeyText::typed},
    {"Quote", 40, false, KeyText::typed},
    {"Backquote", 41, false, KeyText::typed},
    {"ShiftLeft", 42, false, KeyText::none},
    {"Backslash", 43, false, KeyText::typed},
    {"IntlHash", 43, false, KeyText::typed},
    {"KeyZ", 44, false, KeyText::typed},
    {"KeyX", 45, false, KeyText::typed},
    {"KeyC", 46, false, KeyText::typed},
    {"KeyV", 47, false, KeyText::typed},
    {"KeyB", 48, false, KeyText::typed},
    {"KeyN", 49, false, KeyText::typed},
    {"KeyM", 50, false, KeyText::typed},
    {"Comma", 51, false, KeyText::typed},
    {"Period", 52, false, KeyText::typed},
    {"Slash", 53, false, KeyText::typed},
    {"ShiftRight", 54, false, KeyText::none},
    {"NumpadMultiply", 55, false, KeyText::keypad},
    {"AltLeft", 56, false, KeyText::none},
    {"Space", 57, false, KeyText::typed},
    {"CapsLock", 58, false, KeyText::none},
    {"F1", 59, false, KeyText::none},
    {"F2", 60, false, KeyText::none},
    {"F3", 61, false, KeyText::none},
    {"F4", 62, false, KeyText::none},
    {"F5", 63, false, KeyText::none},
    {"F6", 64, false, KeyText::none},
    {"F7", 65, false, KeyText::none},
    {"F8", 66, false, KeyText::none},
    {"F9", 67, false, KeyText::none},
    {"F10", 68, false, KeyText::none},
    {"NumLock", 69, false, KeyText::none},
    {"ScrollLock", 70, false, KeyText::none},
    {"Numpad7", 71, false, KeyText::keypad},
    {"Numpad8", 72, false, KeyText::keypad},
    {"Numpad9", 73, false, KeyText::keypad},
    {"NumpadSubtract", 74, false, KeyText::keypad},
    {"Numpad4", 75, false, KeyText::keypad},
    {"Numpad5", 76, false, KeyText::keypad},
    {"Numpad6", 77, false, KeyText::keypad},
    {"NumpadAdd", 78, false, KeyText::keypad},
    {"Numpad1", 79, false, KeyText::keypad},
    {"Numpad2", 80, false, KeyText::keypad},
    {"Numpad3", 81, false, KeyText::keypad},
    {"Numpad0", 82, false, KeyText::keypad},
    {"NumpadDecimal", 83, false, KeyText::keypad},
    {"IntlBackslash", 86, false, KeyText::typed},
    // The grey keys, right Ctrl and Alt, keypad Enter and /, Print Screen: E0-prefixed.
    {"NumpadEnter", 28, true, KeyText::none},
    {"ControlRight", 29, true, KeyText::none},
    {"NumpadDivide", 53, true, KeyText::keypad},
    {"PrintScreen", 55, true, KeyText::none},
    {"AltRight", 56, true, KeyText::none},
    {"Home", 71, true, KeyText::none},
    {"ArrowUp", 72, true, KeyText::none},
    {"PageUp", 73, true, KeyText::none},
    {"ArrowLeft", 75, true, KeyText::none},
    {"ArrowRight", 77, true, KeyText::none},
    {"End", 79, true, KeyText::none},
    {"ArrowDown", 80, true, KeyText::none},
    {"PageDown", 81, true, KeyText::none},
    {"Insert", 82, true, KeyText::none},
    {"Delete", 83, true, KeyText::none},
    {"Pause", pauseScanCode, false, KeyText::none},
};

const KeyRow* findKeyRow(std::string_view code)
{
    for (const KeyRow& row : keyRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

constexpr KeyEvent ctrlMake{29, false, false, -1};
constexpr KeyEvent altMake{56, false, false, -1};
constexpr KeyEvent rightAltMake{56, true, false, -1};

KeyEvent released(KeyEvent e)
{
    e.release = true;
    e.character = -1;
    return e;
}

// Presses keys together: makes in order now, breaks the other way round a hold time later.
void tapKeys(WebHost& h, Machine& m, std::initializer_list<KeyEvent> makes, int64_t now)
{
    giveCommandBreaks(h, m, INT64_MAX);
    for (const KeyEvent& e : makes) residentKeyEvent(m, e);
    for (auto it = std::rbegin(makes); it != std::rend(makes); ++it) h.commandBreaks.push_back(released(*it));
    h.commandBreaksNanos = now + commandHoldNanos;
}

void restoreRightAlt(WebHost& h, Machine& m)
{
    if (h.rightAltHeld && !h.rightAltSent) {
        residentKeyEvent(m, rightAltMake);
        h.rightAltSent = true;
    }
}

// The key's character as the page gives it, with the case of a letter as the machine's Shift and
// Caps Lock make it; -1 for a character the screen cannot show (the machine's layout decides).
int typedCharacter(const Machine& m, int c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        const bool shift = (m.bios.shiftFlags & (leftShiftBit | rightShiftBit)) != 0;
        const bool caps = (m.bios.shiftFlags & capsLockBit) != 0;
        const int lower = std::tolower(c);
        return shift != caps ? std::toupper(lower) : lower;
    }
    if (c < 0) return -1;
    const std::optional<uint8_t> code = unicodeToCp437(static_cast<char32_t>(c));
    return code ? *code : -1;
}

void runPageCommand(WebHost& h, Machine& m, std::string_view code, int64_t now)
{
    if (code == "KeyB") tapKeys(h, m, {ctrlMake, KeyEvent{70, true, false, -1}}, now); // Ctrl+Break
    if (code == "KeyP") tapKeys(h, m, {KeyEvent{55, true, false, -1}}, now); // Print Screen
    if (code == "KeyC") tapKeys(h, m, {KeyEvent{58, false, false, -1}}, now);
    if (code == "KeyN") tapKeys(h, m, {KeyEvent{69, false, false, -1}}, now);
    if (code == "KeyS") tapKeys(h, m, {KeyEvent{70, false, false, -1}}, now);
    if (code == "KeyD") tapKeys(h, m, {ctrlMake, altMake, KeyEvent{83, true, false, -1}}, now);
    if (code == "KeyM") {
        if (h.courseMap.shown) {
            closeCourseMap(h.courseMap);
        } else {
            openCourseMap(h.courseMap);
        }
    }
    if (code == "F12") pageSavePicture();
    // Esc or any other key: nothing. Closing the tab ends the course; there is no F12 Q.
}

bool isModifier(std::string_view code)
{
    return code.starts_with("Shift") || code.starts_with("Control") || code.starts_with("Alt") ||
        code.starts_with("Meta") || code.starts_with("OS");
}

int downIndex(const WebHost& h, std::string_view code)
{
    for (size_t i = 0; i < h.downCodes.size(); ++i) {
        if (h.downCodes[i] == code) return static_cast<int>(i);
    }
    return -1;
}

// On the map: a digit goes to that section, Esc takes the map away.
void mapKey(WebHost& h, Machine& m, std::string_view code)
{
    if (code == "Escape") closeCourseMap(h.courseMap);
    for (int section = 1; section <= 8; ++section) {
        const std::string digit = std::to_string(section);
        if (code == "Digit" + digit || code == "Numpad" + digit) chooseSection(h.courseMap, m, section);
    }
}

void keyDown(WebHost& h, Machine& m, const PageKey& key, int64_t now)
{
    giveCommandBreaks(h, m, INT64_MAX); // a new key: the command before it is over
    if (h.hostPrefix && !isModifier(key.code)) {
        h.hostPrefix = false;
        if (!key.repeat) runPageCommand(h, m, key.code, now);
        return;
    }
    if (h.courseMap.shown && key.code != "F12") {
        if (!key.repeat) mapKey(h, m, key.code);
        return;
    }
    if (key.code == "F12") {
        if (!key.repeat) h.hostPrefix = true;
        return;
    }
    const KeyRow* row = findKeyRow(key.code);
    if (!row) return; // a key the machine does not have
    KeyEvent e{row->scanCode, row->extended, false, -1};
    // What the keyboard sends for these keys with Alt and Ctrl held: SysReq and Break.
    if (key.code == "PrintScreen" && key.alt) e = {84, false, false, -1};
    if (key.code == "Pause" && key.ctrl) e = {70, true, false, -1};
    if (downIndex(h, key.code) < 0) {
        h.downCodes.push_back(key.code);
        h.downMakes.push_back(e);
    }
    if (key.code == "AltRight") {
        h.rightAltHeld = true;
        h.rightAltSent = true;
        residentKeyEvent(m, e);
        return;
    }
    if (row->text == KeyText::typed && key.character >= 0) {
        if (key.altGraph && h.rightAltHeld) {
            // AltGr: the machine sees Right Alt let go, so that the character is not an Alt key.
            if (h.rightAltSent) residentKeyEvent(m, released(rightAltMake));
            h.rightAltSent = false;
        } else {
            restoreRightAlt(h, m);
        }
        // With Ctrl or Alt held the machine's own layout decides, as it does for Ctrl+C.
        if (!key.ctrl && !(key.alt && !key.altGraph)) e.character = typedCharacter(m, key.character);
        residentKeyEvent(m, e);
        return;
    }
    restoreRightAlt(h, m);
    residentKeyEvent(m, e);
}

void keyUp(WebHost& h, Machine& m, const PageKey& key)
{
    if (key.code == "AltRight") h.rightAltHeld = false;
    const int index = downIndex(h, key.code);
    if (index < 0) return;
    const KeyEvent make = h.downMakes[static_cast<size_t>(index)];
    h.downCodes.erase(h.downCodes.begin() + index);
    h.downMakes.erase(h.downMakes.begin() + index);
    if (key.code == "AltRight") {
        if (h.rightAltSent) residentKeyEvent(m, released(make));
        h.rightAltSent = false;
        return;
    }
    residentKeyEvent(m, released(make));
}

} // namespace

void releasePageKeys(WebHost& h, Machine& m)
{
    giveCommandBreaks(h, m, INT64_MAX);
    for (size_t i = 0; i < h.downCodes.size(); ++i) {
        if (h.downCodes[i] == "AltRight" && !h.rightAltSent) continue;
        residentKeyEvent(m, released(h.downMakes[i]));
    }
    h.downCodes.clear();
    h.downMakes.clear();
    h.rightAltHeld = false;
    h.rightAltSent = false;
    h.hostPrefix = false;
}

void takePageKeys(WebHost& h, Machine& m, int64_t now)
{
    if (h.releaseAll) {
        h.releaseAll = false;
        h.keys.clear();
        releasePageKeys(h, m);
    }
    while (!h.keys.empty()) {
        const PageKey key = h.keys.front();
        h.keys.pop_front();
        if (key.down) {
            keyDown(h, m, key, now);
        } else {
            keyUp(h, m, key);
        }
    }
}

void giveCommandBreaks(WebHost& h, Machine& m, int64_t now)
{
    if (h.commandBreaks.empty()) return;
    if (now != INT64_MAX && !heldKeysMayGo(m, now, h.commandBreaksNanos)) return;
    std::vector<KeyEvent> breaks;
    breaks.swap(h.commandBreaks);
    for (const KeyEvent& e : breaks) residentKeyEvent(m, e);
}

int64_t commandBreaksWakeNanos(const WebHost& h, const Machine& m, int64_t now)
{
    if (h.commandBreaks.empty()) return INT64_MAX;
    return heldKeysWakeNanos(m, now, h.commandBreaksNanos);
}

} // namespace zeb
