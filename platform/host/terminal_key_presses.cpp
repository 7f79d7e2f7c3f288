// The decoder's key items: a press, repeat or release of a kitty terminal, a whole stroke (makes
// now, breaks a hold time later) of a legacy one, and the F12 prefix that turns the next key
// into a host command.
#include <algorithm>

#include "platform/host/terminal_decoder.h"

namespace zeb::decoding {

namespace {

bool sameKey(const KeyEvent& a, const KeyEvent& b)
{
    return a.scanCode == b.scanCode && a.extended == b.extended;
}

bool isModifierKey(const KeyEvent& k)
{
    return k.scanCode == leftShiftScan || k.scanCode == rightShiftScan || k.scanCode == ctrlScan ||
        k.scanCode == altScan;
}

// A whole keystroke for a terminal that reports no releases: the makes now, modifiers first,
// and the breaks in reverse order a hold time later.
void pushStroke(std::vector<InputItem>& out, const std::vector<KeyEvent>& makes)
{
    for (const KeyEvent& e : makes) pushKey(out, e, false, false);
    for (auto it = makes.rbegin(); it != makes.rend(); ++it) pushKey(out, *it, true, true);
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
    case mScan: out.push_back(InputItem{InputKind::courseMap}); return true;
    case escScan: return true; // Esc takes the prefix back
    default: return false;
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

} // namespace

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

} // namespace zeb::decoding
