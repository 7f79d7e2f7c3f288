// Text pasted into the window (the middle button pastes the desktop's selection; an input
// method's text without a key of its own comes the same way): the machine's buffer holds 15 keys
// and a lesson empties it before it reads a line, so the characters go in one at a time, each
// when the course has looked for a key and found the buffer empty. A course that takes no keys
// for pastedKeysWaitNanos (key_hold.h) gets the rest at once, its buffer keeping what it holds of them.
#include <SDL.h>

#include "platform/cp437.h"
#include "platform/host/key_hold.h"
#include "platform/host/key_names.h"
#include "window_host.h"

namespace zeb {

namespace {

// The keys of one pasted character: its key with Shift where it needs it, the character itself
// on the key; a line's end is Enter, a tab Tab; a character off the layout goes in on its own.
std::vector<KeyEvent> pastedKeys(uint8_t code)
{
    if (code == '\r') return {KeyEvent{28, false, false, -1}};
    if (code == '\t') return {KeyEvent{15, false, false, -1}};
    std::vector<KeyEvent> keys = keyEventsForCharacter(code);
    if (keys.empty()) keys.push_back(KeyEvent{0, false, false, -1});
    keys.back().character = code;
    return keys;
}

void typePasted(Machine& m, uint8_t code)
{
    const std::vector<KeyEvent> makes = pastedKeys(code);
    for (const KeyEvent& e : makes) residentKeyEvent(m, e);
    for (auto it = makes.rbegin(); it != makes.rend(); ++it) {
        KeyEvent e = *it;
        e.release = true;
        e.character = -1;
        residentKeyEvent(m, e);
    }
}

} // namespace

void pasteText(WindowHost& h, std::string_view utf8)
{
    std::u32string characters;
    decodeUtf8(utf8, characters);
    bool afterReturn = false;
    for (char32_t c : characters) {
        // CR, LF or both: one Enter.
        const bool lineFeedAfterReturn = c == U'\n' && afterReturn;
        afterReturn = c == U'\r';
        if (lineFeedAfterReturn) continue;
        if (c == U'\n' || c == U'\r') {
            h.pastedText.push_back('\r');
        } else if (c == U'\t') {
            h.pastedText.push_back('\t');
        } else if (const std::optional<uint8_t> code = unicodeToCp437(c); code && *code >= 0x20) {
            h.pastedText.push_back(*code);
        }
    }
}

void pasteSelection(WindowHost& h)
{
    char* text = SDL_GetPrimarySelectionText();
    if (!text) return;
    pasteText(h, text);
    SDL_free(text);
}

void feedPastedText(WindowHost& h, Machine& m, int64_t now)
{
    KeyBuffer& buffer = m.bios.keyBuffer;
    while (!h.pastedText.empty()) {
        if (!(keyBufferEmpty(m) && buffer.askedWhileEmpty)) {
            if (h.pasteWaitSinceNanos < 0) h.pasteWaitSinceNanos = now;
            if (now - h.pasteWaitSinceNanos < pastedKeysWaitNanos) return;
            for (uint8_t code : h.pastedText) typePasted(m, code);
            h.pastedText.clear();
            break;
        }
        typePasted(m, h.pastedText.front());
        h.pastedText.pop_front();
        h.pasteWaitSinceNanos = -1;
        if (!keyBufferEmpty(m)) buffer.askedWhileEmpty = false;
    }
    h.pasteWaitSinceNanos = -1;
}

} // namespace zeb
