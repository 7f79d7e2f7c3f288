// The terminal host's key decoder: bytes from the terminal in, keyboard make and break events
// (set 1 scan codes, as residentKeyEvent takes them) out. Two ways in: the kitty keyboard
// protocol, which reports presses, repeats and releases of every key including the modifiers
// and lock keys; and legacy input (characters and CSI/SS3 sequences), for which the decoder
// makes up the break events and the Shift, Ctrl and Alt strokes the characters imply. The F12
// prefix gives what a legacy terminal cannot send. Pasted text (bracketed paste) comes as the
// keys that type it, marked as pasted. Also recognised: focus reports and the answers to the
// host's start-up queries. Pure functions over the decoder record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/resident.h"

namespace zeb {

enum class InputMode { legacy, kitty };

// The progressive enhancement flags the host asks a kitty-protocol terminal for: disambiguate
// escape codes, report event types, report alternate keys, report all keys as escape codes,
// report associated text. The host needs the first two and the fourth (releases, modifiers and
// lock keys as keys); the other two give the layout's characters and the physical key.
constexpr int kittyRequestedFlags = 1 | 2 | 4 | 8 | 16;
constexpr int kittyRequiredFlags = 1 | 2 | 8;

enum class InputKind {
    key, // `event`; afterHold: a made-up break, due a hold time after the makes
    quit, // F12 then Q
    courseMap, // F12 then M: the course map, up or away
    keyboardFlags, // CSI ? flags u: the terminal speaks the kitty protocol (`value`)
    deviceAttributes, // CSI ? ... c: the answer to the primary device attributes query
    paletteColour, // OSC 4 answer: the terminal takes palette entries
    modeReport, // CSI ? mode ; state $ y (`value` mode, `state`)
};

struct InputItem {
    InputKind kind = InputKind::key;
    KeyEvent event{};
    bool afterHold = false;
    bool pasted = false; // a key of pasted text: given as the machine's buffer takes it
    int value = 0;
    int state = 0;
};

// The F12 key: the host's own prefix, never delivered to the machine.
constexpr uint8_t f12ScanCode = 88;

struct KeyDecoder {
    InputMode mode = InputMode::legacy;
    std::string pending; // the start of a sequence still incomplete
    bool f12Prefix = false; // F12 pressed: the next key is a host command
    std::vector<KeyEvent> swallowed; // keys whose release the host keeps (F12, its command)
    std::vector<KeyEvent> held; // kitty: keys made and not yet broken
    bool pasting = false; // between the bracketed paste's start and end (CSI 200~, CSI 201~)
    bool afterCarriageReturn = false; // the last pasted byte was CR: a LF after it is no key
};

// Decodes what can be decoded of `pending` + `bytes` into `out` (appended); an incomplete
// sequence at the end stays pending.
void decodeInput(KeyDecoder& decoder, std::string_view bytes, std::vector<InputItem>& out);
// The pending bytes have waited long enough: a lone ESC is the Esc key, ESC and a character
// is Alt and that key, anything else is dropped.
void flushPendingInput(KeyDecoder& decoder, std::vector<InputItem>& out);
// Breaks for every key still held, last made first (focus lost, the terminal suspended).
void releaseHeldKeys(KeyDecoder& decoder, std::vector<InputItem>& out);

} // namespace zeb
