// The terminal host's key decoder (see terminal_input.h). Sequences understood: characters in
// UTF-8, C0 controls as Ctrl and a letter, ESC and a character as Alt, CSI and SS3 keys of the
// xterm family with their modifier parameter (CSI 6;3~ is Alt+PgDn), the keypad's SS3 keys of
// the application keypad mode, the Linux console's
// function keys, CSI u keys of the kitty protocol with event types, focus reports (CSI I,
// CSI O), and the answers to the start-up queries (CSI ? u, CSI ? c, CSI ? m $ y, OSC 4). This
// file frames the bytes into characters and sequences; the keys they stand for are decoded by
// the files of terminal_decoder.h.
#include "platform/host/terminal_input.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/host/terminal_decoder.h"

namespace zeb {

namespace decoding {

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

} // namespace decoding

using namespace decoding;

namespace {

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
        if (number == 200 || number == 201) { // bracketed paste: its start and its end
            d.pasting = number == 200;
            d.afterCarriageReturn = false;
            return;
        }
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
        std::optional<KeyEvent> k = keypadKey(p.final);
        if (!k) k = letterKey(p.final);
        if (k) functionKeyEvent(d, out, p, *k, alt);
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
    size_t unmarked = out.size(); // the items from here on are not marked as pasted yet
    const auto markPasted = [&] {
        if (d.pasting) {
            for (size_t i = unmarked; i < out.size(); ++i) out[i].pasted = true;
        }
        unmarked = out.size();
    };
    while (at < view.size()) {
        markPasted();
        const auto byte = static_cast<uint8_t>(view[at]);
        if (d.pasting && byte != 0x1B) {
            // A pasted line ends with CR, LF or both: each end is one Enter.
            const bool lineFeedAfterReturn = byte == 0x0A && d.afterCarriageReturn;
            d.afterCarriageReturn = byte == 0x0D;
            if (byte == 0x0A) {
                if (!lineFeedAfterReturn) pressKey(d, out, controlKeys(0x0D), false);
                ++at;
                continue;
            }
        }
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
    markPasted();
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
