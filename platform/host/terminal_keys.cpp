// The terminal's keys for the machine: the decoder's items (terminal_input.h) as make and break
// events, the made-up breaks of legacy strokes a hold time later, and the key log of ZEB_KEY_LOG.
#include <poll.h>
#include <signal.h>

#include "platform/errors.h"
#include "platform/host/key_hold.h"
#include "platform/keyboard_layout.h"
#include "terminal_host.h"

namespace zeb {

namespace {

void giveKey(TerminalHost& h, Machine& m, KeyEvent e)
{
    // The terminal types a letter in its own case: the machine's Caps Lock (F12 C in a terminal
    // that sends no lock keys) and Shift decide it, as the machine's keyboard would.
    if (!e.release) e.character = letterInMachineCase(e.character, m.bios.shiftFlags);
    if (h.keyLog) {
        std::fprintf(
            h.keyLog, "%s %d%s", e.release ? "break" : "make", e.scanCode, e.extended ? " extended" : "");
        if (!e.release && e.character >= 0) std::fprintf(h.keyLog, " char %d", e.character);
        std::fputc('\n', h.keyLog);
        std::fflush(h.keyLog);
    }
    residentKeyEvent(m, e);
}

void handleKey(TerminalHost& h, Machine& m, const InputItem& item, int64_t now)
{
    if (item.afterHold) {
        h.dueBreaks.push_back({now + strokeHoldNanos, item.event});
        return;
    }
    // A new key: the strokes before it are over.
    giveDueBreaks(h, m, INT64_MAX);
    giveKey(h, m, item.event);
}

// The machine's buffer holds 15 keys and loses what comes beyond them, and a lesson empties it
// of typed-ahead keys before it reads a line: pasted text goes in a key at a time, each when the
// course has looked for a key and found the buffer empty, so that none of it is lost. A course
// that takes no keys for pastedKeysWaitNanos gets the rest as typed keys, its buffer keeping what it
// holds of them, so that nothing typed after the paste waits for ever.
void feedPasted(TerminalHost& h, Machine& m, int64_t now)
{
    KeyBuffer& buffer = m.bios.keyBuffer;
    while (!h.pasted.empty()) {
        const InputItem& item = h.pasted.front();
        const bool make = !item.afterHold && !item.event.release;
        if (make && !(keyBufferEmpty(m) && buffer.askedWhileEmpty)) {
            if (h.pasteWaitSinceNanos < 0) h.pasteWaitSinceNanos = now;
            if (now - h.pasteWaitSinceNanos < pastedKeysWaitNanos) return;
            for (const InputItem& rest : h.pasted) handleKey(h, m, rest, now);
            h.pasted.clear();
            break;
        }
        handleKey(h, m, item, now);
        h.pasted.pop_front();
        if (make) h.pasteWaitSinceNanos = -1;
        if (!keyBufferEmpty(m)) buffer.askedWhileEmpty = false;
    }
    h.pasteWaitSinceNanos = -1;
}

void handleItems(TerminalHost& h, Machine& m, const std::vector<InputItem>& items, int64_t now)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        const InputItem& item = *it;
        if (item.kind == InputKind::quit) throw RunEnded{0};
        if (item.kind == InputKind::courseMap) {
            // The map is up: what was typed after F12 M is the map's (holdForCourseMap).
            openCourseMap(h.courseMap);
            h.typedAhead.insert(h.typedAhead.begin(), it + 1, items.end());
            return;
        }
        if (item.kind != InputKind::key) continue; // takeInput has taken the answers
        // Keys typed after a paste wait behind it.
        if (item.pasted || !h.pasted.empty()) {
            h.pasted.push_back(item);
            feedPasted(h, m, now);
            continue;
        }
        handleKey(h, m, item, now);
    }
}

// A terminal without bracketed paste sends pasted text as very fast typing: more characters in a
// single read than the machine's buffer holds are taken as pasted.
void markBurstAsPasted(std::vector<InputItem>& items, size_t from)
{
    size_t characters = 0;
    for (size_t i = from; i < items.size(); ++i) {
        const InputItem& item = items[i];
        if (item.kind == InputKind::key && !item.afterHold && !item.event.release &&
            item.event.character >= 0)
            ++characters;
    }
    if (characters < KeyBuffer{}.words.size()) return;
    for (size_t i = from; i < items.size(); ++i) items[i].pasted = true;
}

} // namespace

void giveDueBreaks(TerminalHost& h, Machine& m, int64_t now)
{
    while (!h.dueBreaks.empty() && (now == INT64_MAX || heldKeysMayGo(m, now, h.dueBreaks.front().atNanos))) {
        const KeyEvent e = h.dueBreaks.front().event;
        h.dueBreaks.pop_front();
        giveKey(h, m, e);
    }
}

// What the terminal has sent since the last look, decoded.
std::vector<InputItem> takeInput(TerminalHost& h, int64_t now)
{
    std::vector<InputItem> items;
    if (!h.typedAhead.empty()) {
        items.swap(h.typedAhead);
    }
    for (;;) {
        pollfd in{h.input, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) break;
        if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            h.outputBroken = true; // the terminal has gone: end as a hang-up would
            throw RunEnded{128 + SIGHUP};
        }
        char buffer[4096];
        const ssize_t n = read(h.input, buffer, sizeof buffer);
        if (n <= 0) break;
        const size_t before = items.size();
        decodeInput(h.decoder, std::string_view(buffer, static_cast<size_t>(n)), items);
        if (h.decoder.mode == InputMode::legacy) markBurstAsPasted(items, before);
        h.pendingSinceNanos = h.decoder.pending.empty() ? -1 : now;
        if (n < static_cast<ssize_t>(sizeof buffer)) break;
    }
    if (!h.decoder.pending.empty() && h.pendingSinceNanos >= 0 &&
        now - h.pendingSinceNanos >= escapeWaitNanos) {
        flushPendingInput(h.decoder, items);
        h.pendingSinceNanos = -1;
    }
    // The answers to the start's queries come among the keys, whenever the terminal sends them.
    std::erase_if(items, [&](const InputItem& item) { return takeAnswer(h, item); });
    return items;
}

void readInput(TerminalHost& h, Machine& m, int64_t now)
{
    feedPasted(h, m, now); // the course may have taken keys since the last look
    handleItems(h, m, takeInput(h, now), now);
}

void releaseEverything(TerminalHost& h, Machine& m)
{
    std::vector<InputItem> items;
    releaseHeldKeys(h.decoder, items);
    handleItems(h, m, items, 0);
    giveDueBreaks(h, m, INT64_MAX);
}

} // namespace zeb
