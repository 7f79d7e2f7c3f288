// The window's keys: SDL's scan codes (the key's place on the keyboard) give the set 1 make and
// break codes; a character key's make waits a moment for the text event SDL sends after it, so
// that the learner's own layout decides the character (the machine's Shift and Caps Lock decide
// the case of letters, as they would on the machine). Right Alt is Alt, except when it types a
// character (AltGr): the machine then sees it released for that key. F11 and F12 are the host's
// own: F11 (or Alt+Enter) toggles full screen, F12 and a letter gives the keys a desktop keeps
// for itself (the strip shows the letters while F12 waits for one), and F12 M the course map,
// which takes the keys while it is up.
//
// The keypad types what the machine's own Num Lock says, whatever the desktop's Num Lock is.
#include <cctype>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/host/key_hold.h"
#include "window_host.h"

namespace zeb {

namespace {

constexpr int64_t textWaitNanos = 25'000'000; // a character key waits this long for its text
constexpr int64_t commandHoldNanos = 40'000'000; // an F12 command holds its keys this long

enum class KeyText {
    none, // the key types no text
    typed, // the text SDL sends after the key is its character
    keypad, // the machine's Num Lock decides: SDL's text for it is dropped
};

struct KeyRow {
    SDL_Scancode sdl;
    uint8_t scanCode; // set 1 make code
    bool extended; // sent with the E0 prefix
    KeyText text;
};

// Every key of the machine's keyboard, and the grey keys of later keyboards, by SDL scan code.
constexpr KeyRow keyRows[] = {
    {SDL_SCANCODE_ESCAPE, 1, false, KeyText::none}, {SDL_SCANCODE_1, 2, false, KeyText::typed},
    {SDL_SCANCODE_2, 3, false, KeyText::typed}, {SDL_SCANCODE_3, 4, false, KeyText::typed},
    {SDL_SCANCODE_4, 5, false, KeyText::typed}, {SDL_SCANCODE_5, 6, false, KeyText::typed},
    {SDL_SCANCODE_6, 7, false, KeyText::typed}, {SDL_SCANCODE_7, 8, false, KeyText::typed},
    {SDL_SCANCODE_8, 9, false, KeyText::typed}, {SDL_SCANCODE_9, 10, false, KeyText::typed},
    {SDL_SCANCODE_0, 11, false, KeyText::typed}, {SDL_SCANCODE_MINUS, 12, false, KeyText::typed},
    {SDL_SCANCODE_EQUALS, 13, false, KeyText::typed}, {SDL_SCANCODE_BACKSPACE, 14, false, KeyText::none},
    {SDL_SCANCODE_TAB, 15, false, KeyText::none}, {SDL_SCANCODE_Q, 16, false, KeyText::typed},
    {SDL_SCANCODE_W, 17, false, KeyText::typed}, {SDL_SCANCODE_E, 18, false, KeyText::typed},
    {SDL_SCANCODE_R, 19, false, KeyText::typed}, {SDL_SCANCODE_T, 20, false, KeyText::typed},
    {SDL_SCANCODE_Y, 21, false, KeyText::typed}, {SDL_SCANCODE_U, 22, false, KeyText::typed},
    {SDL_SCANCODE_I, 23, false, KeyText::typed}, {SDL_SCANCODE_O, 24, false, KeyText::typed},
    {SDL_SCANCODE_P, 25, false, KeyText::typed}, {SDL_SCANCODE_LEFTBRACKET, 26, false, KeyText::typed},
    {SDL_SCANCODE_RIGHTBRACKET, 27, false, KeyText::typed}, {SDL_SCANCODE_RETURN, 28, false, KeyText::none},
    {SDL_SCANCODE_LCTRL, 29, false, KeyText::none}, {SDL_SCANCODE_A, 30, false, KeyText::typed},
    {SDL_SCANCODE_S, 31, false, KeyText::typed}, {SDL_SCANCODE_D, 32, false, KeyText::typed},
    {SDL_SCANCODE_F, 33, false, KeyText::typed}, {SDL_SCANCODE_G, 34, false, KeyText::typed},
    {SDL_SCANCODE_H, 35, false, KeyText::typed}, {SDL_SCANCODE_J, 36, false, KeyText::typed},
    {SDL_SCANCODE_K, 37, false, KeyText::typed}, {SDL_SCANCODE_L, 38, false, KeyText::typed},
    {SDL_SCANCODE_SEMICOLON, 39, false, KeyText::typed}, {SDL_SCANCODE_APOSTROPHE, 40, false, KeyText::typed},
    {SDL_SCANCODE_GRAVE, 41, false, KeyText::typed}, {SDL_SCANCODE_LSHIFT, 42, false, KeyText::none},
    {SDL_SCANCODE_BACKSLASH, 43, false, KeyText::typed}, {SDL_SCANCODE_NONUSHASH, 43, false, KeyText::typed},
    {SDL_SCANCODE_Z, 44, false, KeyText::typed}, {SDL_SCANCODE_X, 45, false, KeyText::typed},
    {SDL_SCANCODE_C, 46, false, KeyText::typed}, {SDL_SCANCODE_V, 47, false, KeyText::typed},
    {SDL_SCANCODE_B, 48, false, KeyText::typed}, {SDL_SCANCODE_N, 49, false, KeyText::typed},
    {SDL_SCANCODE_M, 50, false, KeyText::typed}, {SDL_SCANCODE_COMMA, 51, false, KeyText::typed},
    {SDL_SCANCODE_PERIOD, 52, false, KeyText::typed}, {SDL_SCANCODE_SLASH, 53, false, KeyText::typed},
    {SDL_SCANCODE_RSHIFT, 54, false, KeyText::none}, {SDL_SCANCODE_KP_MULTIPLY, 55, false, KeyText::keypad},
    {SDL_SCANCODE_LALT, 56, false, KeyText::none}, {SDL_SCANCODE_SPACE, 57, false, KeyText::typed},
    {SDL_SCANCODE_CAPSLOCK, 58, false, KeyText::none}, {SDL_SCANCODE_F1, 59, false, KeyText::none},
    {SDL_SCANCODE_F2, 60, false, KeyText::none}, {SDL_SCANCODE_F3, 61, false, KeyText::none},
    {SDL_SCANCODE_F4, 62, false, KeyText::none}, {SDL_SCANCODE_F5, 63, false, KeyText::none},
    {SDL_SCANCODE_F6, 64, false, KeyText::none}, {SDL_SCANCODE_F7, 65, false, KeyText::none},
    {SDL_SCANCODE_F8, 66, false, KeyText::none}, {SDL_SCANCODE_F9, 67, false, KeyText::none},
    {SDL_SCANCODE_F10, 68, false, KeyText::none}, {SDL_SCANCODE_NUMLOCKCLEAR, 69, false, KeyText::none},
    {SDL_SCANCODE_SCROLLLOCK, 70, false, KeyText::none}, {SDL_SCANCODE_KP_7, 71, false, KeyText::keypad},
    {SDL_SCANCODE_KP_8, 72, false, KeyText::keypad}, {SDL_SCANCODE_KP_9, 73, false, KeyText::keypad},
    {SDL_SCANCODE_KP_MINUS, 74, false, KeyText::keypad}, {SDL_SCANCODE_KP_4, 75, false, KeyText::keypad},
    {SDL_SCANCODE_KP_5, 76, false, KeyText::keypad}, {SDL_SCANCODE_KP_6, 77, false, KeyText::keypad},
    {SDL_SCANCODE_KP_PLUS, 78, false, KeyText::keypad}, {SDL_SCANCODE_KP_1, 79, false, KeyText::keypad},
    {SDL_SCANCODE_KP_2, 80, false, KeyText::keypad}, {SDL_SCANCODE_KP_3, 81, false, KeyText::keypad},
    {SDL_SCANCODE_KP_0, 82, false, KeyText::keypad}, {SDL_SCANCODE_KP_PERIOD, 83, false, KeyText::keypad},
    {SDL_SCANCODE_SYSREQ, 84, false, KeyText::none}, {SDL_SCANCODE_NONUSBACKSLASH, 86, false, KeyText::typed},
    // The grey keys, right Ctrl and Alt, keypad Enter and /, Print Screen: E0-prefixed.
    {SDL_SCANCODE_KP_ENTER, 28, true, KeyText::none}, {SDL_SCANCODE_RCTRL, 29, true, KeyText::none},
    {SDL_SCANCODE_KP_DIVIDE, 53, true, KeyText::keypad}, {SDL_SCANCODE_PRINTSCREEN, 55, true, KeyText::none},
    {SDL_SCANCODE_RALT, 56, true, KeyText::none}, {SDL_SCANCODE_HOME, 71, true, KeyText::none},
    {SDL_SCANCODE_UP, 72, true, KeyText::none}, {SDL_SCANCODE_PAGEUP, 73, true, KeyText::none},
    {SDL_SCANCODE_LEFT, 75, true, KeyText::none}, {SDL_SCANCODE_RIGHT, 77, true, KeyText::none},
    {SDL_SCANCODE_END, 79, true, KeyText::none}, {SDL_SCANCODE_DOWN, 80, true, KeyText::none},
    {SDL_SCANCODE_PAGEDOWN, 81, true, KeyText::none}, {SDL_SCANCODE_INSERT, 82, true, KeyText::none},
    {SDL_SCANCODE_DELETE, 83, true, KeyText::none}, {SDL_SCANCODE_PAUSE, pauseScanCode, false, KeyText::none},
    {SDL_SCANCODE_APPLICATION, 0, false, KeyText::none}, // no such key: ignored
};

const KeyRow* findKeyRow(SDL_Scancode code)
{
    for (const KeyRow& row : keyRows) {
        if (row.sdl == code) return row.scanCode != 0 ? &row : nullptr;
    }
    return nullptr;
}

constexpr KeyEvent ctrlMake{29, false, false, -1};
constexpr KeyEvent altMake{56, false, false, -1};
constexpr KeyEvent rightAltMake{56, true, false, -1};

std::string keyTraceText(const KeyEvent& e)
{
    std::string text = std::to_string(e.scanCode) + (e.release ? " break" : " make");
    if (e.extended) text += " extended";
    if (e.character >= 0) text += " char " + std::to_string(e.character);
    return text;
}

void deliver(WindowHost& h, Machine& m, const KeyEvent& e)
{
    if (h.traceKeys) traceEvent(m, "key", keyTraceText(e));
    residentKeyEvent(m, e);
}

KeyEvent released(KeyEvent e)
{
    e.release = true;
    e.character = -1;
    return e;
}

// Presses keys together: makes in order now, breaks the other way round a hold time later.
void tapKeys(WindowHost& h, Machine& m, std::initializer_list<KeyEvent> makes, int64_t now)
{
    giveCommandBreaks(h, m, INT64_MAX);
    for (const KeyEvent& e : makes) deliver(h, m, e);
    for (auto it = std::rbegin(makes); it != std::rend(makes); ++it) h.commandBreaks.push_back(released(*it));
    h.commandBreaksNanos = now + commandHoldNanos;
}

// Right Alt, taken back from the machine for a character typed with AltGr, is down again.
void restoreRightAlt(WindowHost& h, Machine& m)
{
    if (h.rightAltHeld && !h.rightAltSent) {
        deliver(h, m, rightAltMake);
        h.rightAltSent = true;
    }
}

bool asciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The key's character as the text event gives it, with the case of a letter as the machine's
// Shift and Caps Lock make it; -1 for a character the screen cannot show (the machine's own
// layout then decides).
int typedCharacter(const Machine& m, char32_t c)
{
    if (asciiLetter(c)) {
        const bool shift = (m.bios.shiftFlags & (leftShiftBit | rightShiftBit)) != 0;
        const bool caps = (m.bios.shiftFlags & capsLockBit) != 0;
        const char lower = static_cast<char>(std::tolower(static_cast<int>(c)));
        return shift != caps ? std::toupper(lower) : lower;
    }
    const std::optional<uint8_t> code = unicodeToCp437(c);
    return code ? *code : -1;
}

void runHostCommand(WindowHost& h, Machine& m, SDL_Keycode key, int64_t now)
{
    switch (key) {
    case SDLK_b: tapKeys(h, m, {ctrlMake, KeyEvent{70, true, false, -1}}, now); break; // Ctrl+Break
    case SDLK_p: tapKeys(h, m, {KeyEvent{55, true, false, -1}}, now); break; // Print Screen
    case SDLK_c: tapKeys(h, m, {KeyEvent{58, false, false, -1}}, now); break;
    case SDLK_n: tapKeys(h, m, {KeyEvent{69, false, false, -1}}, now); break;
    case SDLK_s: tapKeys(h, m, {KeyEvent{70, false, false, -1}}, now); break;
    case SDLK_d: tapKeys(h, m, {ctrlMake, altMake, KeyEvent{83, true, false, -1}}, now); break;
    case SDLK_q: throw RunEnded{0};
    case SDLK_m: // the map, or away with it
        if (h.courseMap.shown) {
            closeCourseMap(h.courseMap);
        } else {
            openCourseMap(h.courseMap);
        }
        break;
    case SDLK_F12: savePicture(h, m, false); break;
    case SDLK_w: savePicture(h, m, true); break;
    default: break; // Esc or any other key: nothing
    }
}

bool isModifier(SDL_Scancode code)
{
    return code == SDL_SCANCODE_LSHIFT || code == SDL_SCANCODE_RSHIFT || code == SDL_SCANCODE_LCTRL ||
        code == SDL_SCANCODE_RCTRL || code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT ||
        code == SDL_SCANCODE_LGUI || code == SDL_SCANCODE_RGUI;
}

} // namespace

void giveCommandBreaks(WindowHost& h, Machine& m, int64_t now)
{
    if (h.commandBreaks.empty()) return;
    if (now != INT64_MAX && !heldKeysMayGo(m, now, h.commandBreaksNanos)) return;
    std::vector<KeyEvent> breaks;
    breaks.swap(h.commandBreaks);
    for (const KeyEvent& e : breaks) deliver(h, m, e);
}

void flushPendingKey(WindowHost& h, Machine& m)
{
    if (!h.pending.active) return;
    h.pending.active = false;
    restoreRightAlt(h, m);
    deliver(h, m, h.pending.event); // no text came: the machine's own layout decides
}

void handleText(WindowHost& h, Machine& m, const char* utf8)
{
    std::u32string text;
    decodeUtf8(utf8, text);
    if (h.pending.active) {
        PendingKey key = h.pending;
        h.pending.active = false;
        if (text.empty()) {
            flushPendingKey(h, m);
            return;
        }
        const char32_t c = text.front();
        const bool plain = c == static_cast<char32_t>(key.symbol) ||
            (asciiLetter(c) &&
                static_cast<char32_t>(std::tolower(static_cast<int>(c))) ==
                    static_cast<char32_t>(key.symbol));
        if (h.rightAltHeld && !plain) {
            // AltGr: the machine sees Right Alt let go, so that the character is not an Alt key.
            if (h.rightAltSent) deliver(h, m, released(rightAltMake));
            h.rightAltSent = false;
        } else {
            restoreRightAlt(h, m);
        }
        key.event.character = typedCharacter(m, c);
        deliver(h, m, key.event);
        return;
    }
    if (h.swallowText) {
        h.swallowText = false;
        return;
    }
    // Text without a key of its own (an input method's result): typed as pasted text is.
    pasteText(h, utf8);
}

void handleKeyDown(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key, int64_t now)
{
    h.swallowText = false;
    flushPendingKey(h, m);
    giveCommandBreaks(h, m, INT64_MAX); // a new key: the command before it is over
    const SDL_Scancode code = key.keysym.scancode;
    const bool repeat = key.repeat != 0;
    if (h.hostPrefix && !isModifier(code)) {
        h.hostPrefix = false;
        h.presentWanted = true;
        h.swallowText = true;
        if (!repeat) runHostCommand(h, m, key.keysym.sym, now);
        return;
    }
    if (h.courseMap.shown && code != SDL_SCANCODE_F12) {
        if (!repeat) handleMapKey(h, m, key);
        h.swallowText = true;
        return;
    }
    if (code == SDL_SCANCODE_F12) {
        if (!repeat) {
            h.hostPrefix = true;
            h.presentWanted = true;
        }
        return;
    }
    if (code == SDL_SCANCODE_F11 ||
        ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT))) {
        if (!repeat) setFullscreen(h, !h.fullscreen);
        h.swallowText = true;
        return;
    }
    const KeyRow* row = findKeyRow(code);
    if (!row) return; // a key the machine does not have
    KeyEvent e{row->scanCode, row->extended, false, -1};
    // What the keyboard sends for these keys with Alt and Ctrl held: SysReq and Break.
    if (code == SDL_SCANCODE_PRINTSCREEN && (key.keysym.mod & KMOD_ALT)) e = {84, false, false, -1};
    if (code == SDL_SCANCODE_PAUSE && (key.keysym.mod & KMOD_CTRL)) e = {70, true, false, -1};
    h.down[code] = true;
    h.madeAs[code] = e;
    if (code == SDL_SCANCODE_RALT) {
        h.rightAltHeld = true;
        h.rightAltSent = true;
        deliver(h, m, e);
        return;
    }
    // With Ctrl held no text follows; otherwise the character waits for its text.
    if (row->text == KeyText::typed && !(key.keysym.mod & KMOD_CTRL)) {
        h.pending = {true, e, key.keysym.sym, now + textWaitNanos};
        return;
    }
    if (row->text == KeyText::keypad) h.swallowText = true;
    restoreRightAlt(h, m);
    deliver(h, m, e);
}

void handleKeyUp(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key)
{
    flushPendingKey(h, m);
    const SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_RALT) h.rightAltHeld = false;
    if (!h.down[code]) return;
    h.down[code] = false;
    if (code == SDL_SCANCODE_RALT) {
        if (h.rightAltSent) deliver(h, m, released(h.madeAs[code]));
        h.rightAltSent = false;
        return;
    }
    deliver(h, m, released(h.madeAs[code]));
}

void handleMapKey(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key)
{
    const SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_ESCAPE) {
        closeCourseMap(h.courseMap);
        return;
    }
    constexpr SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
        SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8};
    constexpr SDL_Scancode keypad[] = {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
        SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8};
    for (int section = 1; section <= 8; ++section) {
        if (code == digits[section - 1] || code == keypad[section - 1])
            chooseSection(h.courseMap, m, section);
    }
}

void releaseAllKeys(WindowHost& h, Machine& m)
{
    flushPendingKey(h, m);
    giveCommandBreaks(h, m, INT64_MAX);
    for (size_t code = 0; code < h.down.size(); ++code) {
        if (!h.down[code]) continue;
        h.down[code] = false;
        if (code == SDL_SCANCODE_RALT && !h.rightAltSent) continue;
        deliver(h, m, released(h.madeAs[code]));
    }
    h.rightAltHeld = false;
    h.rightAltSent = false;
    if (h.hostPrefix) {
        h.hostPrefix = false;
        h.presentWanted = true;
    }
}

} // namespace zeb
